#pragma once
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/ListenerEvent.h"
#include "platform/engine/Math.h"
#include "platform/ui/Picture.h"
#include "platform/ui/PointerEvents.h"

namespace sh {

enum class FillMethod { Horizontal, Vertical };

// A picture (or a plain rounded rectangle without one) filling its rect.
class Image : public Component {
 public:
  PicturePtr picture;
  Color color{1.0f};
  // Fraction shown, 0..1, from the left (horizontal) or the bottom (vertical).
  float fillAmount = 1.0f;
  FillMethod fillMethod = FillMethod::Horizontal;
  // Touches hit this image only while true.
  bool raycastTarget = true;
  // Rounded corners, in canvas units.
  float cornerRadius = 0.0f;
  // Keeps the picture's aspect inside the rect.
  bool preserveAspect = false;
};

enum class TextAlign { Left, Center, Right };

class Text : public Component {
 public:
  std::string text;
  float fontSize = 48.0f;  // canvas units
  Color color{1.0f};
  TextAlign align = TextAlign::Center;
  bool bold = false;
  bool raycastTarget = false;
};

// A tappable control; its look is the Image on the same object.
class Button : public Component,
               public IPointerClickHandler,
               public IPointerDownHandler,
               public IPointerUpHandler {
 public:
  ListenerEvent onClick;
  // A button that is not interactable ignores taps and shows greyed out.
  bool interactable = true;

  // How far a pressed button shrinks, so the finger sees it go down.
  static constexpr float kPressedScale = 0.94f;

  bool IsPressed() const { return pressed_; }
  // The tint the renderer multiplies into the image: pressed darker, disabled grey.
  Color StateTint() const;

  void OnPointerClick(PointerEventData& data) override;
  void OnPointerDown(PointerEventData& data) override;
  void OnPointerUp(PointerEventData& data) override;

 private:
  bool pressed_ = false;
  Vec3 restScale_{1.0f};
  Vec3 pressedScale_{1.0f};
};

}  // namespace sh
