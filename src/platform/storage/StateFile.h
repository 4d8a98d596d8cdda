#pragma once
// The small JSON files the game keeps beside the saved record (the statistics, the long game's
// workshop, the milestones and the gem shop): read whole here, then taken field by field by
// their owner, each field falling back on its own.
#include <nlohmann/json.hpp>
#include <string>

#include "platform/storage/FileSystem.h"

namespace sh {

struct StateFileRead {
  enum class Outcome {
    Missing,     // nothing at the path: a new player's
    Unreadable,  // an I/O error, or not a regular file: perhaps whole and only unreadable now,
                 // so its owner writes nothing over it in this run
    Read,        // `root` holds what the file says
  };
  Outcome outcome = Outcome::Missing;
  // The parsed text, or null where the file is not JSON within our limits (larger than its
  // owner allows, nested too deep, not JSON at all): every field of it reads as damaged then.
  nlohmann::json root;
  std::string message;  // Unreadable: what failed, with the path
};

StateFileRead ReadStateFile(IFileSystem& fs, const std::string& path, size_t maxBytes);
// What ReadStateFile makes of a file's bytes: the parsed text, or null where it is not JSON
// within the limits.
nlohmann::json ParseStateText(const std::string& bytes, size_t maxBytes);

// After its owner found `damaged` unreadable fields in the file: keeps the file as it was aside
// before the next write replaces it, so nothing the player won is thrown away unseen, and says
// so in the log under `owner` ("Goals").
void KeepDamagedStateAside(IFileSystem& fs, const std::string& path, int damaged, const std::string& owner);

}  // namespace sh
