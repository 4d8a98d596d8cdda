#pragma once
#include <array>

#include "platform/engine/Component.h"
#include "platform/ui/Picture.h"

namespace sh {

class Button;
class Image;
class Text;

// The settings window's controls: it shows what SettingsManager holds and hands every tap to
// it; nothing is kept here.
class SettingsWindowUI : public Component {
 public:
  struct Stepper {
    Button* down = nullptr;
    Button* up = nullptr;
    Text* value = nullptr;
  };
  struct Switch {
    Button* button = nullptr;
    Image* face = nullptr;
    Text* label = nullptr;
  };

  Stepper music;
  Stepper sound;
  Switch vibration;
  Switch batterySaver;
  std::array<Switch, 3> reminders;  // in SettingsManager::ReminderKinds() order
  Switch notation;
  Stepper textSize;
  Switch reducedMotion;
  Color OnFace{1.0f};
  Color OffFace{0.5f};

  void Start() override;
  void Refresh();
};

}  // namespace sh
