#include "platform/ui/TextMetrics.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>
#include <unordered_map>
#include <vector>

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

namespace sh::text {
namespace {

// One font file, parsed once.
struct Face {
  std::vector<unsigned char> bytes;
  stbtt_fontinfo info{};
  bool loaded = false;
  // Vertical metrics in em units (1 = the font size).
  float ascent = 0.93f, descent = 0.24f, lineSkip = 1.17f;

  explicit Face(const char* path) {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (bytes.empty() || !stbtt_InitFont(&info, bytes.data(), stbtt_GetFontOffsetForIndex(bytes.data(), 0)))
      return;
    loaded = true;
    int a = 0, d = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &a, &d, &gap);
    const float em = stbtt_ScaleForMappingEmToPixels(&info, 1.0f);
    ascent = static_cast<float>(a) * em;
    descent = static_cast<float>(-d) * em;
    lineSkip = static_cast<float>(a - d + gap) * em;
  }
};

const Face& FaceFor(bool bold) {
  static const Face regular(kRegularFontPath);
  static const Face heavy(kBoldFontPath);
  return bold ? heavy : regular;
}

// The next code point of UTF-8 text; a broken byte counts as one character.
uint32_t NextCodePoint(std::string_view s, size_t& i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char lead = byte(i);
  int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
  uint32_t cp = extra == 3 ? lead & 0x07u : extra == 2 ? lead & 0x0Fu : extra == 1 ? lead & 0x1Fu : lead;
  ++i;
  for (; extra > 0 && i < s.size() && (byte(i) & 0xC0u) == 0x80u; --extra, ++i) cp = (cp << 6) | (byte(i) & 0x3Fu);
  return extra == 0 ? cp : 0xFFFDu;
}

// A line's advance in em units.
float LineWidth(const Face& face, std::string_view line) {
  if (!face.loaded) return 0.6f * static_cast<float>(line.size());
  const float em = stbtt_ScaleForMappingEmToPixels(&face.info, 1.0f);
  float width = 0.0f;
  int previous = 0;
  for (size_t i = 0; i < line.size();) {
    const int glyph = stbtt_FindGlyphIndex(&face.info, static_cast<int>(NextCodePoint(line, i)));
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&face.info, glyph, &advance, &bearing);
    if (previous) width += static_cast<float>(stbtt_GetGlyphKernAdvance(&face.info, previous, glyph)) * em;
    width += static_cast<float>(advance) * em;
    previous = glyph;
  }
  return width;
}

// Texts change (counters roll through many values), so the cache of unit sizes starts over
// once it holds more than a screenful of them many times over.
constexpr size_t kCacheLimit = 4096;

// Looked up by the text as it stands, so the texts of a frame that were measured before cost
// no copy.
struct TextHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

}  // namespace

Vec2 Measure(std::string_view text, float size, bool bold) {
  static std::unordered_map<std::string, Vec2, TextHash, std::equal_to<>> cache[2];
  auto& sizes = cache[bold ? 1 : 0];
  auto found = sizes.find(text);
  if (found == sizes.end()) {
    if (sizes.size() > kCacheLimit) sizes.clear();
    const Face& face = FaceFor(bold);
    float widest = 0.0f;
    int lines = 0;
    for (size_t start = 0;; ++lines) {
      const size_t end = text.find('\n', start);
      widest = std::max(widest, LineWidth(face, text.substr(start, end == std::string_view::npos ? end : end - start)));
      if (end == std::string_view::npos) break;
      start = end + 1;
    }
    const float height = face.lineSkip * static_cast<float>(lines) + face.ascent + face.descent;
    found = sizes.emplace(std::string(text), Vec2(widest, height)).first;
  }
  return found->second * size;
}

float FittedSize(std::string_view text, float size, bool bold, Vec2 room) {
  if (!(room.x > 0.0f) || !(room.y > 0.0f) || !(size > 0.0f)) return size;
  const Vec2 needed = Measure(text, size, bold);
  float scale = 1.0f;
  if (needed.x > room.x) scale = room.x / needed.x;
  if (needed.y > room.y) scale = std::min(scale, room.y / needed.y);
  return size * scale;
}

}  // namespace sh::text
