#pragma once
#include "platform/engine/Component.h"

namespace sh {

class Text;

// Keeps the money and gem counters in step with the economy. Never polls: the counters
// follow the economy's events, rolling to each new balance in about kRollSeconds of frames
// (the first balance, and a refresh of an unchanged one, show at once), and end on exactly
// the economy's own text.
class UIManager : public Component {
 public:
  static constexpr float kRollSeconds = 0.3f;

  Text* moneyText = nullptr;
  Text* gemsText = nullptr;

  void Start() override;
  void Update() override;
  void UpdateMoneyText();
  void UpdateGemsText();
  bool IsRolling() const { return money_.Rolling() || gems_.Rolling(); }

 private:
  // One counter's way from the balance it showed to the new one.
  struct Roll {
    double from = 0, to = 0, shown = 0;
    float elapsed = 0;
    bool started = false;  // shown anything yet
    bool Rolling() const { return started && elapsed < kRollSeconds; }
    // Heads for `target`; the first call, and one for the balance already headed for, jump there.
    void Toward(double target);
    // Advances by `dt`; returns the value to show now.
    double Advance(float dt);
  };
  void ShowMoney();
  void ShowGems();
  Roll money_;
  Roll gems_;
};

}  // namespace sh
