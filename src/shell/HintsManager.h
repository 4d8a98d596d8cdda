#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Component.h"

namespace sh {

class SceneObject;

// First-time hints of a new game: short bubbles that each point at one thing to try. At most
// one shows at a time, the first in order whose moment has come. A hint is shown once: it
// stays until its action is done and does not come back in a later launch; done, it is gone
// for good. A game that was already under way when hints came to it shows none. Kept in the
// preference store, one key per hint.
class HintsManager : public Component {
 public:
  static HintsManager* Instance;

  static constexpr std::string_view kEnabledKey = "HintsEnabled";
  static constexpr std::string_view kHintKeyPrefix = "Hint.";  // + id: 1 shown, 2 done, 3 both
  static constexpr int kShownBit = 1;
  static constexpr int kDoneBit = 2;

  struct Hint {
    std::string id;
    SceneObject* bubble = nullptr;  // shown while the hint is
    // True while the hint is worth showing (a badge is up, a prize waits, ...).
    std::function<bool()> applies;
    // Polled for actions no event announces; unset for hints that MarkDone ends.
    std::function<bool()> isDone;
    // The one window the hint may show over (its bubble then sits above the window), or
    // empty: only while no window is shown.
    std::string overWindow;
    bool shown = false;
    bool done = false;
    bool retired = false;  // shown in an earlier launch and never done
  };

  // Set by the scene before the creation hook, in the order they should come.
  std::vector<Hint> Hints;

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  // The player did what the hint asks: it goes and never comes back.
  void MarkDone(std::string_view id);
  bool Enabled() const { return enabled; }
  // The hint on screen, or null.
  const Hint* Visible() const;

 private:
  Hint* Find(std::string_view id);
  void Store(const Hint& hint) const;
  bool WindowAllows(const Hint& hint) const;

  bool enabled = false;
  int visible = -1;
};

}  // namespace sh
