#pragma once
#include "platform/ui/Picture.h"

namespace sh {

// The game's own icon, for the window, the desktop's menu and the package: the icon
// painter's filament spool. `size` pixels square, straight RGBA, transparent around it.
PicturePtr PaintAppIcon(int size);

}  // namespace sh
