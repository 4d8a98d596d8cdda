#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Curve.h"
#include "platform/engine/ListenerEvent.h"

namespace sh {

// The player level: a bar that fills over LevelFillTime(level) seconds, then waits for the
// player to take the level-up, which pays IncomeRate(new level) x 200.
class LevelManager : public Component {
 public:
  static LevelManager* Instance;

  // The bar's value while the level-up waits for the player.
  static constexpr float kWaiting = -1.0f;
  static constexpr float kPayoutFactor = 200.0f;
  // The level saturates here instead of overflowing.
  static constexpr int kMaxLevel = 1'000'000;

  // Fired when the player takes the level-up.
  ListenerEvent OnLevelUp;
  // Fired once when the bar becomes full.
  ListenerEvent OnPreLevelUp;
  Curve LevelFillTime;
  int CurrentLevel = 1;
  float currentFillAmount = 0.0f;

  void Awake() override;
  void Start() override;
  void FixedUpdate() override;
  void OnDestroy() override;

  int GetCurrentLevel() const { return CurrentLevel; }
  // The load: the saved level, the bar empty.
  void SetCurrentLevel(int value);
  double GetMoneyOnLevelUp() const;
  // Seconds of play until the bar is full; 0 while the level-up waits for the player.
  float GetSecondsToLevelUp() const;
  void IncreaseCurrentLevel();

 private:
  // Seconds the bar takes to fill at the current level.
  float FillTime() const;
};

}  // namespace sh
