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
};

}  // namespace sh
