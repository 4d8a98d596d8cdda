/*
 * Turns a SaveCodeContent into one line of text that survives copying and pasting, and back.
 * Encode frames the files into one byte string, deflates it, writes it as base64url behind a
 * prefix and version, and seals the result with a CRC-32. Decode undoes these steps in reverse and
 * stops at the first that fails, choosing the message by the stage reached. It shows that a code
 * is whole and well framed, while what the files mean is left to the caller.
 */
#include "persistence/SaveCode.h"

#include <nettle/base64.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string_view>

namespace sh::save_code {
namespace {

// The unpacked content, in full:
//   spoolhaven export 1\n
//   exported <time>\n
//   then per file:  file <name> <length>\n<bytes>\n
//   end <number of files>\n
// Lengths frame the bytes, which may hold anything; the last line says the content is whole.
constexpr std::string_view kContentHeader = "spoolhaven export 1\n";

// Gives exactly eight lowercase hex digits with leading zeros. Decode compares them as text, so a
// change of width or case would refuse existing codes.
std::string Crc32Hex(std::string_view text) {
  uLong crc = crc32(0L, Z_NULL, 0);
  // zlib takes at most a uInt per call.
  for (size_t at = 0; at < text.size();) {
    const uInt chunk = static_cast<uInt>(std::min<size_t>(text.size() - at, 1u << 30));
    crc = crc32(crc, reinterpret_cast<const Bytef*>(text.data() + at), chunk);
    at += chunk;
  }
  char hex[9];
  std::snprintf(hex, sizeof hex, "%08lx", static_cast<unsigned long>(crc & 0xffffffffUL));
  return hex;
}

std::string Deflate(std::string_view bytes) {
  // compressBound gives the worst case, so one call is enough; compress2 then sets `size` to the
  // length really used.
  uLongf size = compressBound(static_cast<uLong>(bytes.size()));
  std::string out(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
                static_cast<uLong>(bytes.size()), Z_BEST_COMPRESSION) != Z_OK)
    return {};
  out.resize(size);
  return out;
}

// nullopt for anything that is not one whole zlib stream of at most kMaxContentBytes.
std::optional<std::string> Inflate(const std::string& packed, bool& tooLarge) {
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return std::nullopt;
  std::string out;
  char buffer[64 << 10];
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
  stream.avail_in = static_cast<uInt>(packed.size());
  int status = Z_OK;
  // Output is taken 64 KiB at a time and measured after each step, so a small input that expands
  // enormously is stopped at most one buffer past the limit.
  while (status == Z_OK) {
    stream.next_out = reinterpret_cast<Bytef*>(buffer);
    stream.avail_out = sizeof buffer;
    status = inflate(&stream, Z_NO_FLUSH);
    if (status != Z_OK && status != Z_STREAM_END) break;
    out.append(buffer, sizeof buffer - stream.avail_out);
    if (out.size() > kMaxContentBytes) {
      tooLarge = true;
      break;
    }
    // Input is used up and the buffer was not filled, so nothing is pending and the stream has no
    // end. A full buffer may mean more output is waiting, so the loop goes round again.
    if (status == Z_OK && stream.avail_in == 0 && stream.avail_out != 0) break;  // cut short
  }
  // Bytes left after the end of the stream also make it not whole.
  const bool whole = status == Z_STREAM_END && stream.avail_in == 0 && !tooLarge;
  inflateEnd(&stream);
  if (!whole) return std::nullopt;
  return out;
}

std::string ToBase64Url(const std::string& bytes) {
  base64_encode_ctx ctx;
  base64url_encode_init(&ctx);
  std::string out(BASE64_ENCODE_LENGTH(bytes.size()) + BASE64_ENCODE_FINAL_LENGTH, '\0');
  size_t n = base64_encode_update(&ctx, out.data(), bytes.size(), reinterpret_cast<const uint8_t*>(bytes.data()));
  n += base64_encode_final(&ctx, out.data() + n);
  // The buffer was sized for the longest possible result; `n` is what was written.
  out.resize(n);
  // The padding says nothing the length does not; a code without it reads more cleanly.
  while (!out.empty() && out.back() == '=') out.pop_back();
  return out;
}

std::optional<std::string> FromBase64Url(std::string_view text) {
  base64_decode_ctx ctx;
  base64url_decode_init(&ctx);
  std::string out(BASE64_DECODE_LENGTH(text.size()), '\0');
  size_t n = out.size();
  if (!base64_decode_update(&ctx, &n, reinterpret_cast<uint8_t*>(out.data()), text.size(), text.data()))
    return std::nullopt;
  // Put back the padding that Encode leaves out, so the decoder can tell a whole code.
  const char pad[2] = {'=', '='};
  // For lengths 8, 7, 6 and 5 this gives 0, 1, 2 and 3. Three cannot occur in a whole code: a
  // single leftover character carries 6 bits, less than one byte.
  const size_t padding = (4 - text.size() % 4) % 4;
  if (padding == 3) return std::nullopt;
  size_t more = 0;
  uint8_t spare[2];
  if (padding > 0 && !base64_decode_update(&ctx, &more, spare, padding, pad)) return std::nullopt;
  if (!base64_decode_final(&ctx)) return std::nullopt;
  out.resize(n);
  return out;
}

// A file a.json holding {} becomes "file a.json 2", a newline, the two bytes and another newline.
// The length leaves out that last newline, which Unframe checks separately.
std::string Frame(const SaveCodeContent& content) {
  std::string out(kContentHeader);
  out += "exported " + content.exportedAt + "\n";
  for (const auto& [name, bytes] : content.files) {
    out += "file " + name + " " + std::to_string(bytes.size()) + "\n";
    out += bytes;
    out += '\n';
  }
  out += "end " + std::to_string(content.files.size()) + "\n";
  return out;
}

// Letters, digits, dots, dashes and underscores only, so a name can hold no path separator and no
// space that would blur the "file" line. "." and ".." would pass the character test and are
// refused by name.
bool UsableName(std::string_view name) {
  if (name.empty() || name.size() > 128 || name == "." || name == "..") return false;
  for (const char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '_') return false;
  return true;
}

std::optional<SaveCodeContent> Unframe(std::string_view text) {
  if (text.substr(0, kContentHeader.size()) != kContentHeader) return std::nullopt;
  text.remove_prefix(kContentHeader.size());
  // Takes the next line off the front of `text`, without its newline. Text with no newline left is
  // no line, so content cut in its last line is refused.
  const auto line = [&text]() -> std::optional<std::string_view> {
    const size_t end = text.find('\n');
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view got = text.substr(0, end);
    text.remove_prefix(end + 1);
    return got;
  };
  SaveCodeContent content;
  const auto exported = line();
  if (!exported || exported->substr(0, 9) != "exported ") return std::nullopt;
  content.exportedAt = std::string(exported->substr(9));
  for (;;) {
    const auto next = line();
    if (!next) return std::nullopt;
    if (next->substr(0, 4) == "end ") {
      // The count must match the files read, in the exact spelling Frame uses, and nothing may
      // follow it.
      if (*next != "end " + std::to_string(content.files.size()) || !text.empty()) return std::nullopt;
      return content;
    }
    if (next->substr(0, 5) != "file ") return std::nullopt;
    const std::string_view rest = next->substr(5);
    const size_t space = rest.rfind(' ');
    if (space == std::string_view::npos) return std::nullopt;
    const std::string_view name = rest.substr(0, space), length = rest.substr(space + 1);
    size_t size = 0;
    const auto [end, error] = std::from_chars(length.data(), length.data() + length.size(), size);
    // The size test must come before text[size], and it is >= because the closing newline needs a
    // place too: for length 2, at least 3 bytes must remain.
    if (error != std::errc() || end != length.data() + length.size() || !UsableName(name) ||
        size >= text.size() || text[size] != '\n')
      return std::nullopt;
    // A name that appears twice refuses the whole content instead of letting one copy win.
    if (!content.files.emplace(std::string(name), std::string(text.substr(0, size))).second) return std::nullopt;
    text.remove_prefix(size + 1);
  }
}

}  // namespace

