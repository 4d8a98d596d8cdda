#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/ListenerEvent.h"

namespace sh {

class Button;

// A pop-up window. Sits on the window's root object, which stays active so this component
// keeps running while hidden; the window's content is its root's direct children, which
// Open and Close switch on and off. A window starts hidden when its children start inactive.
class WindowObject : public Component {
 public:
  ListenerEvent OnWindowOpenEvent;   // after the children were shown
  ListenerEvent OnWindowCloseEvent;  // after the children were hidden
  Button* CloseButton = nullptr;     // required
  Button* OpenButton = nullptr;      // optional: a button elsewhere that requests this window

  void Start() override;
  void OnDestroy() override;

  // Asks the window manager to show this window, now or after the windows waiting before it.
  void OnWindowOpen();
  // Asks the window manager to close the shown window, whichever that is.
  void OnWindowClose();

  // Called by the window manager only.
  void Open();
  void Close();
};

}  // namespace sh
