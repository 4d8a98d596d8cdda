/*
 * A notice goes through Tell, which logs it and hands it to the live instance, then through Show,
 * which stores the text with a deadline and switches the object on. Update switches it off at the
 * deadline.
 */
#include "shell/NoticeUI.h"

#include "platform/engine/DebugLog.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/Widgets.h"

namespace sh {

NoticeUI* NoticeUI::Instance = nullptr;

void NoticeUI::Awake() {
  Instance = this;
  Owner().SetActive(false);
}

void NoticeUI::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void NoticeUI::Show(const std::string& message, bool lasting) {
  if (lasting_ && !lasting) {
    DebugLog::Log("Notice not shown over a lasting one: " + message);
    return;
  }
  current_ = message;
  lasting_ = lasting;
  hideAt_ = GetScene().Time() + kPassingSeconds;
  if (messageText) messageText->text = message;
  Owner().SetActive(true);
}

void NoticeUI::Update() {
  // Lasting notices leave here, so their deadline is set but never looked at.
  if (lasting_ || current_.empty() || GetScene().Time() < hideAt_) return;
  current_.clear();
  Owner().SetActive(false);
}

void NoticeUI::Tell(const std::string& message, bool lasting) {
  DebugLog::Log("Notice: " + message);
  if (Instance) Instance->Show(message, lasting);
}

}  // namespace sh
