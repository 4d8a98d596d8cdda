#pragma once
// The long game in the running scene: the workshop's number, its blueprints and perks from
// workshop.json, what they change (the income bonus and price scale of a bigger workshop, what
// time away pays, the golden printer's wait and prize), closing the workshop for a new one,
// and buying perks.
//
// A rebuild is one change of two files: the saved record of the new workshop (a new game's
// money, upgrade levels and player level, with the gems, the merge board and the merge level
// kept) and workshop.json with the blueprints added. Both are replaced together
// (platform/storage/FileGroup.h), after the old scene has stopped writing, and the game then
// opens again from them; a kill at any moment leaves the old workshop or the new one with its
// blueprints, never both and never neither. The new workshop's opening is shown at its first
// frame, and workshop.json remembers that it still has to be, so a game closed before it shows
// it at the next launch.
#include <functional>
#include <string>
#include <string_view>

#include "platform/engine/Component.h"
#include "platform/engine/ListenerEvent.h"
#include "workshop/WorkshopRules.h"

namespace sh {

class GameManager;

class WorkshopManager : public Component {
 public:
  static WorkshopManager* Instance;

  static constexpr double kRefreshSeconds = 0.5;
  static constexpr const char* kUnreadableNotice =
      "Your workshop's blueprints could not be read just now.\nRestart the game to use them.";

  // Set by the build from assets/game.json.
  workshop::Rules rules;
  // Fired whenever what the window shows may have changed: the state, the perks, the worth.
  ListenerEvent OnChanged;
  // Fired once in a new workshop, at its first frame tick, after every component has started
  // (the rebuilds so far: Rebuilds()).
  ListenerEvent OnWorkshopOpened;
  // The last action's outcome for the player, empty before any.
  std::string message;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  const workshop::State& State() const { return state_; }
  // Workshops closed so far: 0 for a player who never rebuilt.
  int Rebuilds() const { return state_.workshop - 1; }
  int Unspent() const { return state_.Unspent(rules); }

  // What the open workshop is worth, what closing it draws up now, and the worth (in money)
  // the next blueprint needs.
  double Worth() const;
  int BlueprintsNow() const;
  double WorthForNext() const;
  // True when a rebuild would draw up a blueprint and can be made now; else `why` says why.
  bool CanRebuild(std::string* why = nullptr) const;
  // Closes this workshop and opens the next. False (with `message`) when it cannot now; true
  // once the change is asked for: the game opens again from the new files at the end of the
  // frame (or, should the files refuse the change, from the old ones, with a notice).
  bool Rebuild();

  // The level a perk stands at, and the blueprints its next level costs (0 at its maximum).
  int PerkLevel(std::string_view id) const { return state_.PerkLevel(id); }
  int NextPerkCost(std::string_view id) const;
  // Buys the next level of a perk; false (with `message`) when there are too few blueprints,
  // it is at its maximum, or workshop.json could not be written (nothing is bought then).
  bool BuyPerk(std::string_view id);

  // The opening still to be shown is shown by the window build (set there).
  std::function<void()> ShowOpening;

 private:
  void Load();
  bool Write(const workshop::State& state, std::string& error);
  void ApplyToGame();
  void Tell(const std::string& text);

  workshop::State state_;
  GameManager* game_ = nullptr;
  std::string path_;
  bool readOnly_ = false;  // the file could not be read at launch: nothing is written to it
  bool announceOpening_ = false;
  double sinceRefresh_ = 0;
};

}  // namespace sh
