// A change of several files against the fault-injecting fake: every file old or every file new
// after a power cut or a kill at any call boundary of the change and of its finishing, a file
// saved again after an interrupted change kept, and damaged, unreadable and refused changes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/storage/FakeFileSystem.h"
#include "platform/storage/FileGroup.h"
#include "support/InterruptedCommit.h"

namespace sh {
namespace {

using Op = FakeFileSystem::Op;
using testing::HasSubstr;

const std::string kGroupFolder = "/data";
const std::string kGroupJournal = kGroupFolder + "/" + kCommitJournalName;

// Three files of one change: one replaced, one created, one removed. The record's bytes are
// not text, as a scrambled record's are not.
struct Contents {
  std::optional<std::string> record, rank, stale;
  bool operator==(const Contents&) const = default;
};
const Contents kBefore{std::string("old\0record\n\xff", 12), std::nullopt, "stale"};
const Contents kAfter{std::string("new record\nend 3\n", 17), "{\"rank\":2}", std::nullopt};

const std::vector<FileReplacement> kGroupChange{
    {"LocalFileName", kAfter.record}, {"rank.json", kAfter.rank}, {"stale.json", kAfter.stale}};

void SeedGroup(FakeFileSystem& fs) {
  fs.CreateDirectories(kGroupFolder);
  fs.SetFile(kGroupFolder + "/LocalFileName", *kBefore.record);
  fs.SetFile(kGroupFolder + "/stale.json", *kBefore.stale);
}

Contents ReadGroup(const FakeFileSystem& fs) {
  return {fs.Content(kGroupFolder + "/LocalFileName"), fs.Content(kGroupFolder + "/rank.json"),
          fs.Content(kGroupFolder + "/stale.json")};
}

TEST(FileGroup, CommitReplacesCreatesAndRemovesAndLeavesNoJournal) {
  FakeFileSystem fs;
  SeedGroup(fs);
  const CommitOutcome outcome = CommitFiles(fs, kGroupFolder, kGroupChange);
  EXPECT_TRUE(outcome.committed);
  EXPECT_TRUE(outcome.finished) << outcome.message;
  EXPECT_EQ(ReadGroup(fs), kAfter);
  EXPECT_FALSE(fs.Exists(kGroupJournal));
  fs.PowerCut();
  EXPECT_EQ(ReadGroup(fs), kAfter);
  EXPECT_EQ(FinishInterruptedCommit(fs, kGroupFolder).state, JournalState::None);
}

// The heart of it: a cut or a kill after any number of calls, then a launch that finishes
// what was interrupted, and a second interruption inside that finishing.
TEST(FileGroup, CutOrKillAtEveryBoundaryLeavesEveryFileOldOrEveryFileNew) {
  for (const bool crash : {false, true}) {
    int boundaries = -1;
    for (int n = 0; n < 80 && boundaries < 0; ++n) {
      SCOPED_TRACE(std::string(crash ? "kill" : "power cut") + " at boundary " + std::to_string(n));
      FakeFileSystem fs;
      SeedGroup(fs);
      const int before = fs.CallCount();
      crash ? fs.CrashAfterCalls(n) : fs.CutAfterCalls(n);
      const CommitOutcome outcome = CommitFiles(fs, kGroupFolder, kGroupChange);
      const bool stopped = fs.IsDown();
      if (!stopped) boundaries = fs.CallCount() - before;
      fs.Restart();
      if (!crash) fs.PowerCut();

      // The next launch, itself cut short at every boundary of its own once.
      for (int m = 0; m < 40; ++m) {
        FakeFileSystem again = fs;
        again.CutAfterCalls(m);
        FinishInterruptedCommit(again, kGroupFolder);
        const bool cutAgain = again.IsDown();
        again.Restart();
        again.PowerCut();
        const JournalRecovery recovery = FinishInterruptedCommit(again, kGroupFolder);
        ASSERT_NE(recovery.state, JournalState::Unreadable) << recovery.message;
        const Contents after = ReadGroup(again);
        ASSERT_TRUE(after == kBefore || after == kAfter) << "second cut at " << m;
        if (outcome.committed) {
          ASSERT_EQ(after, kAfter) << "second cut at " << m;
        }
        EXPECT_FALSE(again.Exists(kGroupJournal));
        if (!cutAgain) break;
      }
    }
    EXPECT_GT(boundaries, 10);
  }
}

TEST(FileGroup, AFileSavedAgainAfterAnInterruptedChangeIsNotWrittenOver) {
  // Find the moment at which the record is in place and the rank file not yet.
  for (int n = 0; n < 80; ++n) {
    FakeFileSystem fs;
    SeedGroup(fs);
    fs.CrashAfterCalls(n);
    CommitFiles(fs, kGroupFolder, kGroupChange);
    fs.Restart();
    if (ReadGroup(fs).record != kAfter.record || ReadGroup(fs).rank) continue;

    // The game played on in the new state and saved its record again.
    ASSERT_TRUE(AtomicWriteFile(fs, kGroupFolder + "/LocalFileName", "newer record"));
    const JournalRecovery recovery = FinishInterruptedCommit(fs, kGroupFolder);
    EXPECT_EQ(recovery.state, JournalState::Finished);
    EXPECT_EQ(recovery.replaced, (std::vector<std::string>{"rank.json", "stale.json"}));
    EXPECT_EQ(ReadGroup(fs), (Contents{"newer record", kAfter.rank, std::nullopt}));
    return;
  }
  FAIL() << "no boundary left the record new and the rank file old";
}

TEST(FileGroup, DamagedJournalIsKeptAsideAndChangesNothing) {
  const std::string journals[] = {
      "garbage",
      "spoolhaven commit 1\nfile rank.json\nold absent\nnew 10\n{\"rank\":2}\n",  // no end line: cut short
      "spoolhaven commit 1\nfile rank.json\nold absent\nnew 99\n{\"rank\":2}\nend 1\n",
      "spoolhaven commit 1\nfile ../escape\nold absent\nnew 1\nx\nend 1\n",
      "spoolhaven commit 1\nfile rank.json\nold absent\nnew 1\nx\nend 2\n",
  };
  for (const std::string& journal : journals) {
    SCOPED_TRACE(journal);
    FakeFileSystem fs;
    SeedGroup(fs);
    fs.SetFile(kGroupJournal, journal);
    const JournalRecovery recovery = FinishInterruptedCommit(fs, kGroupFolder);
    EXPECT_EQ(recovery.state, JournalState::Damaged);
    EXPECT_EQ(ReadGroup(fs), kBefore);
    EXPECT_FALSE(fs.Exists(kGroupJournal));
    EXPECT_FALSE(fs.Exists(kGroupFolder + "/escape"));
    EXPECT_FALSE(fs.Exists("/escape"));
    EXPECT_THAT(recovery.message, HasSubstr("kept a copy at " + kGroupJournal + ".corrupt-"));
  }
}

TEST(FileGroup, UnreadableFilesRefuseTheChangeOrLeaveTheJournalForLater) {
  {
    SCOPED_TRACE("a file of the change cannot be read: refused, nothing written");
    FakeFileSystem fs;
    SeedGroup(fs);
    fs.FailAll(Op::Read, EIO, "LocalFileName");
    const CommitOutcome outcome = CommitFiles(fs, kGroupFolder, kGroupChange);
    EXPECT_FALSE(outcome.committed);
    EXPECT_THAT(outcome.message, HasSubstr("LocalFileName"));
    fs.ClearFailures();
    EXPECT_EQ(ReadGroup(fs), kBefore);
    EXPECT_FALSE(fs.Exists(kGroupJournal));
  }
  {
    SCOPED_TRACE("the journal cannot be read at launch: kept, and a new change is refused");
    FakeFileSystem fs;
    SeedGroup(fs);
    fs.CrashAfterCalls(test::CallsUntilJournalIsDurable(fs, kGroupFolder, kGroupChange));
    CommitFiles(fs, kGroupFolder, kGroupChange);
    fs.Restart();
    ASSERT_TRUE(fs.Exists(kGroupJournal));
    ASSERT_EQ(ReadGroup(fs), kBefore);
    fs.FailAll(Op::Read, EIO, kCommitJournalName);
    EXPECT_EQ(FinishInterruptedCommit(fs, kGroupFolder).state, JournalState::Unreadable);
    EXPECT_FALSE(CommitFiles(fs, kGroupFolder, {{"rank.json", "{\"rank\":9}"}}).committed);
    EXPECT_TRUE(fs.Exists(kGroupJournal));
    fs.ClearFailures();
    EXPECT_EQ(FinishInterruptedCommit(fs, kGroupFolder).state, JournalState::Finished);
    EXPECT_EQ(ReadGroup(fs), kAfter);
  }
  {
    SCOPED_TRACE("a full disk while the files are replaced: made, and finished later");
    FakeFileSystem fs;
    SeedGroup(fs);
    fs.FailNth(Op::Open, 3, ENOSPC);  // the journal's temporary, the record's, then the rank file's
    const CommitOutcome outcome = CommitFiles(fs, kGroupFolder, kGroupChange);
    EXPECT_TRUE(outcome.committed);
    EXPECT_FALSE(outcome.finished);
    EXPECT_THAT(outcome.message, HasSubstr("rank.json"));
    EXPECT_TRUE(fs.Exists(kGroupJournal));
    EXPECT_EQ(FinishInterruptedCommit(fs, kGroupFolder).state, JournalState::Finished);
    EXPECT_EQ(ReadGroup(fs), kAfter);
  }
}

TEST(FileGroup, RefusesNamesOutsideTheFolderAndTwiceTheSameFile) {
  const std::vector<std::vector<FileReplacement>> refused{{{"../LocalFileName", "x"}},
                                                          {{"sub/file", "x"}},
                                                          {{"", "x"}},
                                                          {{"..", "x"}},
                                                          {{kCommitJournalName, "x"}},
                                                          {{"a.json", "1"}, {"a.json", "2"}}};
  for (const auto& change : refused) {
    FakeFileSystem fs;
    SeedGroup(fs);
    const CommitOutcome outcome = CommitFiles(fs, kGroupFolder, change);
    EXPECT_FALSE(outcome.committed) << change.front().name;
    EXPECT_THAT(outcome.message, HasSubstr("not a file name"));
    EXPECT_EQ(ReadGroup(fs), kBefore);
    EXPECT_EQ(fs.Files().size(), 2u);
  }
}

}  // namespace
}  // namespace sh
