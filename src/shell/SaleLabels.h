#pragma once
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace sh {

class SceneObject;
class Text;

// The floating "+$45" that rises from a crate at each sale and fades. Sales in the same
// moment share one label, which shows their sum. Lives on a canvas layer that fills the
// screen; presentation only, the money itself is already paid when a label appears.
class SaleLabels : public Component {
 public:
  static constexpr float kSeconds = 1.2f;
  static constexpr float kRise = 170.0f;      // canvas units over the label's life
  static constexpr double kSameMoment = 0.1;  // seconds of game time
  static constexpr size_t kMostLabels = 8;    // a flood of sales reuses the oldest

  Color color{1.0f};
  float fontSize = 64.0f;

  // A sale of `amount` at the world point `at`; nothing shows while that point is off screen.
  void OnSale(double amount, Vec3 at);
  // The texts on screen, oldest first.
  std::vector<std::string> Shown() const;
  void Update() override;

 private:
  struct Label {
    SceneObject* object;
    Text* text;
    Text* shadow;  // the same text in dark, a little offset, so it reads on any background
    double amount;
    double bornAt;  // game time
    float age;
    Vec2 start;  // canvas point
  };
  void Remove(size_t index);
  std::vector<Label> labels_;
};

}  // namespace sh
