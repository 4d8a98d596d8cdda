/*
 * Each call that changes something picks between the wrapped file system and Refuse() at the
 * moment it is made. A file opened before the hold can therefore no longer be written or synced
 * through it, while Close still passes and releases its handle.
 */
#include "scene/HeldFileSystem.h"

#include <cerrno>

namespace sh {

// Counts calls, not files: two refused calls for one path add two. EROFS is the code a read-only
// file system gives.
FsResult HeldFileSystem::Refuse(const std::string& path) {
  ++refused_;
  return FsResult::Fail("not written while the game reopens from its files: " + path, EROFS);
}

FsResult HeldFileSystem::OpenForWrite(const std::string& path, Handle& handle) {
  return held_ ? Refuse(path) : inner_.OpenForWrite(path, handle);
}

FsResult HeldFileSystem::Write(Handle handle, const void* data, size_t size) {
  return held_ ? Refuse("an open file") : inner_.Write(handle, data, size);
}

FsResult HeldFileSystem::Sync(Handle handle) { return held_ ? Refuse("an open file") : inner_.Sync(handle); }

FsResult HeldFileSystem::Rename(const std::string& from, const std::string& to) {
  return held_ ? Refuse(to) : inner_.Rename(from, to);
}

FsResult HeldFileSystem::Remove(const std::string& path) {
  return held_ ? Refuse(path) : inner_.Remove(path);
}

FsResult HeldFileSystem::SyncDirectory(const std::string& dir) {
  return held_ ? Refuse(dir) : inner_.SyncDirectory(dir);
}

FsResult HeldFileSystem::CreateDirectories(const std::string& dir) {
  return held_ ? Refuse(dir) : inner_.CreateDirectories(dir);
}

}  // namespace sh
