// A long run of a full workshop: twenty printers selling, upgrades bought through the upgrade
// screen at intervals, every sale saved to a real data folder. Memory must stay flat: once the
// workshop is warm the scene's objects and components and the process's resident memory stay
// in the band they settled in.
//
// The suite runs a few minutes of game time; SPOOLHAVEN_SOAK_HOURS=H runs H hours instead
// (scripts/test runs 720, thirty game days, when SPOOLHAVEN_SOAK=1; see docs/reliability.md).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "support/GameHarness.h"
#include "support/LaunchedGame.h"

namespace sh {
namespace {

constexpr const char* kFullWorkshop =
    R"({"musicVolume":1.0,"vibration":true,"upgradesLevels":["Printing Speed:10","Filament Type:2",)"
    R"("Filament Length:6","Profit:5","Number Of Printers:20","Speed Of Sale:5"],"currentLevel":3,)"
    R"("currentCoins":1.0e12,"currentGems":0,"currentMergeObjects":[],"currentMergeLevel":2})";

using test::kSanitized;

double SoakGameSeconds() {
  const char* hours = std::getenv("SPOOLHAVEN_SOAK_HOURS");
  const double h = hours ? std::atof(hours) : 0;
  return h > 0 ? h * 3600 : 180;
}

long ResidentKilobytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

struct Sample {
  double gameSeconds;
  size_t objects;
  size_t components;
  long residentKb;
};

// What a player does now and then: open the upgrade screen, try to buy one upgrade of each
// tab, close it. Taps that find a window in the way do nothing, as for a player.
int BuySomeUpgrades(GameSession& session) {
  std::string ignored;
  int taps = 0;
  const std::string panel = "Canvas/Windows/Upgrades/Panel/";
  taps += session.Tap("Canvas/BottomBar/UpgradesButton", ignored);
  for (int tab = 0; tab < 2; ++tab) {
    taps += session.Tap(panel + "Tabs/Tab" + std::to_string(tab), ignored);
    for (int row = 0; row < 3; ++row)
      taps += session.Tap(
          panel + "Content" + std::to_string(tab) + "/Rows/Row" + std::to_string(row) + "/Buy", ignored);
  }
  taps += session.Tap(panel + "Close", ignored);
  // Windows that came up meanwhile (a level-up, a reward) are closed as a player would.
  for (const char* window : {"LevelUp", "DailyReward", "OfflineEarnings", "GoldenPrinter"})
    session.Tap(std::string("Canvas/Windows/") + window + "/Panel/Close", ignored);
  return taps;
}

size_t MaxOf(const std::vector<Sample>& samples, size_t from, size_t to, size_t Sample::*field) {
  size_t most = 0;
  for (size_t i = from; i < to; ++i) most = std::max(most, samples[i].*field);
  return most;
}

TEST(Soak, AFullWorkshopRunsForHoursWithFlatMemory) {
  test::GameHarness harness;
  harness.WriteFile("LocalFileName", kFullWorkshop);
  GameSession& session = harness.Launch();
  ASSERT_EQ(GameManager::Instance->SpawnedPrinters.size(), 20u);

  const double total = SoakGameSeconds();
  const double step = std::max(10.0, total / 200);
  std::vector<Sample> samples;
  int taps = 0;
  const auto started = std::chrono::steady_clock::now();
  for (double t = 0; t < total; t += step) {
    harness.Run(step);
    taps += BuySomeUpgrades(session);
    const Scene& scene = harness.GetScene();
    samples.push_back({scene.Time(), scene.ObjectCount(), scene.ComponentCount(), ResidentKilobytes()});
  }
  const double wallSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  ASSERT_GE(samples.size(), 8u);

  // The first quarter warms up (every printer busy, the crate filling); then the counts and the
  // memory move within a band that the second half must not leave.
  const size_t warm = samples.size() / 4;
  const size_t middle = warm + (samples.size() - warm) / 2;
  const size_t objectsBand = MaxOf(samples, warm, middle, &Sample::objects);
  const size_t componentsBand = MaxOf(samples, warm, middle, &Sample::components);
  EXPECT_LE(MaxOf(samples, middle, samples.size(), &Sample::objects), objectsBand + objectsBand / 20);
  EXPECT_LE(MaxOf(samples, middle, samples.size(), &Sample::components),
            componentsBand + componentsBand / 20);
  long residentBand = 0, residentLate = 0;
  for (size_t i = warm; i < middle; ++i) residentBand = std::max(residentBand, samples[i].residentKb);
  for (size_t i = middle; i < samples.size(); ++i)
    residentLate = std::max(residentLate, samples[i].residentKb);
  // The allocator's noise is a few hundred kilobytes; a leak of one object per sale would be
  // megabytes by now. Under AddressSanitizer the resident memory grows with its quarantine of
  // freed blocks whatever the game does; there the leak check at exit stands in.
  if (!kSanitized) {
    EXPECT_LE(residentLate, residentBand + 2048);
  }
  EXPECT_GT(taps, 0);

  const Sample& last = samples.back();
  std::printf(
      "soak: %.0f game s in %.1f s (%.1f game s per second); objects %zu..%zu, components %zu, "
      "resident %ld kB (band %ld kB), taps %d, saves %d\n",
      last.gameSeconds, wallSeconds, last.gameSeconds / wallSeconds, samples[warm].objects, last.objects,
      last.components, last.residentKb, residentBand, taps,
      harness.State()["saves"].is_number() ? harness.State()["saves"].get<int>() : -1);
  RecordProperty("gameSeconds", static_cast<int>(last.gameSeconds));
  RecordProperty("residentKb", static_cast<int>(last.residentKb));
}

}  // namespace
}  // namespace sh
