#pragma once
// A whole game as one line of text that a player can copy, mail to themselves, keep in a file
// and paste on another device. The code wraps the game's files byte for byte (their own
// formats stay as they are) with a format version and a checksum, so a code that was cut
// short or changed on the way is refused instead of read:
//
//   spoolhaven-save-1:<the files, deflated, in base64url>:<CRC-32 of everything before it>
//
// Whitespace anywhere in a pasted code (a mail program's line breaks) is ignored.
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace sh {

struct SaveCodeContent {
  // When the game was exported, as the preference store writes times ("2026-12-23T12:00:00+01:00").
  std::string exportedAt;
  // File name in the data folder -> its bytes.
  std::map<std::string, std::string> files;
};

namespace save_code {

inline constexpr const char* kPrefix = "spoolhaven-save-";
inline constexpr int kVersion = 1;
// What a code may unpack to at most (a game is a few kilobytes; 20 000 merge objects some
// hundred): a hostile code cannot make the game inflate gigabytes.
inline constexpr size_t kMaxContentBytes = 8u << 20;
// What a pasted text may be at most before it is looked at.
inline constexpr size_t kMaxCodeBytes = 12u << 20;

// The messages a player sees when a code is refused.
inline constexpr const char* kNoCode = "There is no code to import.";
inline constexpr const char* kNotACode = "This is not a Spoolhaven save code.";
inline constexpr const char* kDamaged =
    "This code is damaged or incomplete.\nCopy it again, whole, and try once more.";
inline constexpr const char* kNewer = "This code was made by a newer version\nof Spoolhaven: update the game first.";
inline constexpr const char* kTooLarge = "This code is too large to be a Spoolhaven save.";

std::string Encode(const SaveCodeContent& content);
// The two steps of Encode after the content is laid out, for tools that build the unpacked
// form by hand (the fuzz target): Pack deflates and spells it, then seals that; Seal appends
// the checksum of `body`.
std::string Pack(std::string_view unpacked);
std::string Seal(std::string_view body);
// The content, or nullopt with `error` set to one of the messages above.
std::optional<SaveCodeContent> Decode(const std::string& text, std::string& error);

}  // namespace save_code
}  // namespace sh
