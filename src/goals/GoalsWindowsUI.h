#pragma once
// The screens of the milestones and the gem shop: the milestones window (a page of rows, each
// with its progress bar and its claim button, the claimable ones first), the shop window (one
// row per item, a price button, a confirmation before any gem is spent) and the badge of the
// button that opens the milestones. They show what GoalsManager knows and ask it to act.
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/ui/Picture.h"

namespace sh {

class Button;
class Image;
class SceneObject;
class Text;
struct MilestoneDefinition;
struct ShopItemDefinition;

// The picture a milestone or a shop item shows: the object it asks for or gives, the upgrade
// it raises, or the icon of what it counts.
PicturePtr MilestoneIcon(const MilestoneDefinition& milestone);
PicturePtr ShopItemIcon(const ShopItemDefinition& item);

class MilestonesWindowUI : public Component {
 public:
  struct Row {
    SceneObject* object = nullptr;
    Image* icon = nullptr;
    Text* title = nullptr;
    Text* task = nullptr;
    Image* barFill = nullptr;
    Text* progress = nullptr;
    Button* claim = nullptr;
    Image* claimFace = nullptr;
    Text* reward = nullptr;      // "+5" beside a gem on the button
    Text* claimLabel = nullptr;  // "Claim", "Claimed"
    std::string id;              // the milestone shown, empty for an unused row
  };
  std::vector<Row> rows;  // one page
  Text* summary = nullptr;
  Text* status = nullptr;
  SceneObject* pager = nullptr;
  Button* previous = nullptr;
  Button* next = nullptr;
  Text* pageText = nullptr;
  Color claimableFace{1.0f};
  Color waitingFace{0.6f};
  Color barColor{1.0f};
  Color doneBarColor{1.0f};
  int page = 0;

  void Start() override;
  void Refresh();
  void ShowPage(int shown);
  int PageCount() const;
  void OnClaimTap(size_t row);
  // A tap the grey claim button ignored: the row's status says what is still missing.
  void OnRefused(size_t row);
};

class GemShopWindowUI : public Component {
 public:
  static constexpr float kRefreshSeconds = 0.5f;

  struct Row {
    SceneObject* object = nullptr;
    Image* icon = nullptr;
    Text* title = nullptr;
    Text* gives = nullptr;
    Button* buy = nullptr;
    Image* buyFace = nullptr;
    Text* price = nullptr;
    std::string id;
  };
  std::vector<Row> rows;
  Text* balance = nullptr;  // "You have 37 gems"
  Text* status = nullptr;
  // The question before a purchase, over the rows.
  SceneObject* confirm = nullptr;
  Text* confirmTitle = nullptr;
  Text* confirmGives = nullptr;
  Button* confirmBuy = nullptr;
  Button* confirmCancel = nullptr;
  Color buyableFace{1.0f};
  Color unavailableFace{0.6f};

  void Start() override;
  void Update() override;
  void Refresh();
  // A tap on an item's price: the question, or why it cannot be bought.
  void Ask(size_t row);
  void Confirm();
  void Cancel();
  // The item waiting for the answer; empty while no question is asked.
  const std::string& Pending() const { return pending_; }

 private:
  std::string pending_;
  float sinceRefresh_ = 0.0f;
};

// The number of milestones ready to claim, on the button that opens their window.
class MilestonesBadgeUI : public Component {
 public:
  SceneObject* badge = nullptr;
  Text* count = nullptr;
  void Start() override;
  void Refresh();
};

}  // namespace sh
