/*
 * Saves and loads records through SaveFacility on a fake file system, checking the exact bytes
 * written as well as the record read back. The facility reports through callbacks; the fixture's
 * Save and Load turn these into return values and check that each callback ran exactly once before
 * the call returned. Tests that loop over cases replace the content of the shared file system,
 * while the facility stays the same.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/storage/FakeFileSystem.h"
#include "platform/storage/SaveFacility.h"

namespace sh {
namespace {

using nlohmann::ordered_json;
using Op = FakeFileSystem::Op;
using testing::HasSubstr;

const std::string kPath = "/data/LocalFileName";

// The record in the order the game declares its fields, which is not alphabetical.
ordered_json Record(double coins = 1234.5) {
  ordered_json record;
  // The float is widened to a double when stored, so it is written as 0.800000011920929 and not as
  // 0.8.
  record["musicVolume"] = 0.8f;
  record["vibration"] = true;
  record["upgradesLevels"] = {"Printing Speed:3", "Profit:1"};
  record["currentLevel"] = 7;
  record["currentCoins"] = coins;
  record["currentGems"] = 12;
  record["currentMergeObjects"] = {1, 1, 2};
  record["currentMergeLevel"] = 2;
  return record;
}

struct Loaded {
  std::optional<ordered_json> record;
  SaveResult result = SaveResult::Success;
  std::string message;
  int calls = 0;
};

class SaveFacilityTest : public testing::Test {
 protected:
  void SetUp() override { fs.CreateDirectories("/data"); }

  std::pair<SaveResult, std::string> Save(const ordered_json& record, bool scramble = false) {
    // Starts as a result no successful save gives, so a callback that never ran cannot pass for a
    // success.
    std::pair<SaveResult, std::string> outcome{SaveResult::EmptyData, "not called"};
    int calls = 0;
    facility.Save(
        record, kPath,
        [&](SaveResult r, const std::string& m) {
          outcome = {r, m}, ++calls;
        },
        scramble);
    EXPECT_EQ(calls, 1);
    return outcome;
  }
  Loaded Load(bool scramble = false) {
    Loaded loaded;
    facility.Load(
        kPath,
        [&](std::optional<ordered_json> record, SaveResult result, const std::string& message) {
          // The old count is read before the assignment replaces the struct, so a second callback
          // gives 2 instead of starting over at 1.
          loaded = {std::move(record), result, message, loaded.calls + 1};
        },
        scramble);
    EXPECT_EQ(loaded.calls, 1);
    return loaded;
  }
  std::vector<std::string> KeptAside() const {
    std::vector<std::string> aside;
    for (const auto& path : fs.Files())
      if (path.find(".corrupt-") != std::string::npos) aside.push_back(path);
    return aside;
  }

  // Must stay declared before the facility, which is built from it: members are constructed in the
  // order they are declared.
  FakeFileSystem fs;
  SaveFacility facility{fs};
};

TEST_F(SaveFacilityTest, ARecordComesBackWithItsKeyOrderFromCompactAsciiJson) {
  ordered_json record = Record();
  record["upgradesLevels"].push_back("Café \u2615 \"quoted\"\n");

  EXPECT_EQ(Save(record), std::make_pair(SaveResult::Success, std::string()));
  const std::string bytes = *fs.Content(kPath);
  const Loaded loaded = Load();

  // The cast matters where char is signed: a byte above 127 would then be negative and pass the
  // comparison.
  for (const char c : bytes) EXPECT_LT(static_cast<unsigned char>(c), 128u) << bytes;
  EXPECT_THAT(bytes, HasSubstr(R"("Caf\u00e9 \u2615 \"quoted\"\n")"));
  EXPECT_EQ(
      bytes.rfind(
          R"({"musicVolume":0.800000011920929,"vibration":true,"upgradesLevels":["Printing Speed:3",)", 0),
      0u)
      << bytes;
  // The newline inside the text is escaped, so a raw one could only come from indented output.
  EXPECT_EQ(bytes.find('\n'), std::string::npos);
  ASSERT_EQ(loaded.result, SaveResult::Success);
  EXPECT_EQ(loaded.message, "");
  // Comparing the dumps pins the order of the keys along with their values.
  EXPECT_EQ(loaded.record->dump(), record.dump());
  EXPECT_EQ(*loaded.record, record);
}

TEST_F(SaveFacilityTest, DoublesSurviveBitForBit) {
  // Values that a shortened or integer-based number format would damage: subnormals such as
  // 5e-324, the extremes of the range, negative zero, whole numbers beyond 64 bits such as 2 to
  // the 70th, and the next double after 1.
  const double awkward[] = {0.1 + 0.2,
                            1.0 / 3.0,
                            5e-324,
                            DBL_MIN,
                            DBL_MAX,
                            -0.0,
                            1e21,
                            123456789.123456789,
                            std::nextafter(1.0, 2.0),
                            9007199254740993.0,
                            -2.2250738585072009e-308,
                            std::ldexp(1.0, 70)};
  for (const double coins : awkward) {
    SCOPED_TRACE(coins);
    ASSERT_EQ(Save(Record(coins)).first, SaveResult::Success);
    const Loaded loaded = Load();
    ASSERT_TRUE(loaded.record);
    const double back = loaded.record->at("currentCoins").get<double>();
    // Compares bits because -0.0 equals 0.0 as a number, which would hide a lost sign.
    EXPECT_EQ(std::bit_cast<uint64_t>(back), std::bit_cast<uint64_t>(coins)) << fs.Content(kPath).value();
  }
}

TEST_F(SaveFacilityTest, ARecordJsonCannotCarryIsRefusedAndTheOldFileStays) {
  ASSERT_EQ(Save(Record()).first, SaveResult::Success);
  const std::string before = *fs.Content(kPath);
  ordered_json nested = Record();
  // The infinity is the second element of the array, hence the path /extra/deep/1 in the message:
  // the search must go into nested values and count from zero.
  nested["extra"] = {{"deep", {1.0, -std::numeric_limits<double>::infinity()}}};

  const auto nan = Save(Record(std::nan("")));
  const auto infinity = Save(nested);
  const auto notObject = Save(ordered_json::array({1, 2}));
  // A default-constructed record is null, which is reported as EmptyData, unlike the array above,
  // which is an Error.
  const auto null = Save(ordered_json());

  EXPECT_EQ(nan.first, SaveResult::Error);
  EXPECT_THAT(nan.second, HasSubstr("/currentCoins"));
  EXPECT_THAT(infinity.second, HasSubstr("/extra/deep/1"));
  EXPECT_EQ(notObject.first, SaveResult::Error);
  EXPECT_EQ(null.first, SaveResult::EmptyData);
  EXPECT_EQ(fs.Content(kPath), before);
}

TEST_F(SaveFacilityTest, AFailedWriteIsAnErrorThatNamesTheCauseAndKeepsTheOldFile) {
  ASSERT_EQ(Save(Record(1)).first, SaveResult::Success);
  const std::string before = *fs.Content(kPath);
  // The first save has already synced, so this hits the sync of the second one, before the old
  // file may be replaced.
  fs.FailNth(Op::Sync, 1, EIO);

  const auto [result, message] = Save(Record(2));

  EXPECT_EQ(result, SaveResult::Error);
  EXPECT_THAT(message, HasSubstr("Input/output error"));
  EXPECT_EQ(fs.Content(kPath), before);
}

TEST_F(SaveFacilityTest, NoFileIsAnErrorNamingThePath) {
  const Loaded loaded = Load();
  EXPECT_EQ(loaded.record, std::nullopt);
  EXPECT_EQ(loaded.result, SaveResult::Error);
  EXPECT_EQ(loaded.message, "No file at " + kPath);
  // Looking for a missing file must not create one or leave a kept copy.
  EXPECT_TRUE(fs.Files().empty());
}

TEST_F(SaveFacilityTest, AnUnreadableFileIsAnErrorAndIsKeptAside) {
  // The last two are well-formed objects, refused for their depth and their size: the wrapping
  // adds 8 bytes to a text that already fills the limit. Trailing junk shows that a complete
  // record followed by one extra brace is refused as a whole.
  const std::pair<const char*, std::string> damaged[] = {
      {"truncated", Record().dump().substr(0, 40)},
      {"an array", "[1,2,3]"},
      {"a text", "\"LocalFileName\""},
      {"trailing junk", Record().dump() + "}"},
      {"deeply nested", "{\"a\":" + std::string(200000, '[') + std::string(200000, ']') + "}"},
      {"too large", "{\"a\":\"" + std::string(SaveFacility::kMaxFileBytes, 'x') + "\"}"},
  };
  for (const auto& [name, content] : damaged) {
    SCOPED_TRACE(name);
    fs = FakeFileSystem();
    fs.SetFile(kPath, content);

    const Loaded loaded = Load();

    EXPECT_EQ(loaded.record, std::nullopt);
    EXPECT_EQ(loaded.result, SaveResult::Error);
    EXPECT_FALSE(loaded.message.empty());
    ASSERT_EQ(KeptAside().size(), 1u);
    EXPECT_EQ(fs.Content(KeptAside()[0]), content);
  }
}

// A read that fails says nothing about the record: it is tried again, and a file that still
// cannot be read is left exactly as it is, reported as unreadable, never kept aside.
TEST_F(SaveFacilityTest, AFileThatFailsToReadIsTriedAgainThenLeftAloneAndReportedUnreadable) {
  struct Case {
    int failedReads;  // -1: every one
    int error;
    bool loads;
  };
  // The cases sit on both sides of the limit: kReadAttempts - 1 failures leave one try that
  // succeeds, while kReadAttempts failures use up every try.
  for (const Case& c : {Case{1, EIO, true}, Case{kReadAttempts - 1, EMFILE, true},
                        Case{kReadAttempts, EIO, false}, Case{-1, EACCES, false}, Case{-1, ENOMEM, false}}) {
    SCOPED_TRACE(std::to_string(c.failedReads) + " x " + std::strerror(c.error));
    fs = FakeFileSystem();
    const std::string content = Record().dump();
    fs.SetFile(kPath, content);
    if (c.failedReads < 0) {
      fs.FailAll(Op::Read, c.error);
    } else {
      // Failures are set one by one on reads 1 to failedReads, so the read after them works again.
      for (int i = 1; i <= c.failedReads; ++i) fs.FailNth(Op::Read, i, c.error);
    }

    const Loaded loaded = Load();

    EXPECT_EQ(loaded.record.has_value(), c.loads);
    EXPECT_EQ(loaded.result, c.loads ? SaveResult::Success : SaveResult::Error);
    EXPECT_EQ(facility.LastLoadUnreadable(), !c.loads);
    if (!c.loads) {
      EXPECT_THAT(loaded.message, HasSubstr(std::strerror(c.error)));
    }
    // The path must be the only file: neither a kept copy nor a temporary file may appear.
    EXPECT_EQ(fs.Files(), std::vector<std::string>{kPath});
    EXPECT_EQ(fs.Content(kPath), content);
  }
}

TEST_F(SaveFacilityTest, AParseErrorCarriesTheParsersText) {
  fs.SetFile(kPath, "{\"currentLevel\":");
  EXPECT_THAT(Load().message, HasSubstr("parse error"));
}

TEST_F(SaveFacilityTest, AnEmptyFileIsEmptyData) {
  // Zero bytes count as no data rather than as damage, so the result differs from that of a
  // truncated record.
  fs.SetFile(kPath, "");
  const Loaded loaded = Load();
  EXPECT_EQ(loaded.result, SaveResult::EmptyData);
  EXPECT_EQ(loaded.record, std::nullopt);
}

TEST_F(SaveFacilityTest, AScrambledSaveReadsBackOnlyWhenUnscrambled) {
  const std::string plain = Record().dump();
  ASSERT_EQ(Save(Record(), true).first, SaveResult::Success);
  const std::string scrambled = *fs.Content(kPath);

  EXPECT_EQ(scrambled.size(), plain.size());
  EXPECT_NE(scrambled, plain);
  EXPECT_EQ(Load(true).record, Record());
  // Without the flag the scrambled bytes are parsed as they are, which must give an error and not
  // a wrong record.
  EXPECT_EQ(Load(false).result, SaveResult::Error);
}

TEST(SaveScramble, ChangesEveryByteAndIsUndoneForAnyLength) {
  // Covers the empty string, a single byte, both sides of 256, where a byte-sized counter would
  // wrap, and a length of many such rounds.
  for (const size_t length : {0, 1, 2, 254, 255, 256, 257, 4000}) {
    SCOPED_TRACE(length);
    std::string bytes(length, '\0');
    // 131 is odd, so any 256 positions in a row hold each byte value once: position 1 gives 131,
    // position 2 gives 262 - 256 = 6.
    for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>(i * 131 % 256);

    const std::string scrambled = SaveFacility::Scramble(bytes);

    for (size_t i = 0; i < length; ++i) EXPECT_NE(scrambled[i], bytes[i]) << i;
    EXPECT_EQ(SaveFacility::Unscramble(scrambled), bytes);
  }
}

TEST_F(SaveFacilityTest, DeleteRemovesTheFileForGood) {
  ASSERT_EQ(Save(Record()).first, SaveResult::Success);

  facility.Delete(kPath);
  // Deleting a file that is already gone must do no harm.
  facility.Delete(kPath);
  // A removal that was not made durable would bring the file back here.
  fs.PowerCut();

  EXPECT_TRUE(fs.Files().empty());
  EXPECT_EQ(Load().message, "No file at " + kPath);
}

TEST(SaveResultName, NamesEveryResult) {
  EXPECT_STREQ(SaveResultName(SaveResult::Success), "Success");
  EXPECT_STREQ(SaveResultName(SaveResult::Error), "Error");
  EXPECT_STREQ(SaveResultName(SaveResult::EmptyData), "EmptyData");
}

}  // namespace
}  // namespace sh
