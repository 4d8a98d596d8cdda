/*
 * Finds a slot's tile by searching its direct children, passing over one that is already being
 * destroyed.
 */
#include "merge/ObjectMergerSlotUI.h"

#include "merge/ObjectMergerUI.h"
#include "platform/engine/SceneObject.h"

namespace sh {

ObjectMergerUI* ObjectMergerSlotUI::GetTile() const {
  for (const SceneObject* child : Owner().Children())
    if (auto* tile = child->GetComponent<ObjectMergerUI>(); tile && !child->IsDestroyed()) return tile;
  return nullptr;
}

}  // namespace sh
