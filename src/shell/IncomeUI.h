#pragma once
#include <string>

#include "platform/engine/Component.h"

namespace sh {

class Text;

// The workshop's income per second under the money counter ("$12.40/s"), from the income model
// at the booster's current factor, so a burst of taps shows what it brings. The figure follows
// purchases, merges and the fading boost by itself: it is read again a few times a second.
class IncomeUI : public Component {
 public:
  static constexpr float kRefreshSeconds = 0.25f;

  Text* incomeText = nullptr;

  void Start() override { Refresh(); }
  void Update() override;
  void Refresh();
  // "$12.40/s" for an income per second.
  static std::string IncomeText(double perSecond);
  double Shown() const { return shown_; }

 private:
  float sinceRefresh_ = 0.0f;
  double shown_ = 0.0;
};

}  // namespace sh
