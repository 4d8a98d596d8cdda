#pragma once
// How much room a text takes when it is drawn: the UI shrinks a text that would not fit its
// rectangle (a counter at its largest value, a label in the player's large text size), and
// tests check that every window's texts fit. The same fonts as the renderer's, measured from
// the font files with stb_truetype, so the headless host measures what a window draws.
#include <string_view>

#include "platform/engine/Math.h"

namespace sh {

inline constexpr const char* kRegularFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline constexpr const char* kBoldFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

namespace text {

// The ink box of `text` at a font size of `size` (the em, in any unit; the result is in the
// same unit): x is the widest line's advance, y the lines' height, from the top of the first
// line to the bottom of the last line's descenders. Lines break at '\n'. Without the font
// file the figures are estimates from an average glyph.
Vec2 Measure(std::string_view text, float size, bool bold);

// The size at which `text`, drawn at `size`, fits a box of `room` (the same unit): `size`
// itself when it fits, else smaller. A box with no room leaves the size as it is.
float FittedSize(std::string_view text, float size, bool bold, Vec2 room);

}  // namespace text
}  // namespace sh
