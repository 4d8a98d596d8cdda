#include "scene/BuildContext.h"

namespace sh {

// Filled in as the feature lands.
void BuildPrinting(BuildContext&) {}

}  // namespace sh
