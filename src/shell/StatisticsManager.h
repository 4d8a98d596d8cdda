#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <utility>

#include "platform/engine/Component.h"

namespace sh {

// What the player has done in all their games on this device: money earned, objects
// printed by kind, sales, merges, level-ups, the biggest sale, the time played and the day
// of the first launch. Kept in a file of its own in the data folder (never in the saved
// record), written atomically at most every few seconds of play, at pause and at quit. A
// damaged file is kept aside; its readable fields are kept, the rest start again from zero.
// A file that cannot be read at launch (an I/O error) is left alone for the whole run.
class StatisticsManager : public Component {
 public:
  static StatisticsManager* Instance;

  static constexpr const char* kFileName = "statistics.json";
  // The income is what the sales of the last minute of play brought, per second.
  static constexpr double kIncomeWindowSeconds = 60.0;
  static constexpr double kWriteEverySeconds = 10.0;
  static constexpr size_t kMaxFileBytes = 64u << 10;
  static constexpr size_t kMaxKinds = 256;

  struct Totals {
    double moneyEarned = 0;  // every money gain that was not a restore
    double biggestSale = 0;
    int64_t sales = 0;
    int64_t merges = 0;
    int64_t levelUps = 0;
    double secondsPlayed = 0;  // in the foreground
    std::string firstLaunch;   // ISO date-time by the game's clock
    std::map<std::string, int64_t> printed;
    bool operator==(const Totals&) const = default;
  };

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;
  void OnDestroy() override;

  void RecordPrinted(const std::string& kind);
  void RecordSale(double amount);
  void RecordEarned(double amount);
  void RecordMerge();
  void RecordLevelUp();

  const Totals& GetTotals() const { return totals; }
  double IncomePerSecond() const;
  // Writes the file now if anything changed since the last write.
  void Flush();
  const std::string& Path() const { return path; }

  // The file's form, and back; FromJson keeps every readable field and counts the others.
  static nlohmann::json ToJson(const Totals& totals);
  static Totals FromJson(const nlohmann::json& root, int& damagedFields);

 private:
  void Load();
  void Changed() { dirty = true; }

  Totals totals;
  std::string path;
  bool dirty = false;
  bool paused = false;
  bool writeFailureLogged = false;
  bool readOnly = false;  // the file could not be read at launch: it is never overwritten
  double sinceWrite = 0;
  double sessionPlayed = 0;
  std::deque<std::pair<double, double>> recentSales;  // (session play time, amount)
};

}  // namespace sh
