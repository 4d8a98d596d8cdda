/*
 * Reads a small JSON state file and sorts the result into missing, unreadable for now, or read,
 * where damaged text becomes a null root instead of an exception. An owner that counts bad fields
 * then has the file copied aside and logged before its next write.
 */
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
  if (read.content) out.root = ParseStateText(*read.content, maxBytes);
  return out;
}

nlohmann::json ParseStateText(const std::string& bytes, size_t maxBytes) {
  // Size and nesting are checked on the raw bytes, before the parser builds a tree from them. With
  // exceptions off, bad JSON comes back as a discarded value, which is turned into plain null.
  if (bytes.size() > maxBytes || !JsonNestingWithin(bytes)) return nullptr;
  nlohmann::json root = nlohmann::json::parse(bytes, nullptr, false);
  return root.is_discarded() ? nlohmann::json() : root;
}

void KeepDamagedStateAside(IFileSystem& fs, const std::string& path, int damaged, const std::string& owner) {
  const std::string aside = KeepAside(fs, path, std::time(nullptr));
  DebugLog::Log(owner + ": " + std::to_string(damaged) + " unreadable field(s) in " + path +
                (aside.empty() ? "" : "; kept as " + aside));
}

}  // namespace sh
