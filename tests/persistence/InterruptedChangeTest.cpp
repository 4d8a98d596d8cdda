// A change of several files that a kill interrupted is finished when the game starts again,
// before anything reads the files; one that cannot be finished stops the start and changes
// nothing. The real scene on the fake file system.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "persistence/GameValues.h"
#include "platform/storage/FakeFileSystem.h"
#include "platform/storage/FileGroup.h"
#include "platform/storage/SaveFacility.h"
#include "support/GameHarness.h"
#include "support/InterruptedCommit.h"

namespace sh::test {
namespace {

TEST(InterruptedChange, IsFinishedAtTheNextLaunchBeforeTheRecordIsRead) {
  FakeFileSystem fs;
  GameHarness game;
  game.fileSystem = &fs;
  const std::string folder = game.DataDir();
  GameValues before, after;
  before.upgradesLevels = after.upgradesLevels = {"Printing Speed:1"};
  before.currentCoins = 1000;
  after.currentCoins = 12345;
  after.currentGems = 7;
  fs.CreateDirectories(folder);
  fs.SetFile(game.SavePath(), before.ToJson().dump());
  std::string error;
  const std::vector<FileReplacement> change{
      {"LocalFileName", SaveFacility::Encode(after.ToJson(), false, error)}, {"extra.json", "{\"n\":1}"}};
  // Killed once the journal is durable, before a file is replaced.
  fs.CrashAfterCalls(CallsUntilJournalIsDurable(fs, folder, change));
  CommitFiles(fs, folder, change);
  fs.Restart();
  ASSERT_TRUE(fs.Exists(folder + "/" + kCommitJournalName));
  ASSERT_EQ(fs.Content(game.SavePath()), before.ToJson().dump());

  {
    SCOPED_TRACE("the journal cannot be read: the start stops and nothing changes");
    fs.FailAll(FakeFileSystem::Op::Read, EIO, kCommitJournalName);
    EXPECT_THAT([&] { game.Launch(); },
                testing::ThrowsMessage<std::runtime_error>(testing::HasSubstr("in the middle of a change")));
    EXPECT_EQ(fs.Content(game.SavePath()), before.ToJson().dump());
    fs.ClearFailures();
  }

  game.Launch();
  const auto state = game.State();
  EXPECT_EQ(state["money"].get<double>(), 12345);
  EXPECT_EQ(state["gems"].get<int>(), 7);
  EXPECT_EQ(fs.Content(folder + "/extra.json"), "{\"n\":1}");
  EXPECT_FALSE(fs.Exists(folder + "/" + kCommitJournalName));
}

}  // namespace
}  // namespace sh::test
