#pragma once
// Pictures drawn from anti-aliased signed-distance shapes, so the game ships no
// image files and every icon stays crisp at the size it is painted.
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Picture.h"

namespace sh {

class IconPainter {
 public:
  static constexpr int kDefaultSize = 128;
  static constexpr int kMinSize = 8;
  static constexpr int kMaxSize = 1024;

  // The kinds that have a picture of their own, in their canonical spelling.
  static const std::vector<std::string>& Kinds();
  // True when `kind` names one of Kinds() (ignoring case, spaces, '_' and '-') or an alias.
  static bool IsKnown(std::string_view kind);
};

// Paints a square icon of `size` pixels (clamped to IconPainter's range): straight,
// not premultiplied, RGBA with a transparent background. Kinds: "coin", "gem", the six
// upgrade names ("Printing Speed" ...), "boost", "merge", "golden printer", "daily",
// "quests", "level up", "close", "check", "lock", "blueprint", "night shift", "golden hours",
// "milestones", "shop", "time warp". Matching ignores case, spaces, '_' and '-'; an unknown
// kind gives a neutral grey disc.
PicturePtr PaintIcon(std::string_view kind, int size = IconPainter::kDefaultSize);
// The same picture, painted when its pixels are first asked for (Picture::Pixels()): the
// screens build their icons with it, so a host that never draws them never paints them.
PicturePtr PaintIconLater(std::string_view kind, int size = IconPainter::kDefaultSize);

}  // namespace sh
