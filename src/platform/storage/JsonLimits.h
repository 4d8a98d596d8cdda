#pragma once
// Guards for JSON read from the player's device, shared by the preference store and the
// save facility.
#include <string>
#include <string_view>

namespace sh {

// nlohmann parses any depth but copies and prints recursively, so a file of a million
// opening brackets would overflow the stack long after it was accepted. Our own files are
// at most a few levels deep.
constexpr int kMaxJsonDepth = 64;

// True when no array or object in `text` is nested deeper than `maxDepth`. Brackets inside
// strings do not count; the text need not be valid JSON.
bool JsonNestingWithin(std::string_view text, int maxDepth = kMaxJsonDepth);

// Mends the two kinds of damage that would make the parser refuse a whole file for the sake
// of one value: bytes that are not UTF-8 become U+FFFD, and a number too large for a double
// (1e400) becomes null, which the reader of that field then turns down like any other bad
// value. Everything else is left for the parser to judge. `mended` counts the repairs.
std::string MendJsonText(std::string_view text, int& mended);

}  // namespace sh
