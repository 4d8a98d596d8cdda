/*
 * Keeps recent lines in one list shared by the whole process; nothing locks it, so calls must not
 * overlap between threads.
 */
#include "platform/engine/DebugLog.h"

#include <cstdio>

namespace sh {

std::deque<std::string>& DebugLog::Lines() {
  // Built on first use, so logging works even during static initialization elsewhere.
  static std::deque<std::string> lines;
  return lines;
}

bool& DebugLog::Verbose() {
  static bool verbose = false;
  return verbose;
}

void DebugLog::Log(std::string_view line) {
  auto& lines = Lines();
  lines.emplace_back(line);
  if (lines.size() > kKeep) lines.pop_front();
  if (Verbose()) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
  }
}

void DebugLog::SetVerbose(bool verbose) { Verbose() = verbose; }

std::vector<std::string> DebugLog::Last(size_t count) {
  const auto& lines = Lines();
  // With 5 lines kept and count 3, copying starts at index 2; a larger count returns them all.
  const size_t from = lines.size() > count ? lines.size() - count : 0;
  return {lines.begin() + static_cast<std::ptrdiff_t>(from), lines.end()};
}

bool DebugLog::Contains(std::string_view needle) {
  for (const auto& l : Lines())
    if (l.find(needle) != std::string::npos) return true;
  return false;
}

void DebugLog::Clear() { Lines().clear(); }

}  // namespace sh
