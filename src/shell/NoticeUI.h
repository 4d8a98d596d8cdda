#pragma once
#include <string>

#include "platform/engine/Component.h"

namespace sh {

class Text;

// A banner over everything else that tells the player, in a line or two, when the device
// kept the game from doing what it should: a saved game that could not be read, a reward
// that could not be recorded and so was not paid. It shows the newest notice only.
class NoticeUI : public Component {
 public:
  static NoticeUI* Instance;

  // How long a passing notice stays, in game seconds.
  static constexpr double kPassingSeconds = 6.0;

  Text* messageText = nullptr;

  void Awake() override;
  void OnDestroy() override;
  void Update() override;

  // Shows `message` until another notice replaces it; `lasting` keeps it up for good,
  // otherwise it goes after kPassingSeconds. A lasting notice is not replaced by a passing one.
  void Show(const std::string& message, bool lasting = false);
  // The notice shown now; empty when none is.
  const std::string& Current() const { return current_; }

  // Show on the live banner, when there is one (a scene built without it shows nothing).
  static void Tell(const std::string& message, bool lasting = false);

 private:
  std::string current_;
  bool lasting_ = false;
  double hideAt_ = 0.0;
};

}  // namespace sh
