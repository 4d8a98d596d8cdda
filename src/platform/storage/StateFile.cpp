#include "platform/storage/StateFile.h"

#include <ctime>

#include "platform/engine/DebugLog.h"
#include "platform/storage/JsonLimits.h"

namespace sh {

StateFileRead ReadStateFile(IFileSystem& fs, const std::string& path, size_t maxBytes) {
  StateFileRead out;
  const FileRead read = ReadRetrying(fs, path, maxBytes);
  switch (read.error) {
    case ReadError::Missing:
      return out;
    case ReadError::Io:
    case ReadError::NotRegular:
      out.outcome = StateFileRead::Outcome::Unreadable;
      out.message = read.message;
      return out;
    case ReadError::TooLarge:
      // Read, and more than the game ever writes there: damage, kept aside like any other.
    case ReadError::None:
      break;
  }
  out.outcome = StateFileRead::Outcome::Read;
  if (read.content && JsonNestingWithin(*read.content)) {
    nlohmann::json root = nlohmann::json::parse(*read.content, nullptr, false);
    if (!root.is_discarded()) out.root = std::move(root);
  }
  return out;
}

void KeepDamagedStateAside(IFileSystem& fs, const std::string& path, int damaged, const std::string& owner) {
  const std::string aside = KeepAside(fs, path, std::time(nullptr));
  DebugLog::Log(owner + ": " + std::to_string(damaged) + " unreadable field(s) in " + path +
                (aside.empty() ? "" : "; kept as " + aside));
}

}  // namespace sh
