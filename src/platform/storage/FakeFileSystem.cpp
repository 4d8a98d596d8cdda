/*
 * Keeps a whole file system in memory, in two views: the live names and bytes that calls see, and
 * the durable ones that a power cut falls back to. Names map to inode numbers, so a name and its
 * content become durable separately, by SyncDirectory and Sync. A file call is logged by Enter,
 * may be given an injected fault, does its work and ends in Leave, which counts it and may stop
 * the whole system there. After such a stop, calls are refused until Restart. Seeding and
 * inspection go straight to the state and are neither logged nor counted.
 */
#include "platform/storage/FakeFileSystem.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace sh {
namespace {

FsResult Failure(const char* call, const std::string& path, int error) {
  return FsResult::Fail(std::string(call) + " " + path + ": " + std::strerror(error), error);
}

// The root stays "/", since the loop stops at one character; "/a//" becomes "/a".
std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// Prefixes of a folder path, outermost first: "/a/b" gives "/a", "/a/b".
std::vector<std::string> FolderChain(const std::string& dir) {
  std::vector<std::string> chain;
  // The search starts at index 1 so that a leading slash is not taken as a separator: "/" gives
  // only "/", and "a/b" gives "a", "a/b".
  for (size_t end = dir.find('/', 1);; end = dir.find('/', end + 1)) {
    const std::string prefix = dir.substr(0, end);
    if (!prefix.empty()) chain.push_back(prefix);
    if (end == std::string::npos) break;
  }
  return chain;
}

// The name of `path` inside `dir`, or empty when `path` is not a direct child of it.
std::string NameIn(const std::string& dir, const std::string& path) {
  // The equality test keeps a folder from being listed as its own child, whatever ParentFolder
  // gives for the root.
  if (path == dir || ParentFolder(path) != dir) return "";
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

struct OpNameEntry {
  FakeFileSystem::Op op;
  const char* name;
};
constexpr OpNameEntry kOpNames[] = {
    {FakeFileSystem::Op::Exists, "Exists"},   {FakeFileSystem::Op::Read, "Read"},
    {FakeFileSystem::Op::Open, "Open"},       {FakeFileSystem::Op::Write, "Write"},
    {FakeFileSystem::Op::Sync, "Sync"},       {FakeFileSystem::Op::Close, "Close"},
    {FakeFileSystem::Op::Rename, "Rename"},   {FakeFileSystem::Op::Remove, "Remove"},
    {FakeFileSystem::Op::SyncDir, "SyncDir"}, {FakeFileSystem::Op::CreateDirs, "CreateDirs"},
    {FakeFileSystem::Op::List, "List"},
};

}  // namespace

// An Op without an entry in kOpNames comes out as "?", so a new Op needs a row there too.
const char* FakeFileSystem::OpName(Op op) {
  for (const auto& entry : kOpNames)
    if (entry.op == op) return entry.name;
  return "?";
}

FakeFileSystem::FakeFileSystem() : folders_{"/", "."} {}

// [SECTION] Calls

bool FakeFileSystem::Exists(const std::string& path) {
  // A bool has no room for an error, so no fault is taken here; a stopped system answers false.
  if (!Enter(Op::Exists, path)) return false;
  const bool found = entries_.count(path) > 0 || IsFolder(path);
  Leave();
  return found;
}

FileRead FakeFileSystem::Read(const std::string& path, size_t maxBytes) {
  FileRead read;
  const auto fail = [&read](ReadError kind, const FsResult& failure) {
    read.error = kind;
    read.message = failure.message;
    read.errnum = failure.error;
  };
  if (!Enter(Op::Read, path)) {
    fail(ReadError::Io, Failure("read", path, EIO));
    return read;
  }
  const auto entry = entries_.find(path);
  if (const int fault = TakeFault(Op::Read, path)) {
    // An injected ENOENT counts as Missing only when nothing is at the path. On a file or folder
    // that exists it is an I/O error, so a caller cannot take existing data for absent.
    const bool missing = fault == ENOENT && entry == entries_.end() && !IsFolder(path);
    fail(missing ? ReadError::Missing : ReadError::Io, Failure("read", path, fault));
  } else if (IsFolder(path)) {
    fail(ReadError::NotRegular, Failure("read", path, EISDIR));
  } else if (entry == entries_.end()) {
    fail(ReadError::Missing, Failure("open", path, ENOENT));
  } else if (inodes_[entry->second].data.size() > maxBytes) {
    read.error = ReadError::TooLarge;
    read.message = "read " + path + ": larger than the " + std::to_string(maxBytes) + " bytes allowed";
  } else {
    read.content = inodes_[entry->second].data;
  }
  Leave();
  return read;
}

FsResult FakeFileSystem::OpenForWrite(const std::string& path, Handle& handle) {
  if (!Enter(Op::Open, path)) return Failure("open", path, EIO);
  FsResult result;
  if (const int fault = TakeFault(Op::Open, path)) {
    result = Failure("open", path, fault);
  } else if (!IsFolder(ParentFolder(path)) || IsFolder(path)) {
    result = Failure("open", path, IsFolder(path) ? EISDIR : ENOENT);
  } else {
    // An existing name keeps its inode, so handles already open on it see the same bytes; the
    // number is used up only when a file was created.
    auto [entry, created] = entries_.try_emplace(path, nextInode_);
    if (created) ++nextInode_;
    // Only the live bytes are emptied. The durable ones stay until Sync, so a power cut before it
    // brings the old content back.
    inodes_[entry->second].data.clear();
    handle = nextHandle_++;
    handles_[handle] = {entry->second, path};
  }
  Leave();
  return result;
}

FsResult FakeFileSystem::OpenForOverwrite(const std::string& path, const std::string& modeOf, Handle& handle) {
  if (!Enter(Op::Open, path)) return Failure("open", path, EIO);
  FsResult result;
  if (const int fault = TakeFault(Op::Open, path)) {
    result = Failure("open", path, fault);
  } else if (!IsFolder(ParentFolder(path)) || IsFolder(path)) {
    result = Failure("open", path, IsFolder(path) ? EISDIR : ENOENT);
  } else {
    // Unlike OpenForWrite, the old bytes stay: writing 3 bytes from the start of a 10-byte file
    // leaves its last 7 in place.
    auto [entry, created] = entries_.try_emplace(path, nextInode_);
    if (created) {
      ++nextInode_;
      const auto original = entries_.find(modeOf);
      // The mode is taken over only for a file created here, with 0644 when modeOf has no file; an
      // existing file keeps its own.
      inodes_[entry->second].mode = original != entries_.end() ? inodes_[original->second].mode : 0644;
    }
    handle = nextHandle_++;
    handles_[handle] = {entry->second, path};
  }
  Leave();
  return result;
}

FsResult FakeFileSystem::CreateExclusive(const std::string& path, const std::string& modeOf, Handle& handle) {
  if (!Enter(Op::Open, path)) return Failure("open", path, EIO);
  FsResult result;
  if (const int fault = TakeFault(Op::Open, path)) {
    result = Failure("open", path, fault);
  } else if (!IsFolder(ParentFolder(path))) {
    result = Failure("open", path, ENOENT);
  } else if (IsFolder(path) || entries_.count(path) > 0) {
    // A folder of that name counts as taken too, and whatever holds the name is left untouched.
    result = Failure("open", path, EEXIST);
  } else {
    const auto original = entries_.find(modeOf);
    const int inode = nextInode_++;
    inodes_[inode].mode = original != entries_.end() ? inodes_[original->second].mode : 0644;
    entries_[path] = inode;
    handle = nextHandle_++;
    handles_[handle] = {inode, path};
  }
  Leave();
  return result;
}

FsResult FakeFileSystem::TryLock(const std::string& path, Handle& handle) {
  if (!Enter(Op::Open, path)) return Failure("open", path, EIO);
  FsResult result;
  if (const int fault = TakeFault(Op::Open, path)) {
    result = Failure("open", path, fault);
  } else if (!IsFolder(ParentFolder(path)) || IsFolder(path)) {
    result = Failure("open", path, IsFolder(path) ? EISDIR : ENOENT);
  } else if (IsLocked(path)) {
    // The lock belongs to the open handle, so a second try on the path fails, even from the same
    // caller, until that handle is closed or a stop drops it.
    result = Failure("flock", path, EWOULDBLOCK);
  } else {
    auto [entry, created] = entries_.try_emplace(path, nextInode_);
    if (created) ++nextInode_;
    // The bare lookup creates an empty inode for a new lock file, which Content relies on finding,
    // and leaves an existing file's bytes alone.
    inodes_[entry->second];
    handle = nextHandle_++;
    handles_[handle] = {entry->second, path, true};
  }
  Leave();
  return result;
}

FsResult FakeFileSystem::Write(Handle handle, const void* data, size_t size) {
  // Looked up before Enter so that the log and the fault matching see the file's path instead of a
  // handle number.
  const std::string path = HandlePath(handle);
  if (!Enter(Op::Write, path)) return Failure("write", path, EIO);
  FsResult result;
  const auto open = handles_.find(handle);
  if (open == handles_.end()) {
    result = Failure("write", path, EBADF);
  } else {
    const int fault = TakeFault(Op::Write, path);
    // A failed write still lands its first half: with 10 bytes, 5 are stored and the offset moves
    // by 5, leaving a torn file for the caller to cope with.
    const size_t taken = fault ? size / 2 : size;
    std::string& bytes = inodes_[open->second.inode].data;
    size_t& offset = open->second.offset;
    // Another handle may have emptied the file since this one last wrote; the gap up to the offset
    // is filled with zeros.
    if (bytes.size() < offset) bytes.resize(offset, '\0');
    // Overwrites what is there and extends past the end: with 4 bytes in the file, offset 3 and 5
    // to write, 1 byte is replaced and the file ends at 8.
    bytes.replace(offset, std::min(taken, bytes.size() - offset), static_cast<const char*>(data), taken);
    offset += taken;
    if (fault) result = Failure("write", path, fault);
  }
  Leave();
  return result;
}

FsResult FakeFileSystem::Sync(Handle handle) {
  const std::string path = HandlePath(handle);
  if (!Enter(Op::Sync, path)) return Failure("fsync", path, EIO);
  FsResult result;
  const auto open = handles_.find(handle);
  if (open == handles_.end()) {
    result = Failure("fsync", path, EBADF);
  } else if (const int fault = TakeFault(Op::Sync, path)) {
    result = Failure("fsync", path, fault);
  } else {
    Inode& inode = inodes_[open->second.inode];
    // Makes the bytes durable but not the name: a new file still vanishes in a power cut until its
    // folder is synced.
    inode.durable = inode.data;
  }
  Leave();
  return result;
}

FsResult FakeFileSystem::Close(Handle handle) {
  const std::string path = HandlePath(handle);
  if (!Enter(Op::Close, path)) return Failure("close", path, EIO);
  FsResult result;
  // The handle is gone before a fault is looked for, so a failed close still releases it and its
  // lock, and must not be repeated.
  if (handles_.erase(handle) == 0) {
    result = Failure("close", path, EBADF);
  } else if (const int fault = TakeFault(Op::Close, path)) {
    result = Failure("close", path, fault);
  }
  // This handle may have been the last thing keeping a removed or replaced file's inode.
  CollectInodes();
  Leave();
  return result;
}

FsResult FakeFileSystem::Rename(const std::string& from, const std::string& to) {
  // Both names are in the logged text, so a fault's pathPart can match either the source or the
  // target.
  const std::string both = from + " -> " + to;
  if (!Enter(Op::Rename, both)) return Failure("rename", both, EIO);
  FsResult result;
  const auto source = entries_.find(from);
  if (const int fault = TakeFault(Op::Rename, both)) {
    result = Failure("rename", both, fault);
  } else if (source == entries_.end() || !IsFolder(ParentFolder(to))) {
    result = Failure("rename", both, ENOENT);
  } else if (IsFolder(to)) {
    result = Failure("rename", both, EISDIR);
  } else if (from != to) {
    // The number is copied out first because erasing the entry invalidates the iterator. Only live
    // names change: until SyncDirectory, a power cut brings back the old name and the old target.
    const int inode = source->second;
    entries_.erase(source);
    entries_[to] = inode;
    CollectInodes();
  }
  Leave();
  return result;
}

FsResult FakeFileSystem::Remove(const std::string& path) {
  if (!Enter(Op::Remove, path)) return Failure("unlink", path, EIO);
  FsResult result;
  if (const int fault = TakeFault(Op::Remove, path)) {
    result = Failure("unlink", path, fault);
  } else if (IsFolder(path)) {
    result = Failure("unlink", path, EISDIR);
  } else if (entries_.erase(path) == 0) {
    result = Failure("unlink", path, ENOENT);
  }
  CollectInodes();
  Leave();
  return result;
}

FsResult FakeFileSystem::SyncDirectory(const std::string& dir) {
  const std::string folder = WithoutTrailingSlash(dir);
  if (!Enter(Op::SyncDir, folder)) return Failure("fsync", folder, EIO);
  FsResult result;
  if (const int fault = TakeFault(Op::SyncDir, dir)) {
    result = Failure("fsync", folder, fault);
  } else if (!IsFolder(folder)) {
    result = Failure("open", folder, ENOENT);
  } else {
    // The folder's durable names are dropped and copied anew, so creations, renames and removals
    // in it land together. Subfolders need their own sync, and bytes are not synced: a file never
    // synced comes back empty.
    std::erase_if(durableEntries_, [&](const auto& entry) { return ParentFolder(entry.first) == folder; });
    for (const auto& [path, inode] : entries_)
      if (ParentFolder(path) == folder) durableEntries_[path] = inode;
    CollectInodes();
  }
  Leave();
  return result;
}

FsResult FakeFileSystem::CreateDirectories(const std::string& dir) {
  const std::string folder = WithoutTrailingSlash(dir);
  if (!Enter(Op::CreateDirs, folder)) return Failure("mkdir", folder, EIO);
  FsResult result;
  const auto chain = FolderChain(folder);
  const auto blocked =
      std::find_if(chain.begin(), chain.end(), [&](const auto& p) { return entries_.count(p) > 0; });
  if (const int fault = TakeFault(Op::CreateDirs, dir)) {
    result = Failure("mkdir", folder, fault);
  } else if (blocked != chain.end()) {
    // A file at the full path gives EEXIST, one higher up ENOTDIR: for "/a/b", a file "/a/b" is
    // the first case and a file "/a" the second.
    result = Failure("mkdir", *blocked, blocked->size() == folder.size() ? EEXIST : ENOTDIR);
  } else {
    // Folders have no separate durable state, so they survive a power cut at once, without a
    // SyncDirectory.
    folders_.insert(chain.begin(), chain.end());
  }
  Leave();
  return result;
}

std::vector<std::string> FakeFileSystem::List(const std::string& dir) {
  const std::string folder = WithoutTrailingSlash(dir);
  std::vector<std::string> names;
  if (!Enter(Op::List, folder)) return names;
  if (IsFolder(folder)) {
    for (const auto& [path, inode] : entries_)
      if (auto name = NameIn(folder, path); !name.empty()) names.push_back(std::move(name));
    for (const auto& path : folders_)
      if (auto name = NameIn(folder, path); !name.empty()) names.push_back(std::move(name));
    // Files and folders were gathered in two passes; sorting merges them into one order.
    std::sort(names.begin(), names.end());
  }
  Leave();
  return names;
}

// [SECTION] Faults, cuts and crashes

void FakeFileSystem::FailNth(Op op, int nth, int error, std::string pathPart) {
  // Counts matching calls from now on, so 1 fails the next one; below 1 nothing is added. An empty
  // pathPart matches every path.
  if (nth >= 1) faults_.push_back({op, nth, error, false, std::move(pathPart)});
}

void FakeFileSystem::FailAll(Op op, int error, std::string pathPart) {
  // Stays in force until ClearFailures; the count of 0 is not used.
  faults_.push_back({op, 0, error, true, std::move(pathPart)});
}

void FakeFileSystem::ClearFailures() { faults_.clear(); }

void FakeFileSystem::PowerCut() {
  // Names and bytes go back separately: a synced file whose folder was not synced disappears.
  // Called directly, this leaves the system running; only Fire also takes it down.
  entries_ = durableEntries_;
  for (auto& [id, inode] : inodes_) inode.data = inode.durable;
  CloseAllHandles();
}

void FakeFileSystem::CutAfterCalls(int calls) { Arm(calls, Stop::PowerCut); }

// Like a killed process: handles and locks go, but everything written stays, synced or not.
void FakeFileSystem::CrashAfterCalls(int calls) { Arm(calls, Stop::Crash); }

void FakeFileSystem::Restart() {
  // Also disarms a stop that has not fired yet; injected faults stay.
  down_ = false;
  stopAt_.reset();
}

void FakeFileSystem::Arm(int calls, Stop stop) {
  stopAt_ = std::max(calls, 0);
  stopKind_ = stop;
  callsSinceArmed_ = 0;
  // With 0 calls or fewer the stop happens now, since Leave compares only after counting at least
  // one call.
  if (*stopAt_ == 0) Fire(stop);
}

void FakeFileSystem::Fire(Stop stop) {
  if (stop == Stop::PowerCut) PowerCut();
  CloseAllHandles();
  stopAt_.reset();
  down_ = true;
}

bool FakeFileSystem::Enter(Op op, const std::string& path) {
  // Refused calls are logged too. A caller that gets false must return without Leave, so they are
  // not counted.
  calls_.push_back({op, path});
  return !down_;
}

void FakeFileSystem::Leave() {
  // Counted after the call's work: with CutAfterCalls(3) the third call takes full effect and
  // returns its own result, then the stop comes and the fourth is refused.
  if (stopAt_ && ++callsSinceArmed_ == *stopAt_) Fire(stopKind_);
}

int FakeFileSystem::TakeFault(Op op, const std::string& path) {
  int error = 0;
  for (auto& fault : faults_) {
    if (fault.op != op || path.find(fault.pathPart) == std::string::npos) continue;
    // Each matching fault counts down even when another fires on this call. With nth 2 and nth 3
    // on the same Op, the second and third calls both fail.
    const bool fires = fault.every || --fault.remaining == 0;
    // When several fire on one call, the one added first gives the error; the others are used up
    // as well.
    if (fires && error == 0) error = fault.error;
  }
  // The test of every keeps FailAll's entries, whose remaining count is 0 from the start.
  std::erase_if(faults_, [](const Fault& f) { return !f.every && f.remaining <= 0; });
  return error;
}

void FakeFileSystem::CloseAllHandles() {
  handles_.clear();
  CollectInodes();
}

void FakeFileSystem::CollectInodes() {
  // An inode lives while a live name, a durable name or an open handle refers to it. Without the
  // durable names, PowerCut would restore names with no content behind them.
  std::set<int> live;
  for (const auto& [path, inode] : entries_) live.insert(inode);
  for (const auto& [path, inode] : durableEntries_) live.insert(inode);
  for (const auto& [handle, open] : handles_) live.insert(open.inode);
  std::erase_if(inodes_, [&](const auto& entry) { return live.count(entry.first) == 0; });
}

// Compares the exact spelling: "/a/" is not found when only "/a" is stored, hence
// WithoutTrailingSlash in the folder calls.
bool FakeFileSystem::IsFolder(const std::string& path) const { return folders_.count(path) > 0; }

std::string FakeFileSystem::HandlePath(Handle handle) const {
  const auto found = handles_.find(handle);
  return found != handles_.end() ? found->second.path : "(handle " + std::to_string(handle) + ")";
}

// [SECTION] Seeding and inspection

void FakeFileSystem::SetFile(const std::string& path, std::string content) {
  for (const auto& folder : FolderChain(ParentFolder(path))) folders_.insert(folder);
  // A fresh inode, so a handle still open on the earlier file goes on writing to the old one, not
  // to this content.
  const int inode = nextInode_++;
  // Live and durable start equal, so the seeded file survives a power cut without any sync.
  inodes_[inode] = {content, content};
  entries_[path] = inode;
  durableEntries_[path] = inode;
  CollectInodes();
}

void FakeFileSystem::RemoveFolder(const std::string& dir) {
  const std::string folder = WithoutTrailingSlash(dir);
  // The added slash keeps "/ab" from counting as inside "/a".
  const auto inside = [&](const std::string& path) { return path.rfind(folder + "/", 0) == 0; };
  // Does nothing while a live file is anywhere below the folder.
  if (std::any_of(entries_.begin(), entries_.end(), [&](const auto& e) { return inside(e.first); })) return;
  // Removed files may still have durable names here; left in place, a power cut would bring them
  // back into a folder that is gone.
  std::erase_if(durableEntries_, [&](const auto& e) { return inside(e.first); });
  std::erase_if(folders_, [&](const std::string& f) { return f == folder || inside(f); });
  CollectInodes();
}

std::optional<std::string> FakeFileSystem::Content(const std::string& path) const {
  const auto entry = entries_.find(path);
  if (entry == entries_.end()) return std::nullopt;
  // Every live name has an inode, as CollectInodes keeps it, so at() finds one; an empty file
  // gives an empty string, not nullopt.
  return inodes_.at(entry->second).data;
}

std::optional<std::string> FakeFileSystem::DurableContent(const std::string& path) const {
  const auto entry = durableEntries_.find(path);
  if (entry == durableEntries_.end()) return std::nullopt;
  // Gives what a power cut at this moment would leave, without causing one.
  return inodes_.at(entry->second).durable;
}

std::optional<unsigned> FakeFileSystem::Mode(const std::string& path) const {
  const auto entry = entries_.find(path);
  if (entry == entries_.end()) return std::nullopt;
  return inodes_.at(entry->second).mode;
}

void FakeFileSystem::SetMode(const std::string& path, unsigned mode) {
  // A path without a file is ignored. The mode has no durable copy, so PowerCut does not undo the
  // change.
  if (const auto entry = entries_.find(path); entry != entries_.end()) inodes_[entry->second].mode = mode;
}

bool FakeFileSystem::IsLocked(const std::string& path) const {
  // Goes by the path the lock was taken on, not by the inode.
  return std::any_of(handles_.begin(), handles_.end(),
                     [&](const auto& open) { return open.second.lock && open.second.path == path; });
}

std::vector<std::string> FakeFileSystem::Files() const {
  std::vector<std::string> paths;
  for (const auto& [path, inode] : entries_) paths.push_back(path);
  return paths;
}

}  // namespace sh
