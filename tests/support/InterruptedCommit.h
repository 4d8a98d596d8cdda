#pragma once
// Where to interrupt a change of several files in a test: the number of file-system calls
// after which its journal is durable and no file of it has been replaced yet.
#include <string>
#include <vector>

#include "platform/storage/FakeFileSystem.h"
#include "platform/storage/FileGroup.h"

namespace sh::test {

// Makes the change on a copy of `fs` and counts its calls up to the journal's folder sync;
// -1 when the change never got that far.
inline int CallsUntilJournalIsDurable(FakeFileSystem fs, const std::string& folder,
                                      const std::vector<FileReplacement>& changes) {
  const size_t before = fs.Calls().size();
  CommitFiles(fs, folder, changes);
  const auto& calls = fs.Calls();
  bool renamed = false;
  for (size_t i = before; i < calls.size(); ++i) {
    if (calls[i].op == FakeFileSystem::Op::Rename &&
        calls[i].path.find(kCommitJournalName) != std::string::npos)
      renamed = true;
    else if (renamed && calls[i].op == FakeFileSystem::Op::SyncDir)
      return static_cast<int>(i - before + 1);
  }
  return -1;
}

}  // namespace sh::test
