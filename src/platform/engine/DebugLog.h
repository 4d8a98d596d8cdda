#pragma once
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace sh {

// Developer text lines with no effect on play. Kept in memory (the newest lines),
// and echoed to stderr when verbose.
class DebugLog {
 public:
  static void Log(std::string_view line);
  static void SetVerbose(bool verbose);
  // The newest `count` lines, oldest first.
  static std::vector<std::string> Last(size_t count);
  // True when some kept line contains `needle`.
  static bool Contains(std::string_view needle);
  static void Clear();

 private:
  static constexpr size_t kKeep = 2000;
  static std::deque<std::string>& Lines();
  static bool& Verbose();
};

}  // namespace sh
