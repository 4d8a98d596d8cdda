#pragma once
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace sh {

class Image;
class SceneObject;
class Text;

// The moment a merge raises the merge level: a banner over everything names the new object
// and the jump of the income per second ("$5.76/s → $25.92/s, ×4.5"), and once the workshop is
// in view again (the board closed) every printer on screen greets the new object with a burst
// of sparks and its picture rising from the bed, and the income line under the money counter pops. Each
// printer makes the new object from its next print on, as merging always did; none of this changes what
// anything earns.
class MergeLevelUpUI : public Component {
 public:
  static constexpr float kBannerSeconds = 4.0f;
  static constexpr float kBurstSeconds = 1.2f;

  SceneObject* banner = nullptr;  // hidden until a rise; touches pass through it
  Image* icon = nullptr;
  Text* title = nullptr;   // "New object: Vase"
  Text* detail = nullptr;  // "Income $5.76/s → $25.92/s (×4.5)"
  // Where the printers' bursts go (a layer over the workshop, under the windows).
  SceneObject* burstLayer = nullptr;
  // Popped with the printers' bursts; may be null.
  SceneObject* incomeLine = nullptr;

  void Start() override;
  void Update() override;

  void OnMergeLevelRaised();
  void HideBanner();
  bool BannerShown() const;
  // True from a rise until the printers have had their bursts.
  bool BurstsPending() const { return burstsPending_; }
  // Bursts played at printers since the game started.
  int BurstsPlayed() const { return burstsPlayed_; }

 private:
  void BurstAtPrinters();
  float bannerLeft_ = 0.0f;
  bool burstsPending_ = false;
  int burstsPlayed_ = 0;
  // A printer's burst with the new object's picture rising out of it.
  struct Spent {
    SceneObject* object;
    Image* picture;
    float left;
  };
  std::vector<Spent> spent_;
};

}  // namespace sh
