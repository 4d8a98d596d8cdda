/*
 * Counts play events in memory and keeps the totals in a JSON file. Awake loads the file, Start
 * subscribes to level-ups, and the Record methods change the totals and mark them dirty. Writing
 * is left to Flush, which runs from Update on a timer, at pause and at quit, and does nothing
 * while nothing is dirty or the file is read-only. Recent sales are held apart from the totals, on
 * a clock of this session's play time, and are not saved.
 */
#include "shell/StatisticsManager.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "core/LevelManager.h"
#include "platform/engine/DebugLog.h"
#include "platform/engine/Scene.h"
#include "platform/services/Clock.h"
#include "platform/storage/FileSystem.h"
#include "platform/storage/StateFile.h"

namespace sh {

StatisticsManager* StatisticsManager::Instance = nullptr;

namespace {

// Counts stay exact in the double a JSON reader may turn them into.
constexpr int64_t kMaxCount = int64_t{1} << 53;

// A missing key is fine and leaves `out` at its default; false means the key is there but holds
// something other than a finite number of zero or more.
bool ReadAmount(const nlohmann::json& root, const char* key, double& out) {
  if (!root.contains(key)) return true;
  const nlohmann::json& value = root[key];
  if (!value.is_number() || !std::isfinite(value.get<double>()) || value.get<double>() < 0) return false;
  out = value.get<double>();
  return true;
}

bool ReadCount(const nlohmann::json& value, int64_t& out) {
  if (!value.is_number_integer()) return false;
  // The JSON library stores signed and unsigned integers separately. A huge unsigned value could
  // turn negative if read as int64_t, so it is compared as uint64_t first.
  if (value.is_number_unsigned() ? value.get<uint64_t>() > static_cast<uint64_t>(kMaxCount)
                                 : value.get<int64_t>() < 0 || value.get<int64_t>() > kMaxCount)
    return false;
  out = value.get<int64_t>();
  return true;
}

bool ReadCount(const nlohmann::json& root, const char* key, int64_t& out) {
  return !root.contains(key) || ReadCount(root[key], out);
}

// The cap of 2^53 lies far below the int64_t limit, so adding one to a capped count cannot
// overflow before min is applied.
int64_t Plus(int64_t count, int64_t more) { return std::min(count + more, kMaxCount); }

}  // namespace

nlohmann::json StatisticsManager::ToJson(const Totals& t) {
  nlohmann::json printed = nlohmann::json::object();
  for (const auto& [kind, count] : t.printed) printed[kind] = count;
  nlohmann::json root = {{"secondsPlayed", t.secondsPlayed},
                         {"moneyEarned", t.moneyEarned},
                         {"sales", t.sales},
                         {"biggestSale", t.biggestSale},
                         {"merges", t.merges},
                         {"levelUps", t.levelUps},
                         {"printed", printed}};
  // Without a clock there is no first launch to tell; an empty text would read back as damage.
  if (!t.firstLaunch.empty()) root["firstLaunch"] = t.firstLaunch;
  return root;
}

StatisticsManager::Totals StatisticsManager::FromJson(const nlohmann::json& root, int& damaged) {
  Totals t;
  damaged = 0;
  // A root that is no object counts as a single damaged field and yields fresh totals.
  if (!root.is_object()) {
    damaged = 1;
    return t;
  }
  const auto count = [&](bool ok) { damaged += ok ? 0 : 1; };
  count(ReadAmount(root, "secondsPlayed", t.secondsPlayed));
  count(ReadAmount(root, "moneyEarned", t.moneyEarned));
  count(ReadAmount(root, "biggestSale", t.biggestSale));
  count(ReadCount(root, "sales", t.sales));
  count(ReadCount(root, "merges", t.merges));
  count(ReadCount(root, "levelUps", t.levelUps));
  if (root.contains("firstLaunch")) {
    const nlohmann::json& first = root["firstLaunch"];
    // The type test must come first, because get<std::string>() throws on a value of another type.
    const bool ok = first.is_string() && ParseIsoDateTime(first.get<std::string>()).has_value();
    if (ok) t.firstLaunch = first.get<std::string>();
    count(ok);
  }
  if (root.contains("printed")) {
    const nlohmann::json& printed = root["printed"];
    count(printed.is_object());
    if (printed.is_object())
      for (const auto& [kind, value] : printed.items()) {
        int64_t n = 0;
        // Entries are judged one by one: a bad count, a name over 64 bytes or a kind beyond the
        // limit is dropped and counted as damage, while the others stay.
        const bool ok = t.printed.size() < kMaxKinds && kind.size() <= 64 && ReadCount(value, n);
        if (ok) t.printed[kind] = n;
        count(ok);
      }
  }
  return t;
}

void StatisticsManager::Awake() {
  Instance = this;
  const Services& services = GetScene().GetServices();
  path = services.dataFolder + "/" + kFileName;
  Load();
  // Runs after Load so that a stored date wins; only an empty one is filled in.
  if (totals.firstLaunch.empty() && services.clock) {
    totals.firstLaunch = FormatIsoDateTime(services.clock->Now().WholeSeconds());
    Changed();
  }
}

void StatisticsManager::Load() {
  IFileSystem* fs = GetScene().GetServices().fileSystem;
  if (!fs) return;
  const StateFileRead read = ReadStateFile(*fs, path, kMaxFileBytes);
  if (read.outcome == StateFileRead::Outcome::Missing) return;
  if (read.outcome == StateFileRead::Outcome::Unreadable) {
    // The file may be whole and only unreadable now; counts from zero written over it would
    // lose everything, so this launch keeps its counts in memory only.
    readOnly = true;
    DebugLog::Log("Statistics: " + path + " could not be read now (" + read.message +
                  "); it is left as it is and nothing is written to it");
    return;
  }
  int damaged = 0;
  totals = FromJson(read.root, damaged);
  if (damaged == 0) return;
  // The old file is set aside before the totals are marked dirty, because the next Flush writes
  // the repaired totals to the same path.
  KeepDamagedStateAside(*fs, path, damaged, "Statistics");
  Changed();
}

void StatisticsManager::Start() {
  if (LevelManager::Instance) LevelManager::Instance->OnLevelUp.AddListener([this] { RecordLevelUp(); });
}

void StatisticsManager::Update() {
  if (paused) return;
  const double dt = GetScene().DeltaTime();
  totals.secondsPlayed += dt;
  sessionPlayed += dt;
  // Sales are appended in order of play time, so the expired ones are all at the front. At 75 s of
  // play, those made at 15 s or earlier go.
  while (!recentSales.empty() && recentSales.front().first <= sessionPlayed - kIncomeWindowSeconds)
    recentSales.pop_front();
  // Play time alone changes the file too, but only every few seconds is worth a write.
  sinceWrite += dt;
  if (sinceWrite >= kWriteEverySeconds) {
    dirty = true;
    Flush();
  }
}

void StatisticsManager::OnApplicationPause(bool nowPaused) {
  paused = nowPaused;
  // On phones a paused app may be ended without a quit call, so this can be the last chance to
  // write.
  if (nowPaused) Flush();
}

void StatisticsManager::OnApplicationQuit() { Flush(); }

void StatisticsManager::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void StatisticsManager::Flush() {
  if (!dirty || readOnly) return;
  IFileSystem* fs = GetScene().GetServices().fileSystem;
  if (!fs) return;
  // Reset before the outcome is known, so after a failed write Update waits another full interval
  // instead of trying again on every frame.
  sinceWrite = 0;
  const FsResult written = AtomicWriteFile(*fs, path, ToJson(totals).dump());
  if (written) {
    dirty = false;
    writeFailureLogged = false;
  } else if (!writeFailureLogged) {
    // Kept in memory and tried again at the next write.
    DebugLog::Log("Statistics: " + written.message);
    writeFailureLogged = true;
  }
}

void StatisticsManager::RecordPrinted(const std::string& kind) {
  // Once the map is full, known kinds go on counting and new ones are ignored.
  if (totals.printed.size() >= kMaxKinds && !totals.printed.count(kind)) return;
  int64_t& count = totals.printed[kind];
  count = Plus(count, 1);
  Changed();
}

// Leaves moneyEarned alone; that total grows through RecordEarned.
void StatisticsManager::RecordSale(double amount) {
  if (!std::isfinite(amount) || amount < 0) return;
  totals.sales = Plus(totals.sales, 1);
  totals.biggestSale = std::max(totals.biggestSale, amount);
  recentSales.emplace_back(sessionPlayed, amount);
  Changed();
}

void StatisticsManager::RecordEarned(double amount) {
  if (!std::isfinite(amount) || amount <= 0) return;
  const double sum = totals.moneyEarned + amount;
  // A sum that overflows to infinity is discarded. The JSON library would write it as null, which
  // ReadAmount rejects as damage at the next load.
  totals.moneyEarned = std::isfinite(sum) ? sum : totals.moneyEarned;
  Changed();
}

void StatisticsManager::RecordMerge() {
  totals.merges = Plus(totals.merges, 1);
  Changed();
}

void StatisticsManager::RecordLevelUp() {
  totals.levelUps = Plus(totals.levelUps, 1);
  Changed();
}

double StatisticsManager::IncomePerSecond() const {
  double sum = 0;
  for (const auto& [at, amount] : recentSales)
    if (at > sessionPlayed - kIncomeWindowSeconds) sum += amount;
  // A fresh launch has less than a minute to measure over.
  const double span = std::clamp(sessionPlayed, 1.0, kIncomeWindowSeconds);
  return sum / span;
}

}  // namespace sh
