/*
 * Takes the app icon from the "Filament Length" upgrade picture, so both change together.
 */
#include "platform/render/AppIcon.h"

#include "platform/render/IconPainter.h"

namespace sh {

PicturePtr PaintAppIcon(int size) { return PaintIcon("Filament Length", size); }

}  // namespace sh
