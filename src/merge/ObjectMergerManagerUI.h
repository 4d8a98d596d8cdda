#pragma once
#include <cstddef>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Scene.h"

namespace sh {

class Button;
class ObjectMergerSlotUI;
class Text;

// The merge board, on the root of its window: one tile per owned merge object, laid out in
// inventory order into the slots each time the window opens.
//
// The board grows by whole rows of slots when the inventory outgrows it (golden-printer
// prizes arrive whatever the free room), and shows its rows a page at a time, turned with
// the two page buttons; every owned object is on some page.
class ObjectMergerManagerUI : public Component {
 public:
  static ObjectMergerManagerUI* Instance;

  ObjectTemplate MergeObjectUIPrefab;
  // In layout order; inventory entry i lies in slot i.
  std::vector<ObjectMergerSlotUI*> Slots;

  // How the board grows and pages; set by the scene build.
  ObjectTemplate SlotPrefab;
  SceneObject* SlotHolder = nullptr;
  int Columns = 4;
  int RowsPerPage = 5;
  // From one slot's centre to the next, right and down.
  Vec2 SlotPitch{224.0f};
  Button* PreviousPageButton = nullptr;
  Button* NextPageButton = nullptr;
  // The page buttons and the page number, shown only when there is more than one page.
  SceneObject* PageControls = nullptr;
  Text* PageText = nullptr;
  // A line under the board: how to merge, or where objects come from while none is owned;
  // hidden while the page buttons show.
  Text* HintText = nullptr;
  int currentPage = 0;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // Rebuilds the tiles from the inventory; listens to the window's opening.
  void OnWindowOpen();
  // Frees the slots beyond the first page with their tiles; listens to the window's closing.
  void OnWindowClose();
  // Removes every tile from the board at once (they are freed at the end of the frame).
  void ClearObjectsFromUI();
  // The load: the level pictures from the catalogue, then one inventory entry per saved level
  // and a tile for each of those on the first page.
  void GenerateObjects(const std::vector<int>& objs);

  // Adds whole rows of slots until there are at least `count`.
  void EnsureSlots(size_t count);
  // Shows the slots of one page (clamped to the pages there are).
  void ShowPage(int page);
  int GetPageCount() const { return pageCount_; }
  int SlotsPerPage() const { return Columns * RowsPerPage; }

 private:
  void CreateTile(size_t slot, int level);
  size_t FirstPageSize() const;
  void PlaceSlot(SceneObject& slot, size_t index) const;
  void CountPages(size_t objects);
  void ShowPageControls();

  int pageCount_ = 1;
};

}  // namespace sh
