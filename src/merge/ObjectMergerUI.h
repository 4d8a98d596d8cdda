#pragma once
#include "platform/engine/Component.h"
#include "platform/ui/PointerEvents.h"

namespace sh {

class Image;
class ObjectMergerSlotUI;
class SceneObject;
class Text;

// One tile of the merge board: the picture of its level in a slot, dragged by the finger.
// Dropped on a tile of the same level the two become one of the next level; dropped on an
// empty slot it moves there; anywhere else it returns to its slot.
class ObjectMergerUI : public Component,
                       public IBeginDragHandler,
                       public IDragHandler,
                       public IDropHandler,
                       public IEndDragHandler {
 public:
  // The slot the tile lay in when its drag began, as an object and as a slot.
  SceneObject* currentParent = nullptr;
  ObjectMergerSlotUI* currentSlot = nullptr;
  int currentLevel = 1;
  // Set by the template: the image that shows the picture and receives touches, and the
  // small badge with the level's number.
  Image* image = nullptr;
  Text* levelText = nullptr;

  void Start() override;

  void OnBeginDrag(PointerEventData& data) override;
  void OnDrag(PointerEventData& data) override;
  // On the tile under the finger: the dragged tile merges into this one.
  void OnDrop(PointerEventData& data) override;
  void OnEndDrag(PointerEventData& data) override;

  void MoveToCurrentSlot();
  // For binding in the board's data; no game rule calls it.
  void SetScale();
  // The picture and the badge of currentLevel.
  void ShowLevel();

 private:
  void SetTouchable(bool touchable);
  void Settle(SceneObject& slot);
};

}  // namespace sh
