/*
 * Runs PreferenceStore on a fake file system that can lose power or fail a chosen call, and checks
 * what is left in memory, in the file and beside it. A typical test seeds kPath, loads a store and
 * reads its values; where durability matters, a second store on the same device does the reading,
 * so the answer comes from the file and not from the first one's memory. The debug log is shared
 * between tests, so it is cleared before its lines are counted.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/engine/DebugLog.h"
#include "platform/storage/FakeFileSystem.h"
#include "platform/storage/PreferenceStore.h"

namespace sh {
namespace {

using Op = FakeFileSystem::Op;
using testing::HasSubstr;

const std::string kPath = "/data/prefs.json";

class PreferenceStoreTest : public testing::Test {
 protected:
  void SetUp() override {
    fs.CreateDirectories("/data");
    DebugLog::Clear();
  }
  // Files beside the preferences other than the file itself.
  std::vector<std::string> KeptAside() const {
    // Whatever is not kPath is listed, so a temporary file left behind by a write counts too, and
    // an empty result rules out both.
    std::vector<std::string> aside;
    for (const auto& path : fs.Files())
      if (path != kPath) aside.push_back(path);
    return aside;
  }
  int LogLinesWith(const std::string& text) const {
    int count = 0;
    // Adds one for a line that holds the text, however often it does; older lines than the last
    // 100 are not seen.
    for (const auto& line : DebugLog::Last(100)) count += line.find(text) != std::string::npos;
    return count;
  }

  FakeFileSystem fs;
};

TEST_F(PreferenceStoreTest, ValuesSurviveAReloadAndAPowerCut) {
  PreferenceStore store(fs, kPath);
  store.Load();
  EXPECT_TRUE(store.All().empty());
  store.SetInt("PlayGameCount", 3);
  store.SetString("LastTimeOnline", "12/23/2026 12:00:00");
  // A name holds one value whatever its type: the text replaces 3, then -7 replaces the text, so
  // two entries are counted after the reload and not three.
  store.SetString("PlayGameCount", "now a text");
  store.SetInt("PlayGameCount", -7);
  // Nothing is called between the last set and the cut, so SetInt has to make its value durable
  // before it returns.
  fs.PowerCut();

  PreferenceStore again(fs, kPath);
  again.Load();

  EXPECT_EQ(again.GetInt("PlayGameCount"), -7);
  EXPECT_EQ(again.GetString("LastTimeOnline"), "12/23/2026 12:00:00");
  // A value of the other type is not converted: it reads as absent and gives the caller's
  // fallback.
  EXPECT_EQ(again.GetInt("LastTimeOnline", 42), 42);
  EXPECT_EQ(again.GetString("PlayGameCount", "fallback"), "fallback");
  EXPECT_FALSE(again.HasKey("GoldenPrinterTimer"));
  EXPECT_EQ(again.All().size(), 2u);
  EXPECT_TRUE(KeptAside().empty());
}

TEST_F(PreferenceStoreTest, ADamagedFileIsKeptAsideAndTheStoreStartsEmpty) {
  // The explicit length of 3 keeps the binary case from ending at its leading zero byte.
  const std::pair<const char*, std::string> damaged[] = {
      {"truncated", R"({"ints":{"PlayGameCount":)"},
      {"not an object", "[1,2,3]"},
      {"empty", ""},
      {"binary", std::string("\x00\xff\x13", 3)},
      {"deeply nested", std::string(100000, '[') + std::string(100000, ']')},
      {"too large", std::string(PreferenceStore::kMaxFileBytes + 1, ' ')},
  };
  for (const auto& [name, content] : damaged) {
    SCOPED_TRACE(name);
    // Each case needs its own device, or the copy kept aside by the case before would be counted
    // as well.
    fs = FakeFileSystem();
    fs.SetFile(kPath, content);
    DebugLog::Clear();
    PreferenceStore store(fs, kPath);

    store.Load();

    EXPECT_TRUE(store.All().empty());
    ASSERT_EQ(KeptAside().size(), 1u);
    EXPECT_EQ(fs.Content(KeptAside()[0]), content);
    EXPECT_EQ(LogLinesWith("Preferences file " + kPath), 1);
    store.SetInt("PlayGameCount", 1);
    EXPECT_EQ(fs.Content(KeptAside()[0]), content);
  }
}

// Finding: one byte that is not UTF-8, or one number beyond a double, anywhere in the file
// wiped every reward mark. Now it costs its own entry at most.
TEST_F(PreferenceStoreTest, ABadByteOrAHugeNumberCostsItsEntryNotTheFile) {
  const std::string file = "{\"ints\":{\"PlayGameCount\":3,\"Huge\":1e400},\"strings\":{\"PlayDateOld\":"
                           "\"2026-12-23T12:00:00+00:00\",\"Name\":\"caf\xe9\",\"k\xff\":\"v\"}}";
  fs.SetFile(kPath, file);
  PreferenceStore store(fs, kPath);
  store.Load();
  EXPECT_EQ(store.GetInt("PlayGameCount"), 3);
  EXPECT_EQ(store.GetString("PlayDateOld"), "2026-12-23T12:00:00+00:00");
  // The bad byte becomes U+FFFD, three bytes in UTF-8, and the rest of the text stays.
  EXPECT_EQ(store.GetString("Name"), "caf\xef\xbf\xbd");
  EXPECT_FALSE(store.HasKey("Huge"));
  ASSERT_EQ(KeptAside().size(), 1u);
  // The load succeeds, yet the original bytes are kept aside, since the next save replaces the
  // file with the repaired values.
  EXPECT_EQ(fs.Content(KeptAside()[0]), file);
}

TEST_F(PreferenceStoreTest, WrongOrOversizedEntriesAreSkippedAndTheRestKept) {
  const std::string longText(PreferenceStore::kMaxTextBytes + 1, 'x');
  const std::string longKey(PreferenceStore::kMaxKeyBytes + 1, 'k');
  const nlohmann::json file = {
      {"ints",
       {{"count", 5},
        {"negative", -3},
        {"text", "5"},
        {"fraction", 1.5},
        {"huge", 1e30},
        {"beyondInt", 2147483648LL},
        {"list", {1, 2}},
        {longKey, 1}}},
      {"strings",
       {{"LastTimeOnline", "12/23/2026 12:00:00"}, {"number", 5}, {"null", nullptr}, {"long", longText}}},
      {"extra", 1},
  };
  fs.SetFile(kPath, file.dump());
  PreferenceStore store(fs, kPath);

  store.Load();

  EXPECT_EQ(store.All(), (std::map<std::string, PreferenceStore::Value>{
                             {"count", 5}, {"negative", -3}, {"LastTimeOnline", "12/23/2026 12:00:00"}}));
  EXPECT_EQ(KeptAside().size(), 1u);
  // Six from ints (text, fraction, huge, beyondInt, list, the long key), three from strings
  // (number, null, long) and the section extra make 10. beyondInt is one above the largest 32-bit
  // int.
  EXPECT_EQ(LogLinesWith("had 10 unusable entries"), 1);
}

TEST_F(PreferenceStoreTest, AFileWithTooManyKeysLoadsOnlyUpToTheLimit) {
  nlohmann::json ints = nlohmann::json::object();
  for (size_t i = 0; i < PreferenceStore::kMaxKeys + 50; ++i) ints["key" + std::to_string(i)] = 1;
  fs.SetFile(kPath, nlohmann::json{{"ints", ints}}.dump());
  PreferenceStore store(fs, kPath);

  store.Load();

  EXPECT_EQ(store.All().size(), PreferenceStore::kMaxKeys);
}

TEST_F(PreferenceStoreTest, AFailedWriteKeepsTheValueLogsOnceAndIsRetriedAtTheNextSet) {
  PreferenceStore store(fs, kPath);
  store.Load();
  fs.FailAll(Op::Write, ENOSPC);

  store.SetInt("PlayGameCount", 1);
  store.SetString("PlayDateOld", "12/23/2026 12:00:00");

  EXPECT_EQ(store.GetInt("PlayGameCount"), 1);
  EXPECT_FALSE(store.LastWrite().ok);
  EXPECT_EQ(fs.Content(kPath), std::nullopt);
  // Two sets failed but the second added no line. The successful write further down is what lets
  // the next failure be logged again, which makes 2.
  EXPECT_EQ(LogLinesWith("Preferences could not be saved: "), 1);
  EXPECT_THAT(DebugLog::Last(1)[0], HasSubstr("No space left on device"));

  fs.ClearFailures();
  // Setting another key writes the whole store, so the two values that failed earlier reach the
  // file with it.
  store.SetInt("GoldenPrinterStarted", 0);
  EXPECT_TRUE(store.LastWrite().ok);
  PreferenceStore reloaded(fs, kPath);
  reloaded.Load();
  EXPECT_EQ(reloaded.All(), store.All());

  fs.FailNth(Op::Rename, 1, EIO);
  store.SetInt("PlayGameCount", 2);
  EXPECT_EQ(LogLinesWith("Preferences could not be saved: "), 2);
}

// A mark that cannot be made durable is not made at all: in memory the store goes back to
// what it held, and on the device too when the failed write had already replaced the file
// (only its folder sync failed).
TEST_F(PreferenceStoreTest, ADurableSetThatFailsLeavesNothingSetInMemoryOrOnTheDevice) {
  struct Case {
    Op failing;
    bool fileWasReplaced;
  };
  for (const Case& c : {Case{Op::Open, false}, Case{Op::Write, false}, Case{Op::Sync, false},
                        Case{Op::Rename, false}, Case{Op::SyncDir, true}}) {
    SCOPED_TRACE(FakeFileSystem::OpName(c.failing));
    FakeFileSystem device;
    device.CreateDirectories("/data");
    PreferenceStore store(device, kPath);
    store.SetInt("PlayGameCount", 2);
    const std::string before = *device.Content(kPath);
    // Armed after the first SetInt, so the count of 1 starts here and falls on the durable set. It
    // fails once only, which leaves the put-back after a failed SyncDir and the last SetDurably
    // free to succeed.
    device.FailNth(c.failing, 1, EIO);

    EXPECT_FALSE(
        store.SetDurably({{"PlayGameCount", 3}, {"PlayDateOld", std::string("2026-12-23T10:00:00+00:00")}}));

    EXPECT_EQ(store.GetInt("PlayGameCount"), 2);
    EXPECT_FALSE(store.HasKey("PlayDateOld"));
    EXPECT_EQ(device.Content(kPath), before);
    device.PowerCut();
    EXPECT_EQ(device.Content(kPath), before) << (c.fileWasReplaced ? "put back" : "never replaced");
    EXPECT_TRUE(store.SetDurably({{"PlayGameCount", 3}}));
    EXPECT_EQ(store.GetInt("PlayGameCount"), 3);
  }
}

// A file that cannot be read (an I/O error that outlasts the tries) may hold every mark:
// the store starts empty, but writes nothing over it and reports every set as failed.
TEST_F(PreferenceStoreTest, AFileThatCannotBeReadIsNeverWrittenOver) {
  fs.SetFile(kPath, R"({"ints":{"PlayGameCount":4},"strings":{}})");
  fs.FailAll(Op::Read, EIO);
  PreferenceStore store(fs, kPath);
  store.Load();
  EXPECT_TRUE(store.Unreadable());
  EXPECT_FALSE(store.HasKey("PlayGameCount"));
  EXPECT_FALSE(store.SetInt("PlayGameCount", 1));
  EXPECT_FALSE(store.SetDurably({{"PlayGameCount", 1}}));
  // Content is not subject to the injected read failure, so the bytes can be compared while
  // loading still fails.
  EXPECT_EQ(fs.Content(kPath), R"({"ints":{"PlayGameCount":4},"strings":{}})");
  EXPECT_TRUE(KeptAside().empty());

  fs.ClearFailures();
  // The same store recovers by a second Load: the flag goes and 4 comes back from the untouched
  // file.
  store.Load();
  EXPECT_FALSE(store.Unreadable());
  EXPECT_EQ(store.GetInt("PlayGameCount"), 4);
}

}  // namespace
}  // namespace sh
