// The save code: it carries a game's files byte for byte, survives the line breaks a mail
// program adds, and refuses whatever was cut, changed or made by something else.
#include <gtest/gtest.h>

#include <string>

#include "persistence/GameTransfer.h"
#include "persistence/GameValues.h"
#include "persistence/SaveCode.h"

namespace sh {
namespace {

// The exact numbers matter: the import test reads back money 12345.67, 42 gems, four merge objects
// (the repeated 2 counts twice) and the second upgrade line split into its name and 3.
SaveCodeContent SampleGame() {
  GameValues values;
  values.upgradesLevels = {"Printing Speed:12", "Number Of Printers:3"};
  values.currentCoins = 12345.67;
  values.currentGems = 42;
  values.currentMergeObjects = {1, 2, 2, 3};
  SaveCodeContent content;
  content.exportedAt = "2026-12-23T12:00:00+01:00";
  content.files["LocalFileName"] = values.ToJson().dump();
  content.files["preferences.json"] = R"({"ints":{"PlayGameCount":3},"strings":{"PlayDateOld":"2026-12-23T11:00:00+01:00"}})";
  content.files["statistics.json"] = R"({"sales":7})";
  return content;
}

TEST(SaveCode, CarriesEveryByteAndReadsThroughLineBreaks) {
  SaveCodeContent content = SampleGame();
  // The length of 20 is passed because the text holds a NUL: built from the bare literal, the
  // string would stop there and be just "a".
  content.files["odd.bin"] = std::string("a\0b\nfile x 3\nend 9\n\xff", 20);  // framing look-alikes
  // A file without bytes must still come back under its name, or the comparison of the two maps
  // fails.
  content.files["empty"] = "";
  const std::string code = save_code::Encode(content);
  EXPECT_EQ(code.rfind("spoolhaven-save-1:", 0), 0u) << code;
  EXPECT_EQ(code.find_first_of(" \n\t"), std::string::npos);

  std::string wrapped = "  \n";
  // Breaks fall after every 60 characters and after the last piece, so Decode meets them in the
  // middle and at the end as well as the blanks in front.
  for (size_t at = 0; at < code.size(); at += 60) wrapped += code.substr(at, 60) + "\r\n";
  std::string error;
  const auto back = save_code::Decode(wrapped, error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->exportedAt, content.exportedAt);
  EXPECT_EQ(back->files, content.files);
}

TEST(SaveCode, EveryChangedCharacterIsRefused) {
  const std::string code = save_code::Encode(SampleGame());
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_:";
  int refused = 0;
  for (size_t at = 0; at < code.size(); ++at) {
    std::string changed = code;
    // Moves the character 1 to 7 places along the 65 of the alphabet, wrapping at the end, so it
    // becomes a different one: the leading 's' at index 44 becomes 't'.
    changed[at] = alphabet[(alphabet.find(code[at]) + 1 + at % 7) % alphabet.size()];
    if (changed[at] == code[at]) changed[at] = code[at] == 'A' ? 'B' : 'A';
    std::string error;
    EXPECT_FALSE(save_code::Decode(changed, error)) << "character " << at << " changed";
    // Counted apart from the check above: a refusal without a message would pass there but leave
    // the total below the code's length.
    refused += !error.empty();
  }
  EXPECT_EQ(refused, static_cast<int>(code.size()));
}

TEST(SaveCode, RefusesWhatIsNotAWholeCodeWithAClearMessage) {
  const std::string code = save_code::Encode(SampleGame());
  // A newer version's code, checksummed as that version would.
  SaveCodeContent big;
  big.exportedAt = "2026-12-23T12:00:00+01:00";
  big.files["LocalFileName"] = std::string(save_code::kMaxContentBytes + 1, ' ');
  // Each row expects one exact message. A code that has lost only its first character must still
  // be reported as damaged, not taken for foreign text.
  const struct {
    const char* what;
    std::string text;
    const char* message;
  } cases[] = {
      {"nothing", " \n", save_code::kNoCode},
      {"a text", "Hello, this is my save", save_code::kNotACode},
      {"a save file pasted as it is", SampleGame().files["LocalFileName"], save_code::kNotACode},
      {"the last character cut", code.substr(0, code.size() - 1), save_code::kDamaged},
      {"the first character cut", code.substr(1), save_code::kDamaged},
      {"half of it", code.substr(0, code.size() / 2), save_code::kDamaged},
      {"two codes run together", code + code, save_code::kDamaged},
      {"no checksum", code.substr(0, code.rfind(':')), save_code::kDamaged},
      {"unpacking to more than the limit", save_code::Encode(big), save_code::kTooLarge},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(save_code::Decode(c.text, error)) << c.what;
    EXPECT_EQ(error, c.message) << c.what;
  }
}

TEST(SaveCode, AnImportReadsOnlyWholeGamesOfThisVersion) {
  // Encodes the content afresh, so its checksum is right and the refusal has to come from what
  // ReadCode finds inside.
  const auto refusal = [](const SaveCodeContent& content) {
    std::string error;
    EXPECT_FALSE(transfer::ReadCode(save_code::Encode(content), error));
    return error;
  };
  SaveCodeContent damaged = SampleGame();
  // Loading a save file replaces a bad field by its new-game value; an import refuses the whole
  // game instead.
  damaged.files["LocalFileName"] = R"({"currentCoins":"lots"})";
  EXPECT_NE(refusal(damaged).find("damaged game"), std::string::npos);
  SaveCodeContent damagedPrefs = SampleGame();
  damagedPrefs.files["preferences.json"] = R"({"ints":{"PlayGameCount":"x"}})";
  EXPECT_NE(refusal(damagedPrefs).find("damaged game"), std::string::npos);
  SaveCodeContent newer = SampleGame();
  // One unknown file name is enough to refuse the game, though its other files are sound.
  newer.files["workshop-of-tomorrow.json"] = "{}";
  EXPECT_EQ(refusal(newer), save_code::kNewer);
  SaveCodeContent noRecord = SampleGame();
  noRecord.files.erase("LocalFileName");
  EXPECT_EQ(refusal(noRecord), save_code::kNotACode);

  std::string error;
  const auto read = transfer::ReadCode(save_code::Encode(SampleGame()), error);
  ASSERT_TRUE(read) << error;
  const GameSummary summary = transfer::Summarize(*read);
  EXPECT_EQ(summary.money, 12345.67);
  EXPECT_EQ(summary.gems, 42);
  EXPECT_EQ(summary.mergeObjects, 4u);
  ASSERT_EQ(summary.upgrades.size(), 2u);
  EXPECT_EQ(summary.upgrades[1], (std::pair<std::string, int>{"Number Of Printers", 3}));
}

}  // namespace
}  // namespace sh
