#pragma once
#include <optional>
#include <string>

#include "platform/engine/Component.h"
#include "platform/services/DateTime.h"

namespace sh {

class Scene;

// The one place the reward code asks for the time of day and reads or writes the date-time
// texts of the preference store, so every reminder and every stored time comes from the same
// tamper-resistant clock and the same text form.
class TimeManager : public Component {
 public:
  static TimeManager* Instance;

  void Awake() override;
  void OnDestroy() override;

  // The tamper-resistant clock's current date-time; the epoch on a host that gave no clock.
  DateTime GetCurrentDateTime() const;

  static DateTime Now(const Scene& scene);
  // Now, passed through the stored text form, so it carries whole seconds like a stored time.
  static DateTime NowAsStored(const Scene& scene);
  // The stored date-time under `key`; nullopt when absent, empty or unreadable.
  static std::optional<DateTime> ReadStored(const Scene& scene, const std::string& key);
  // Stores `value` durably; false (and nothing stored) when it could not be recorded.
  static bool Store(Scene& scene, const std::string& key, DateTime value);
  // What the player is told when a reward could not be recorded and so was not paid.
  static constexpr const char* kNotRecordedNotice =
      "The reward could not be recorded, so it was not paid.\nIt is offered again later.";

  // The clock rule of every timed reward (the golden printer, the daily reward, time away).
  // A stored time that lies ahead of the clock by less than this was set on a clock that has
  // since gone back (a correction, a trip to another time zone's setting and back): it is kept
  // as it is, so nothing is ready before its time. One further ahead can only come from a
  // clock that was far ahead (a device once set to 2036): it is re-based to now, so nothing is
  // locked for more than one wait.
  static constexpr double kBelievedAheadHours = 7 * 24.0;
  static bool BeyondBelief(DateTime stored, DateTime now);
  // The latest time the game has seen: now, or later when the clock went back since a time
  // was stored (left, paid up to, claimed, a golden wait that ran out), within the bound above.
  // What a new wait or a claim counts from, so that a clock moved back and forward again
  // shortens nothing.
  static DateTime LatestSeen(const Scene& scene);
  // Why this run offers and marks no reward, or null: the saved game, the reward marks or the
  // reminders could not be read at the start (each such run says so in a lasting notice). A
  // reward paid into a game that is not saved, or marked over marks that were not read, would
  // be lost, or paid again.
  static const char* RewardsHeldBack(const Scene& scene);
};

}  // namespace sh
