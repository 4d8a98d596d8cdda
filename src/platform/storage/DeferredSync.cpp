#include "platform/storage/DeferredSync.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

#include "platform/engine/DebugLog.h"

namespace sh {
namespace {

// The newer copy, in full:
//   spoolhaven newer 1\n
//   follows <hash of the file's content, 16 hex digits, or "absent">\n
//   bytes <length> <hash of the bytes>\n
//   <the bytes>
constexpr std::string_view kHeader = "spoolhaven newer 1\n";
constexpr std::string_view kAbsent = "absent";
constexpr size_t kMaxHeaderBytes = 128;

// FNV-1a, 64 bits: enough to tell a whole copy from what a power cut leaves (zeros, a cut-off
// tail, blocks of another file).
uint64_t Hash(std::string_view bytes) {
  uint64_t hash = 14695981039346656037ull;
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  return hash;
}

std::string Hex(uint64_t value) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

std::string Follows(const std::optional<std::string>& fileContent) {
  return fileContent ? Hex(Hash(*fileContent)) : std::string(kAbsent);
}

std::string EncodeNewer(const std::string& follows, std::string_view bytes) {
  std::string out(kHeader);
  out += "follows " + follows + "\n";
  out += "bytes " + std::to_string(bytes.size()) + " " + Hex(Hash(bytes)) + "\n";
  out += bytes;
  return out;
}

struct NewerCopy {
  std::string follows;
  std::string bytes;
};

std::optional<std::string_view> Line(std::string_view& rest, std::string_view tag) {
  const size_t end = rest.find('\n');
  if (end == std::string_view::npos || rest.substr(0, tag.size()) != tag) return std::nullopt;
  const std::string_view value = rest.substr(tag.size(), end - tag.size());
  rest.remove_prefix(end + 1);
  return value;
}

std::optional<NewerCopy> DecodeNewer(std::string_view text) {
  if (text.substr(0, kHeader.size()) != kHeader) return std::nullopt;
  std::string_view rest = text.substr(kHeader.size());
  const auto follows = Line(rest, "follows ");
  const auto sized = Line(rest, "bytes ");
  if (!follows || !sized) return std::nullopt;
  const size_t space = sized->find(' ');
  if (space == std::string_view::npos) return std::nullopt;
  size_t length = 0;
  const std::string_view lengthText = sized->substr(0, space);
  const auto [end, error] = std::from_chars(lengthText.data(), lengthText.data() + lengthText.size(), length);
  if (error != std::errc() || end != lengthText.data() + lengthText.size() || length != rest.size())
    return std::nullopt;
  if (sized->substr(space + 1) != Hex(Hash(rest))) return std::nullopt;
  return NewerCopy{std::string(*follows), std::string(rest)};
}

std::vector<DeferredSync*>& Registry() {
  static std::vector<DeferredSync*> live;
  return live;
}

double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

FileRead ReadNewest(IFileSystem& fs, const std::string& path, size_t maxBytes, bool* fromNewer) {
  if (fromNewer) *fromNewer = false;
  FileRead file = ReadRetrying(fs, path, maxBytes);
  if (file.error != ReadError::None && file.error != ReadError::Missing) return file;
  const std::string newerPath = path + kNewerCopySuffix;
  FileRead newer = ReadRetrying(fs, newerPath, maxBytes + kMaxHeaderBytes);
  // A newer copy that is there but cannot be read may hold the newest progress: nothing is
  // known until it reads.
  if (newer.error == ReadError::Io) return newer;
  if (!newer.content) return file;
  const auto copy = DecodeNewer(*newer.content);
  // Not whole (what a power cut leaves), or written on top of another content of the file
  // (older than the file's last durable write): the file holds the newest whole content.
  if (!copy || copy->follows != Follows(file.content) || copy->bytes.size() > maxBytes) return file;
  if (fromNewer) *fromNewer = true;
  FileRead read;
  read.content = copy->bytes;
  return read;
}

DeferredSync::DeferredSync(IFileSystem& fs, Clock clock) : fs_(fs), clock_(std::move(clock)) {
  Registry().push_back(this);
}

DeferredSync::~DeferredSync() { std::erase(Registry(), this); }

double DeferredSync::Now() const { return clock_ ? clock_() : SteadySeconds(); }

FsResult DeferredSync::Write(const std::string& path, std::string_view bytes) {
  File& file = files_[path];
  const double now = Now();
  if (now - file.lastTry >= kInterval) return WriteDurably(path, file, bytes);
  // The newer copy names what the file holds now, read afresh, so whoever replaced the file
  // meanwhile (a change of several files, a removal) cannot make a stale copy look newer.
  const FileRead current = ReadRetrying(fs_, path, bytes.size() + (1u << 20));
  if (current.error == ReadError::None || current.error == ReadError::Missing) {
    const FsResult written = ReplaceFile(fs_, path + kNewerCopySuffix, EncodeNewer(Follows(current.content), bytes),
                                         ReplaceOptions{false, ""});
    if (written) {
      file.newest.assign(bytes);
      file.pending = true;
      file.newerCopyMayExist = true;
      return written;
    }
  }
  // No newer copy can be written: this change is made durable at once instead.
  return WriteDurably(path, file, bytes);
}

FsResult DeferredSync::WriteDurably(const std::string& path, File& file, std::string_view bytes) {
  file.lastTry = Now();
  const std::string newer = file.newerCopyMayExist ? path + kNewerCopySuffix : "";
  FsResult written = ReplaceFile(fs_, path, bytes, ReplaceOptions{true, newer});
  if (written) {
    file.pending = false;
    file.newest.clear();
    file.newerCopyMayExist = false;
  } else if (file.pending) {
    // The newer copy is gone (removed after the rename) or stale: this content is the newest.
    file.newest.assign(bytes);
  }
  file.lastFlush = written;
  return written;
}

FsResult DeferredSync::FlushFile(const std::string& path, File& file) {
  const std::string newest = file.newest;
  const FsResult flushed = WriteDurably(path, file, newest);
  if (!flushed) DebugLog::Log("Could not make " + path + " durable: " + flushed.message + "; tried again later");
  return flushed;
}

void DeferredSync::FlushDue() {
  const double now = Now();
  for (auto& [path, file] : files_)
    if (file.pending && now - file.lastTry >= kInterval) FlushFile(path, file);
}

FsResult DeferredSync::Flush() {
  FsResult first;
  for (auto& [path, file] : files_) {
    if (!file.pending) continue;
    if (FsResult flushed = FlushFile(path, file); !flushed && first) first = std::move(flushed);
  }
  return first;
}

bool DeferredSync::Pending() const {
  return std::any_of(files_.begin(), files_.end(), [](const auto& entry) { return entry.second.pending; });
}

bool DeferredSync::Pending(const std::string& path) const {
  const auto found = files_.find(path);
  return found != files_.end() && found->second.pending;
}

void DeferredSync::Discard(const std::string& path) {
  File& file = files_[path];
  file.pending = false;
  file.newest.clear();
  file.newerCopyMayExist = true;
  file.lastFlush = FsResult::Ok();
}

FsResult DeferredSync::LastFlush(const std::string& path) const {
  const auto found = files_.find(path);
  return found != files_.end() ? found->second.lastFlush : FsResult::Ok();
}

FsResult DeferredSync::FlushFolder(IFileSystem& fs, const std::string& folder) {
  FsResult first;
  for (DeferredSync* sync : Registry()) {
    if (&sync->fs_ != &fs) continue;
    for (auto& [path, file] : sync->files_) {
      if (!file.pending || ParentFolder(path) != folder) continue;
      if (FsResult flushed = sync->FlushFile(path, file); !flushed && first) first = std::move(flushed);
    }
  }
  return first;
}

}  // namespace sh
