#pragma once
// Guards for JSON read from the player's device, shared by the preference store and the
// save facility.
#include <string_view>

namespace sh {

// nlohmann parses any depth but copies and prints recursively, so a file of a million
// opening brackets would overflow the stack long after it was accepted. Our own files are
// at most a few levels deep.
constexpr int kMaxJsonDepth = 64;

// True when no array or object in `text` is nested deeper than `maxDepth`. Brackets inside
// strings do not count; the text need not be valid JSON.
bool JsonNestingWithin(std::string_view text, int maxDepth = kMaxJsonDepth);

}  // namespace sh
