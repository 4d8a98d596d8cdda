#pragma once
// The workshop window (the blueprints, what a rebuild gives now and what the next blueprint
// needs, what is kept and what is lost, the perks), the window that asks once more before the
// workshop closes, and the moment the new one opens. Sits on the workshop window's root and
// shows what WorkshopManager holds.
#include <array>
#include <string>
#include <string_view>

#include "platform/engine/Component.h"

namespace sh {

class Burst;
class Button;
class Image;
class ScalePop;
class SceneObject;
class Text;
class WindowObject;

class WorkshopWindowUI : public Component {
 public:
  static constexpr size_t kPerkRows = 4;
  // How long the opening's count of blueprints takes to climb.
  static constexpr double kCountSeconds = 1.6;

  struct PerkRow {
    std::string id;
    SceneObject* row = nullptr;
    Text* name = nullptr;
    Text* says = nullptr;
    Text* effect = nullptr;
    Button* buy = nullptr;
    Text* price = nullptr;
  };

  WindowObject* Window = nullptr;
  WindowObject* ConfirmWindow = nullptr;
  WindowObject* OpeningWindow = nullptr;
  // The bar button, shown once the workshop is worth its first blueprint (or was rebuilt),
  // with a badge counting what a rebuild would draw up now.
  SceneObject* barButton = nullptr;
  SceneObject* badge = nullptr;
  Text* badgeCount = nullptr;

  Text* title = nullptr;
  Text* blueprints = nullptr;
  Text* bonus = nullptr;
  Text* worth = nullptr;
  Text* gain = nullptr;
  Text* next = nullptr;
  Text* kept = nullptr;
  Text* lost = nullptr;
  Button* rebuild = nullptr;
  Text* rebuildLabel = nullptr;
  Text* message = nullptr;
  std::array<PerkRow, kPerkRows> perks{};

  Text* confirmLines = nullptr;
  Button* confirm = nullptr;
  Button* keep = nullptr;

  Text* openingTitle = nullptr;
  Text* openingCount = nullptr;
  Text* openingLines = nullptr;
  Button* openingClose = nullptr;
  Burst* openingSparks = nullptr;
  ScalePop* openingPop = nullptr;

  void Start() override;
  void Update() override;

  void Refresh();
  // The moment a new workshop opens: its window, the count of blueprints climbing, sparks.
  void ShowOpening();
  // What a rebuild-button tap that cannot close the workshop says, and a perk's buy-button tap
  // that cannot buy it.
  void OnRefusedRebuild();
  void OnRefusedPerk(size_t index);
  // As the opening's window shows: the count climbs, sparks fly, the level-up sound plays.
  void PlayOpening();

  // What a perk does at `level` ("25% of the income for up to 8 h away"), and the line its row
  // shows: now and after the next level.
  static std::string Effect(std::string_view id, int level);
  static std::string EffectLine(std::string_view id, int level, int maxLevel);
  // "×1.50", "×12.3K".
  static std::string Times(double factor);

 private:
  void RefreshBar();
  void RefreshConfirm();
  double countFrom_ = 0;
  double countTo_ = 0;
  double counting_ = -1;  // seconds into the count; -1 when none runs
};

}  // namespace sh