std::string Encode(const SaveCodeContent& content) { return Pack(Frame(content)); }

std::string Pack(std::string_view unpacked) {
  return Seal(std::string(kPrefix) + std::to_string(kVersion) + ":" + ToBase64Url(Deflate(unpacked)));
}

// The checksum covers everything before the last colon, prefix and version included. Base64url has
// no colon, so Decode can find the parts by the first colon after the prefix and the last one.
std::string Seal(std::string_view body) { return std::string(body) + ":" + Crc32Hex(body); }

std::optional<SaveCodeContent> Decode(const std::string& pasted, std::string& error) {
  // Measured before whitespace is removed, so spaces and line breaks count towards the limit.
  if (pasted.size() > kMaxCodeBytes) {
    error = kTooLarge;
    return std::nullopt;
  }
  std::string text;
  text.reserve(pasted.size());
  // Codes wrapped or indented by a mail or chat program read the same as unbroken ones.
  for (const char c : pasted)
    if (!std::isspace(static_cast<unsigned char>(c))) text += c;
  if (text.empty()) {
    error = kNoCode;
    return std::nullopt;
  }
  const std::string_view prefix = kPrefix;
  if (text.compare(0, prefix.size(), prefix) != 0) {
    // The start of a code that lost a few characters at its front is still recognisable.
    error = text.find(std::string(prefix).substr(1)) != std::string::npos ? kDamaged : kNotACode;
    return std::nullopt;
  }
  const size_t versionEnd = text.find(':', prefix.size());
  const size_t checksumAt = text.rfind(':');
  // Equal positions mean there is one colon where two are needed, so the body or the checksum is
  // absent.
  if (versionEnd == std::string::npos || checksumAt == versionEnd || text.size() - checksumAt - 1 != 8 ||
      Crc32Hex(std::string_view(text).substr(0, checksumAt)) != text.substr(checksumAt + 1)) {
    error = kDamaged;
    return std::nullopt;
  }
  // The checksum holds, so the version is as it was written.
  int version = 0;
  const char* const from = text.data() + prefix.size();
  const auto [end, bad] = std::from_chars(from, text.data() + versionEnd, version);
  if (bad != std::errc() || end != text.data() + versionEnd || version < 1) {
    error = kNotACode;
    return std::nullopt;
  }
  // Judged before the body is unpacked, since a later version may pack it differently.
  if (version > kVersion) {
    error = kNewer;
    return std::nullopt;
  }
  const auto packed = FromBase64Url(std::string_view(text).substr(versionEnd + 1, checksumAt - versionEnd - 1));
  bool tooLarge = false;
  const auto framed = packed ? Inflate(*packed, tooLarge) : std::nullopt;
  auto content = framed ? Unframe(*framed) : std::nullopt;
  if (!content) {
    // Only Inflate sets `tooLarge`; a failure in base64, the zlib stream or the framing reads as
    // damage.
    error = tooLarge ? kTooLarge : kDamaged;
    return std::nullopt;
  }
  return content;
}

}  // namespace sh::save_code
