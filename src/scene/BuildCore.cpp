#include "scene/BuildContext.h"

namespace sh {

// Filled in as the feature lands.
void BuildCore(BuildContext&) {}

}  // namespace sh
