#pragma once
// A fresh folder for a benchmark's game, removed with everything in it at the end.
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace sh::bench {

class TempFolder {
 public:
  // Under TMPDIR (default /tmp), or under `base`.
  explicit TempFolder(const std::filesystem::path& base = std::filesystem::temp_directory_path()) {
    std::string pattern = (base / "spoolhaven-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace sh::bench
