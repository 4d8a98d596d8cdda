#pragma once
#include <string>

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

  // A tap on a counter answers with what the short form leaves out: the exact balance and,
  // for money, what the workshop earns a second.
  void OnMoneyTap() const;
  void OnGemsTap() const;
  static std::string MoneyAnswer(double money, double incomePerSecond);
  static std::string GemsAnswer(int gems);
  // Money and gems to the unit, grouped by thousands: "1,234,567.89", "2,147,483,647".
  // Amounts too long for a line keep 7 digits and a power of ten ("1.797693e308").
  static std::string ExactAmount(double amount, int decimals);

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
