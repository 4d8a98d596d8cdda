#pragma once
// The milestones and the gem shop of a running game: what the player has reached and claimed,
// what the shop offers and sells, kept in goals.json beside the saved record.
//
// Claims and purchases change gems in the saved record and something in goals.json (and, for
// the golden printer, the preference store) together, as one change of several files
// (platform/storage/FileGroup.h): after a crash at any moment either all of it is done or none,
// so nothing is paid twice and nothing paid for is lost. Everything else the file holds (the
// counts, milestones seen reached, the turbo's play time) is written every few seconds, at
// pause and at quit, as the statistics are.
//
// The milestones read the game; nothing in the game calls here. Daily claims and golden prizes
// are seen from the marks the rewards store in the preference store, boost taps from the boost
// button's own clicks.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "goals/Goals.h"
#include "goals/GoalsState.h"
#include "platform/engine/Component.h"
#include "platform/engine/ListenerEvent.h"
#include "platform/storage/PreferenceStore.h"

namespace sh {

struct GameValues;

class GoalsManager : public Component {
 public:
  static GoalsManager* Instance;

  static constexpr const char* kFileName = "goals.json";
  static constexpr size_t kMaxFileBytes = 256u << 10;
  // Milestones are looked at again this often, in game seconds.
  static constexpr double kObserveSeconds = 0.5;
  static constexpr double kWriteEverySeconds = 10.0;

  static constexpr const char* kUnreadableMessage =
      "Your milestones could not be read just now. Restart the game to claim or buy.";
  static constexpr const char* kNotRecordedMessage =
      "That could not be saved, so nothing changed. Try again.";

  std::vector<MilestoneDefinition> Milestones;
  std::vector<ShopItemDefinition> ShopItems;
  // Fired after anything a screen shows changed: a milestone reached or claimed, a purchase,
  // the gems; not for the counts alone.
  ListenerEvent OnChanged;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;
  void OnDestroy() override;

  // --- milestones ---
  GoalFacts Facts() const;
  bool IsClaimed(const MilestoneDefinition& milestone) const;
  // Reached now or seen reached before, and not claimed.
  bool IsClaimable(const MilestoneDefinition& milestone) const;
  int ClaimableCount() const;
  const MilestoneDefinition* FindMilestone(const std::string& id) const;
  // Pays the milestone's gems; false with `message` set when it is not claimable or could not
  // be recorded (then nothing changed).
  bool Claim(const std::string& id, std::string& message);
  // The milestone's task in the player's words, with the catalogue's names ("Unlock the Lamp").
  std::string TaskOf(const MilestoneDefinition& milestone) const;
  // The milestones in the order the window lists them: claimable first, then those under way
  // (in the data's order), the claimed ones last.
  std::vector<const MilestoneDefinition*> Listed() const;

  // --- the shop ---
  struct Offer {
    bool available = false;  // for sale now, gems apart
    std::string gives;       // "+$43.2K now", "A Cup for the merge board", ...
    std::string reason;      // why not, while not available
  };
  Offer OfferOf(const ShopItemDefinition& item) const;
  const ShopItemDefinition* FindItem(const std::string& id) const;
  bool CanAfford(const ShopItemDefinition& item) const;
  // Spends the gems and gives the item; false with `message` set when it is not for sale, not
  // affordable or could not be recorded (then nothing changed).
  bool Buy(const std::string& id, std::string& message);

  const GoalsState& State() const { return state_; }
  // Writes the file now if anything changed since the last write.
  void Flush();
  const std::string& Path() const { return path_; }
  bool Unreadable() const { return readOnly_; }

 private:
  using PrefEntries = std::vector<std::pair<std::string, PreferenceStore::Value>>;
  void Load();
  void Observe();
  void SeeRewardMarks();
  void SeeToday();
  void HoldTurbo();
  // Records `next` together with the saved record as `edit` leaves it (and `prefs`), as one
  // change; on success `state_` is `next` and `values` holds the record written, which the
  // caller brings the managers in line with.
  bool Commit(const GoalsState& next, const std::function<void(GameValues&)>& edit, const PrefEntries& prefs,
              GameValues& values, std::string& message);
  double WarpMoney(const ShopItemDefinition& item) const;
  // Why nothing can be claimed or bought in this run, or empty.
  std::string Refusal() const;

  GoalsState state_;
  std::string path_;
  bool dirty_ = false;
  bool readOnly_ = false;
  bool writeFailureLogged_ = false;
  bool paused_ = false;
  double sinceObserve_ = 0;
  double sinceWrite_ = 0;
  float boostSeen_ = 1.0f;
};

}  // namespace sh
