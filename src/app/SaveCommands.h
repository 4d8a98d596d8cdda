#pragma once
// `spoolhaven --export FILE` and `spoolhaven --import FILE [--yes]`: a whole game out of the
// data folder as a save code, and one put in, before any game starts.
#include <cstdio>
#include <optional>
#include <string>

#include "platform/services/DateTime.h"

namespace sh {

struct SaveCommand {
  std::string dataFolder;
  std::string file;  // "-": standard output (export) or input (import)
  DateTime now;
  bool yes = false;  // import without asking
};

// Exit codes: 0 done, 1 the files could not be read or written, 4 the code was refused or
// the player said no. Messages go to `err`, the preview and the code for "-" to `out`.
int RunExport(const SaveCommand& command, std::FILE* out, std::FILE* err);
int RunImport(const SaveCommand& command, std::FILE* in, std::FILE* out, std::FILE* err);

}  // namespace sh
