#include "merge/ObjectMergerManagerUI.h"

#include <algorithm>
#include <string>

#include "merge/ObjectMergerManager.h"
#include "merge/ObjectMergerSlotUI.h"
#include "merge/ObjectMergerUI.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Widgets.h"
#include "shell/WindowObject.h"

namespace sh {
namespace {

constexpr const char* kMergeHint = "Drop an object on its twin to merge them";
constexpr const char* kEmptyHint = "Win objects at the golden printer";

bool IsUnder(const SceneObject& object, const SceneObject& ancestor) {
  for (const SceneObject* o = object.Parent(); o; o = o->Parent())
    if (o == &ancestor) return true;
  return false;
}

// Off the board at once, so the slot is free for a new tile in the same frame.
void Retire(SceneObject& tile) {
  tile.SetActive(false);
  tile.SetParent(nullptr, false);
  tile.GetScene().Destroy(tile);
}

}  // namespace

ObjectMergerManagerUI* ObjectMergerManagerUI::Instance = nullptr;

void ObjectMergerManagerUI::Awake() { Instance = this; }

void ObjectMergerManagerUI::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void ObjectMergerManagerUI::Start() {
  if (auto* window = Owner().GetComponent<WindowObject>()) {
    window->OnWindowOpenEvent.AddListener([this] { OnWindowOpen(); });
    window->OnWindowCloseEvent.AddListener([this] { OnWindowClose(); });
  }
  if (PreviousPageButton) PreviousPageButton->onClick.AddListener([this] { ShowPage(currentPage - 1); });
  if (NextPageButton) NextPageButton->onClick.AddListener([this] { ShowPage(currentPage + 1); });
}

void ObjectMergerManagerUI::OnWindowOpen() {
  ClearObjectsFromUI();
  const ObjectMergerManager* merger = ObjectMergerManager::Instance;
  const std::vector<int> none;
  const std::vector<int>& objects = merger ? merger->currentObjects : none;
  EnsureSlots(objects.size());
  for (size_t i = 0; i < objects.size(); ++i) CreateTile(i, objects[i]);
  CountPages(objects.size());
  ShowPage(0);
}

// Every tile of this board goes, also one a drag left on the panel when the window was
// closed under the finger.
void ObjectMergerManagerUI::ClearObjectsFromUI() {
  for (ObjectMergerUI* tile : GetScene().FindObjectsOfType<ObjectMergerUI>())
    if (IsUnder(tile->Owner(), Owner())) Retire(tile->Owner());
}

// The load lays out the first page only, and closing the window frees every page beyond it:
// the board lays its tiles out anew at each opening, and a scene object per owned object
// made every frame of play cost more with every object won (an inventory of 20 000 made the
// game 25 times slower).
void ObjectMergerManagerUI::GenerateObjects(const std::vector<int>& objs) {
  ObjectMergerManager* merger = ObjectMergerManager::Instance;
  if (!merger) return;
  merger->GetAllObjectsFromGameManager();
  const size_t shown = std::min(objs.size(), FirstPageSize());
  EnsureSlots(shown);
  for (size_t i = 0; i < objs.size(); ++i) {
    if (i < shown) CreateTile(i, objs[i]);
    merger->AddObject(objs[i], true);
  }
  CountPages(objs.size());
  ShowPage(0);
}

void ObjectMergerManagerUI::OnWindowClose() {
  // The first page keeps its slots and tiles as they lie, so the board opens with its grid
  // in place; the slots of later pages go with their tiles.
  while (Slots.size() > FirstPageSize()) {
    Retire(Slots.back()->Owner());
    Slots.pop_back();
  }
  ShowPage(0);
}

size_t ObjectMergerManagerUI::FirstPageSize() const {
  return static_cast<size_t>(std::max(SlotsPerPage(), 0));
}

void ObjectMergerManagerUI::CreateTile(size_t slot, int level) {
  if (slot >= Slots.size() || !MergeObjectUIPrefab) return;
  SceneObject& tile = GetScene().Instantiate(MergeObjectUIPrefab, &Slots[slot]->Owner());
  tile.transform.localPosition = Vec3(0.0f);
  tile.transform.localScale = Vec3(1.0f);
  if (auto* merge = tile.GetComponent<ObjectMergerUI>()) {
    merge->currentLevel = level;
    // Also here, not only at its start: a tile must never be drawn blank for a frame.
    merge->ShowLevel();
  }
}

void ObjectMergerManagerUI::EnsureSlots(size_t count) {
  if (!SlotPrefab || !SlotHolder || Columns < 1) return;
  const size_t columns = static_cast<size_t>(Columns);
  while (Slots.size() < count) {
    for (size_t c = 0; c < columns; ++c) {
      SceneObject& made = GetScene().Instantiate(SlotPrefab, SlotHolder);
      made.SetName("Slot" + std::to_string(Slots.size()));
      PlaceSlot(made, Slots.size());
      auto* slot = made.GetComponent<ObjectMergerSlotUI>();
      if (!slot) slot = &made.AddComponent<ObjectMergerSlotUI>();
      Slots.push_back(slot);
    }
  }
}

void ObjectMergerManagerUI::PlaceSlot(SceneObject& slot, size_t index) const {
  const size_t columns = static_cast<size_t>(std::max(Columns, 1));
  const size_t rows = static_cast<size_t>(std::max(RowsPerPage, 1));
  const float column = static_cast<float>(index % columns);
  const float row = static_cast<float>((index / columns) % rows);
  if (auto* rect = slot.GetComponent<RectTransform>()) rect->anchorMin = rect->anchorMax = Vec2(0.0f);
  slot.transform.localPosition = Vec3((column + 0.5f) * SlotPitch.x, (row + 0.5f) * SlotPitch.y, 0.0f);
}

void ObjectMergerManagerUI::CountPages(size_t objects) {
  const size_t perPage = static_cast<size_t>(std::max(SlotsPerPage(), 1));
  pageCount_ = std::max(1, static_cast<int>((objects + perPage - 1) / perPage));
  if (HintText) HintText->text = objects == 0 ? kEmptyHint : kMergeHint;
}

void ObjectMergerManagerUI::ShowPage(int page) {
  currentPage = std::clamp(page, 0, pageCount_ - 1);
  const size_t perPage = static_cast<size_t>(std::max(SlotsPerPage(), 1));
  for (size_t i = 0; i < Slots.size(); ++i)
    Slots[i]->Owner().SetActive(static_cast<int>(i / perPage) == currentPage);
  ShowPageControls();
}

void ObjectMergerManagerUI::ShowPageControls() {
  // The page buttons take the hint's place in the strip under the grid.
  if (PageControls) PageControls->SetActive(pageCount_ > 1);
  if (HintText) HintText->Owner().SetActive(pageCount_ <= 1);
  if (PreviousPageButton) PreviousPageButton->interactable = currentPage > 0;
  if (NextPageButton) NextPageButton->interactable = currentPage < pageCount_ - 1;
  if (PageText) PageText->text = std::to_string(currentPage + 1) + " / " + std::to_string(pageCount_);
}

}  // namespace sh
