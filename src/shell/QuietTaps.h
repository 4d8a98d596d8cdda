#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/ui/EventSystem.h"

namespace sh {

class SceneObject;
class Image;

// Lights up for a moment to show where something is: a halo behind a window's close button
// when the player taps the shade around the window. It only fades, so it is no motion.
class Glow : public Component {
 public:
  static constexpr float kSeconds = 0.9f;

  SceneObject* Halo = nullptr;  // shown while lit; its image's alpha fades out

  void Play();
  bool IsPlaying() const { return left_ > 0.0f; }
  void Update() override;

 private:
  float left_ = 0.0f;
  float alpha_ = 1.0f;  // the halo's own alpha, restored at each play
};

// Answers the taps that no control takes, so that no tap on the game's screen goes
// unanswered. Each build adds what its part of the screen says (a printer its progress, a
// merge tile its name), tried newest first; a tap on the shade around a window lights up the
// window's close button; whatever else is tapped (a window's card, a text) gets the tap mark,
// a ring at the finger that says the game felt the touch.
class QuietTaps : public Component {
 public:
  static QuietTaps* Instance;
  static constexpr float kMarkSeconds = 0.45f;

  // Answers a tap and returns true, or returns false to leave it to the next answer.
  using Answer = std::function<bool(const UnansweredTap& tap)>;

  SceneObject* Mark = nullptr;   // the ring, moved to the finger
  SceneObject* Shade = nullptr;  // the window background

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void Update() override;

  void AddAnswer(Answer answer) { answers_.push_back(std::move(answer)); }
  // What answered the last tap: "answer", "close", "mark" (for the state dump); empty before.
  const std::string& LastAnswer() const { return last_; }
  bool MarkShown() const { return markLeft_ > 0.0f; }

 private:
  void OnTap();
  void ShowMark(Vec2 screenPosition);
  void RefreshMark();

  std::vector<Answer> answers_;
  std::string last_;
  float markLeft_ = 0.0f;
  int listener_ = -1;
};

}  // namespace sh
