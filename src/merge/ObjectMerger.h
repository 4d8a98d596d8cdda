#pragma once
#include "platform/ui/Picture.h"

namespace sh {

// The picture of one merge level.
struct ObjectMerger {
  PicturePtr Icon;
};

}  // namespace sh
