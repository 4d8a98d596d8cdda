#include "merge/ObjectMergerUI.h"

#include <string>

#include "merge/ObjectMergerManager.h"
#include "merge/ObjectMergerSlotUI.h"
#include "platform/engine/Scene.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Widgets.h"
#include "shell/Burst.h"
#include "shell/ScalePop.h"
#include "shell/StatisticsManager.h"

namespace sh {

void ObjectMergerUI::Start() { ShowLevel(); }

void ObjectMergerUI::ShowLevel() {
  if (image && ObjectMergerManager::Instance)
    image->picture = ObjectMergerManager::Instance->GetObjectIcon(currentLevel);
  if (levelText) levelText->text = std::to_string(currentLevel);
}

void ObjectMergerUI::SetTouchable(bool touchable) {
  if (image) image->raycastTarget = touchable;
}

void ObjectMergerUI::OnBeginDrag(PointerEventData&) {
  SceneObject& tile = Owner();
  currentParent = tile.Parent();
  currentSlot = currentParent ? currentParent->GetComponent<ObjectMergerSlotUI>() : nullptr;
  // Tile, slot, slot holder, board panel: on the panel the tile is drawn above every slot.
  SceneObject* holder = currentParent ? currentParent->Parent() : nullptr;
  if (SceneObject* panel = holder ? holder->Parent() : nullptr)
    ui::SetParentKeepScreenPosition(tile, panel, GetScene().GetInput().screenSize);
  // So the finger finds what lies beneath the tile.
  SetTouchable(false);
}

void ObjectMergerUI::OnDrag(PointerEventData& data) {
  ui::SetScreenPosition(Owner(), data.position, GetScene().GetInput().screenSize);
}

void ObjectMergerUI::OnDrop(PointerEventData& data) {
  SceneObject* draggedObject = data.pointerDrag;
  ObjectMergerUI* dragged = draggedObject ? draggedObject->GetComponent<ObjectMergerUI>() : nullptr;
  ObjectMergerManager* merger = ObjectMergerManager::Instance;
  if (!dragged || dragged == this || !merger) return;
  // A tile of another level goes back to its slot at the end of its drag.
  if (dragged->currentLevel != currentLevel) return;
  const int level = currentLevel;
  if (level + 1 > merger->GetMaxLevel()) {
    dragged->MoveToCurrentSlot();
    return;
  }
  merger->RemoveObject(level);
  merger->RemoveObject(level);
  currentLevel = level + 1;
  merger->AddObject(currentLevel, false);
  Owner().transform.localPosition = Vec3(0.0f);
  if (currentLevel > merger->currentLevel) merger->IncreaseCurrentLevel();
  if (StatisticsManager::Instance) StatisticsManager::Instance->RecordMerge();
  ShowLevel();
  SetTouchable(true);
  if (auto* pop = Owner().GetComponent<ScalePop>()) pop->Play();
  if (auto* sparks = Owner().GetComponent<Burst>()) sparks->Play();
  // Hidden at once, so the merged-away tile never shows on the board again before it is
  // freed at the end of the frame.
  draggedObject->SetActive(false);
  GetScene().Destroy(*draggedObject);
}

void ObjectMergerUI::OnEndDrag(PointerEventData& data) {
  SceneObject* under = data.pointerCurrentRaycast;
  ObjectMergerSlotUI* slot = under ? under->GetComponent<ObjectMergerSlotUI>() : nullptr;
  // A slot that holds a tile is refused: the hidden one would be lost from the board until
  // it is rebuilt.
  if (slot && slot != currentSlot && !slot->GetTile()) return Settle(slot->Owner());
  MoveToCurrentSlot();
}

void ObjectMergerUI::Settle(SceneObject& slot) {
  Owner().SetParent(&slot, false);
  SetTouchable(true);
  Owner().transform.localPosition = Vec3(0.0f);
}

void ObjectMergerUI::MoveToCurrentSlot() {
  if (currentParent && GetScene().Contains(currentParent)) Owner().SetParent(currentParent, false);
  SetTouchable(true);
  Owner().transform.localPosition = Vec3(0.0f);
}

void ObjectMergerUI::SetScale() { Owner().transform.localScale = Vec3(0.5f); }

}  // namespace sh
