/*
 * Scans JSON text by hand before a parser sees it: one pass bounds how deep brackets nest, another
 * swaps oversized numbers for null. Both passes track strings alike, with a backslash shielding
 * the next character, so brackets and digits inside a text are left alone. The repair makes the
 * bytes valid UTF-8 first and only then looks at numbers, adding both kinds of repair to one
 * counter.
 */
#include "platform/storage/JsonLimits.h"

#include <utf8cpp/utf8.h>

#include <cmath>
#include <cstdlib>
#include <iterator>

namespace sh {
namespace {

bool NumberChar(char c) { return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E'; }

// Replaces number tokens outside strings whose value overflows a double by null. (The files'
// numbers are read in the "C" form, which the game keeps for LC_NUMERIC.)
std::string MendNumbers(const std::string& text, int& mended) {
  std::string out;
  out.reserve(text.size());
  bool inString = false;
  bool escaped = false;
  for (size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (inString) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inString = false;
      out += c;
      ++i;
      continue;
    }
    if (c == '"') {
      inString = true;
      escaped = false;
      out += c;
      ++i;
      continue;
    }
    if (c == '-' || (c >= '0' && c <= '9')) {
      size_t end = i;
      while (end < text.size() && NumberChar(text[end])) ++end;
      // The token must be consumed whole by strtod before it is judged, so 1e400 becomes null
      // while a run such as 1-2 is copied unchanged.
      const std::string token = text.substr(i, end - i);
      char* parsed = nullptr;
      const double value = std::strtod(token.c_str(), &parsed);
      if (parsed == token.c_str() + token.size() && std::isinf(value)) {
        out += "null";
        ++mended;
      } else {
        out += token;
      }
      i = end;
      continue;
    }
    out += c;
    ++i;
  }
  return out;
}

}  // namespace

bool JsonNestingWithin(std::string_view text, int maxDepth) {
  int depth = 0;
  bool inString = false;
  bool escaped = false;
  for (const char c : text) {
    if (inString) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > maxDepth) return false;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return true;
}

std::string MendJsonText(std::string_view text, int& mended) {
  std::string valid;
  if (utf8::is_valid(text.begin(), text.end())) {
    valid.assign(text);
  } else {
    utf8::replace_invalid(text.begin(), text.end(), std::back_inserter(valid));
    // Adds one however many bytes were bad, whereas each number counts by itself: five bad bytes
    // and two oversized numbers add 3.
    ++mended;
  }
  return MendNumbers(valid, mended);
}

}  // namespace sh
