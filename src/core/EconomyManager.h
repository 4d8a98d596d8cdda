#pragma once
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/ListenerEvent.h"

namespace sh {

// The two currencies and the only place they change. Every change fires its event; every
// real gain plays the coin sound and saves at once.
//
// The money balance stays a finite number, because the save file cannot carry NaN or an
// infinity and a refused save would lose every later gain: a non-finite amount is ignored,
// and a sum beyond the range of a double stops at the largest double. Gems stop at the
// ends of their 32-bit range instead of wrapping.
class EconomyManager : public Component {
 public:
  static EconomyManager* Instance;

  ListenerEvent OnMoneyUpdates;
  ListenerEvent OnGemsUpdates;
  // The starting balances come from the scene; loading adds the saved ones on top.
  double currentMoney = 0;
  int currentGems = 0;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  double GetCurrentMoney() const { return currentMoney; }
  int GetCurrentGems() const { return currentGems; }
  std::string GetCurrentMoneyText() const;
  std::string GetCurrentGemsText() const;
  bool HasMoney(double moneyToCheck) const { return moneyToCheck <= currentMoney; }
  bool HasGems(int gemsToCheck) const { return currentGems >= gemsToCheck; }
  void RemoveMoney(double moneyToRemove);
  void RemoveGems(int gemsToRemove);
  // fromSave: restores a stored value or refreshes the displays (no sound, no save).
  void AddMoney(double moneyToAdd, bool fromSave);
  void AddGems(int gemsToAdd, bool fromSave);
  // One "Cup" per whole minute of the stretch, valued at the current profit factor.
  double GetMoneyMadeInHours(float hours) const;
  double GetMoneyMadeInTwoHours() const;

 private:
  void AfterGain(bool fromSave);
  double CupIncome() const;
};

}  // namespace sh
