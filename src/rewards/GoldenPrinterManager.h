#pragma once
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/services/DateTime.h"
#include "platform/storage/PreferenceStore.h"

namespace sh {

class ButtonAnimation;

// The golden printer's timer and prize draw. The end time lives in the preference store, so
// the timer runs on while the game is closed.
class GoldenPrinterManager : public Component {
 public:
  static GoldenPrinterManager* Instance;

  static constexpr const char* kTimerKey = "GoldenPrinterTimer";
  static constexpr const char* kStartedKey = "GoldenPrinterStarted";
  // The end-time text of the timer whose prize was opened; emptied by every arming. The
  // opened state would otherwise live only in memory, and every relaunch before "Restart"
  // would hand out the same prize again.
  static constexpr const char* kOpenedKey = "GoldenPrinterOpened";
  static constexpr const char* kNotStarted = "Timer not started";
  static constexpr const char* kRewardAvailable = "Reward Available";
  static constexpr double kPrizeMoney = 5000.0;
  static constexpr int kPrizeGems = 5;
  static constexpr int kPrizeObjectLevel = 1;
  // Timers longer than this schedule a reminder.
  static constexpr double kReminderAboveHours = 1.0;
  // The longest wait the game arms: a stored end too far ahead to believe
  // (TimeManager::BeyondBelief) is re-based to one such wait from now.
  static constexpr double kLongestTimerHours = 12.0;

  // The pulse of the button that opens the golden-printer window.
  ButtonAnimation* OpenGoldenPrinterButton = nullptr;
  // The wait that "Start" and "Restart" arm, and the merge objects of one prize: twelve hours
  // and one object, less wait and more objects in a rebuilt workshop with its perks.
  double PrizeHours = 12.0;
  int PrizeObjects = 1;
  // The stored end-time text as last read; reloaded by the first poll after each arming.
  std::string dateOld;
  DateTime _dateOld;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void StartTimer(double hours);
  // "Timer not started", the empty text (the poll that loads the end time), a countdown, or
  // "Reward Available" (which also starts the open button's pulse).
  std::string GetTimeLeft();
  void OpenPrize();
  // The stored timer's prize was opened and no timer has been armed since.
  bool IsPrizeOpened() const;
  // Armed, its end still ahead, its prize not opened.
  bool IsCountingDown() const;
  // The preference entries of a timer that ends now, in the form StartTimer stores, for a
  // change that records them together with other files (the gem shop ends a running wait this
  // way); AdoptTimer() reads them again once they are stored. Nothing is scheduled.
  std::vector<std::pair<std::string, PreferenceStore::Value>> ReadyNowEntries() const;
  void AdoptTimer();

  // Whole hours unpadded, then minutes and seconds as two digits: 0:05:03.
  static std::string FormatTimeLeft(TimeSpan remaining);

 private:
  bool endTimeLoaded_ = false;
  bool endTimeReadable_ = false;
};

}  // namespace sh
