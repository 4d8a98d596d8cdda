#pragma once
// The data folder as the scene sees it, with a switch that holds back every write: while the
// game reopens from its files, the old scene's last hooks must not reach files that were just
// replaced. Reads always pass.
#include "platform/storage/FileSystem.h"

namespace sh {

class HeldFileSystem final : public IFileSystem {
 public:
  explicit HeldFileSystem(IFileSystem& inner) : inner_(inner) {}

  // While held, every call that would change a file or a folder fails, changing nothing.
  void Hold(bool held) {
    if (held && !held_) refused_ = 0;
    held_ = held;
  }
  bool Held() const { return held_; }
  // Writes refused while held, since the last Hold(true).
  int Refused() const { return refused_; }
  IFileSystem& Inner() { return inner_; }

  bool Exists(const std::string& path) override { return inner_.Exists(path); }
  FileRead Read(const std::string& path, size_t maxBytes) override { return inner_.Read(path, maxBytes); }
  FsResult OpenForWrite(const std::string& path, Handle& handle) override;
  FsResult Write(Handle handle, const void* data, size_t size) override;
  FsResult Sync(Handle handle) override;
  FsResult Close(Handle handle) override { return inner_.Close(handle); }
  FsResult Rename(const std::string& from, const std::string& to) override;
  FsResult Remove(const std::string& path) override;
  FsResult SyncDirectory(const std::string& dir) override;
  FsResult CreateDirectories(const std::string& dir) override;
  std::vector<std::string> List(const std::string& dir) override { return inner_.List(dir); }

 private:
  FsResult Refuse(const std::string& path);

  IFileSystem& inner_;
  bool held_ = false;
  int refused_ = 0;
};

}  // namespace sh
