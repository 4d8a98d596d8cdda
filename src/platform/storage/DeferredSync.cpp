#include "platform/storage/DeferredSync.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <vector>

#include "platform/engine/DebugLog.h"

namespace sh {
namespace {

// A newer copy, in full:
//   spoolhaven newer 1\n
//   generation <n>\n
//   follows <hash of the file's content, 16 hex digits, or "absent">\n
//   bytes <length> <hash of the three lines' values and the bytes>\n
//   <the bytes>
// and whatever an earlier, longer copy left after them (it is written over in place).
constexpr std::string_view kNewerHeader = "spoolhaven newer 1\n";
constexpr std::string_view kAbsentFile = "absent";
constexpr size_t kMaxNewerHeaderBytes = 160;

// FNV-1a, 64 bits: enough to tell a whole copy from what a power cut leaves (zeros, a cut-off
// tail, blocks of another file, a mixture of two copies).
uint64_t Hash(std::string_view bytes, uint64_t hash = 14695981039346656037ull) {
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
  return fileContent ? Hex(Hash(*fileContent)) : std::string(kAbsentFile);
}

uint64_t Check(uint64_t generation, std::string_view follows, std::string_view bytes) {
  return Hash(bytes, Hash(follows, Hash(std::to_string(generation) + "\n")));
}

std::string EncodeNewer(uint64_t generation, const std::string& follows, std::string_view bytes) {
  std::string out(kNewerHeader);
  out += "generation " + std::to_string(generation) + "\n";
  out += "follows " + follows + "\n";
  out += "bytes " + std::to_string(bytes.size()) + " " + Hex(Check(generation, follows, bytes)) + "\n";
  out += bytes;
  return out;
}

struct NewerCopy {
  uint64_t generation = 0;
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

template <class Number>
bool ParseNumber(std::string_view text, Number& out) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

std::optional<NewerCopy> DecodeNewer(std::string_view text) {
  if (text.substr(0, kNewerHeader.size()) != kNewerHeader) return std::nullopt;
  std::string_view rest = text.substr(kNewerHeader.size());
  const auto generation = Line(rest, "generation ");
  const auto follows = Line(rest, "follows ");
  const auto sized = Line(rest, "bytes ");
  if (!generation || !follows || !sized) return std::nullopt;
  const size_t space = sized->find(' ');
  NewerCopy copy;
  size_t length = 0;
  if (space == std::string_view::npos || !ParseNumber(*generation, copy.generation) ||
      !ParseNumber(sized->substr(0, space), length) || length > rest.size())
    return std::nullopt;
  const std::string_view bytes = rest.substr(0, length);
  if (sized->substr(space + 1) != Hex(Check(copy.generation, *follows, bytes))) return std::nullopt;
  copy.follows = std::string(*follows);
  copy.bytes = std::string(bytes);
  return copy;
}

std::vector<DeferredSync*>& Registry() {
  static std::vector<DeferredSync*> live;
  return live;
}

double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

std::string NewerCopyPath(const std::string& path, int slot) { return path + ".newer-" + std::to_string(slot + 1); }

FileRead ReadNewest(IFileSystem& fs, const std::string& path, size_t maxBytes, std::string* source) {
  if (source) *source = path;
  FileRead file = ReadRetrying(fs, path, maxBytes);
  if (file.error != ReadError::None && file.error != ReadError::Missing) return file;
  const std::string follows = Follows(file.content);
  std::optional<NewerCopy> newest;
  std::string newestPath;
  for (int slot = 0; slot < kNewerCopies; ++slot) {
    const std::string copyPath = NewerCopyPath(path, slot);
    FileRead read = ReadRetrying(fs, copyPath, maxBytes + kMaxNewerHeaderBytes + (1u << 20));
    // A newer copy that is there but cannot be read may hold the newest progress: nothing is
    // known until it reads.
    if (read.error == ReadError::Io) return read;
    if (!read.content) continue;
    // Not whole (what a power cut or a kill in the middle leaves), or written on top of another
    // content of the file (older than its last durable write): not the newest.
    auto copy = DecodeNewer(*read.content);
    if (!copy || copy->follows != follows || copy->bytes.size() > maxBytes) continue;
    if (!newest || copy->generation > newest->generation) {
      newest = std::move(copy);
      newestPath = copyPath;
    }
  }
  if (!newest) return file;
  if (source) *source = newestPath;
  FileRead read;
  read.content = std::move(newest->bytes);
  return read;
}

DeferredSync::DeferredSync(IFileSystem& fs, Clock clock) : fs_(fs), clock_(std::move(clock)) {
  Registry().push_back(this);
}

DeferredSync::~DeferredSync() { std::erase(Registry(), this); }

double DeferredSync::Now() const { return clock_ ? clock_() : SteadySeconds(); }

FsResult DeferredSync::Write(const std::string& path, std::string_view bytes) {
  File& file = files_[path];
  if (Now() - file.lastTry >= kInterval) return WriteDurably(path, file, bytes);
  // The newer copy names what the file holds now, read afresh, so whoever replaced the file
  // meanwhile (a change of several files, a removal) cannot make a stale copy look newer.
  const FileRead current = ReadRetrying(fs_, path, bytes.size() + (1u << 20));
  if (!file.generation) {
    // Copies an earlier run left (its last durable write may have failed) must stay behind ours.
    uint64_t latest = 0;
    for (int slot = 0; slot < kNewerCopies; ++slot) {
      const FileRead read = ReadRetrying(fs_, NewerCopyPath(path, slot), 64u << 20);
      if (const auto copy = read.content ? DecodeNewer(*read.content) : std::nullopt)
        latest = std::max(latest, copy->generation);
    }
    file.generation = latest;
  }
  if (current.error == ReadError::None || current.error == ReadError::Missing) {
    const uint64_t generation = *file.generation + 1;
    const std::string copyPath = NewerCopyPath(path, static_cast<int>(generation % kNewerCopies));
    const std::string encoded = EncodeNewer(generation, Follows(current.content), bytes);
    IFileSystem::Handle handle = -1;
    FsResult written = fs_.OpenForOverwrite(copyPath, path, handle);
    if (written) {
      written = fs_.Write(handle, encoded.data(), encoded.size());
      if (FsResult closed = fs_.Close(handle); written && !closed) written = closed;
    }
    if (written) {
      file.generation = generation;
      file.newest.assign(bytes);
      file.pending = true;
      file.newerCopiesMayExist = true;
      return written;
    }
  }
  // No newer copy can be written: this change is made durable at once instead.
  return WriteDurably(path, file, bytes);
}

FsResult DeferredSync::WriteDurably(const std::string& path, File& file, std::string_view bytes) {
  file.lastTry = Now();
  ReplaceOptions options;
  if (file.newerCopiesMayExist)
    for (int slot = 0; slot < kNewerCopies; ++slot) options.alsoRemove.push_back(NewerCopyPath(path, slot));
  FsResult written = ReplaceFile(fs_, path, bytes, options);
  if (written) {
    file.pending = false;
    file.newest.clear();
    file.newerCopiesMayExist = false;
  } else if (file.pending) {
    // The newer copies may be gone (removed after the rename) or stale: this content is the newest.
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
  file.newerCopiesMayExist = true;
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
