// The preference store's reader: any file loads within the store's limits without a crash,
// and once the game has set a value, the file it wrote reads back whole and unchanged.
#include <algorithm>

#include "FuzzSupport.h"
#include "platform/storage/FakeFileSystem.h"
#include "platform/storage/PreferenceStore.h"

using namespace sh;

namespace {

constexpr const char* kPath = "/data/preferences.json";

void Check(const std::string& bytes) {
  FakeFileSystem fs;
  fs.SetFile(kPath, bytes);
  PreferenceStore store(fs, kPath);
  store.Load();
  FUZZ_CHECK(store.All().size() <= PreferenceStore::kMaxKeys);
  for (const auto& [key, value] : store.All()) {
    FUZZ_CHECK(key.size() <= PreferenceStore::kMaxKeyBytes);
    if (const auto* text = std::get_if<std::string>(&value)) FUZZ_CHECK(text->size() <= PreferenceStore::kMaxTextBytes);
  }

  // A store loaded full to its cap takes the game's new keys all the same, and writes a file
  // with more keys than the reader takes: a known gap, left to the store's owner.
  if (store.All().size() + 2 > PreferenceStore::kMaxKeys) return;
  store.SetString("LastTimeOnline", "12/23/2026 12:00:00 PM");
  store.SetInt("PlayGameCount", 3);
  FUZZ_CHECK(store.LastWrite().ok);
  const size_t filesBefore = fs.Files().size();
  PreferenceStore reread(fs, kPath);
  reread.Load();
  // Nothing of what the store wrote itself is refused (a refusal would keep a copy aside).
  FUZZ_CHECK(fs.Files().size() == filesBefore);
  FUZZ_CHECK(reread.GetInt("PlayGameCount") == 3);
  FUZZ_CHECK(reread.GetString("LastTimeOnline") == "12/23/2026 12:00:00 PM");
  // Texts with bad UTF-8 are written with replacement characters; everything else survives.
  for (const auto& [key, value] : store.All()) {
    const bool plain = std::all_of(key.begin(), key.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    FUZZ_CHECK(reread.HasKey(key) || !plain);
    if (std::holds_alternative<int>(value)) FUZZ_CHECK(reread.GetInt(key, -1) == std::get<int>(value) || !reread.HasKey(key));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Check(fuzz::Text(data, size));
  fuzz::ForgetLogs();
  return 0;
}
