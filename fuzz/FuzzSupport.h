#pragma once
// What the fuzz targets share: bytes as text, a check that libFuzzer reports as a crash (with
// the input kept), and the reset of what the game keeps between runs.
#include <cstdint>
#include <cstdio>
#include <string>

#include "persistence/SaveController.h"
#include "platform/engine/DebugLog.h"

namespace sh::fuzz {

inline std::string Text(const uint8_t* data, size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

// Frees what the game keeps from one run to the next (the debug log, the save log), so that
// every input frees all it allocated: libFuzzer runs a full leak scan after any input that
// does not, and that scan would cost more than the input.
inline void ForgetLogs() {
  DebugLog::Clear();
  std::string().swap(SaveController::logText);
}

#define FUZZ_CHECK(condition)                                                                \
  do {                                                                                       \
    if (!(condition)) {                                                                      \
      std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__); \
      __builtin_trap();                                                                      \
    }                                                                                        \
  } while (0)

}  // namespace sh::fuzz
