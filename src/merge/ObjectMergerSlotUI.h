#pragma once
#include "platform/engine/Component.h"

namespace sh {

class ObjectMergerUI;

// Marks a scene object as a slot of the merge board. A tile lies in a slot as its child,
// centred.
class ObjectMergerSlotUI : public Component {
 public:
  // The tile lying here, if any (one being destroyed does not count).
  ObjectMergerUI* GetTile() const;
};

}  // namespace sh
