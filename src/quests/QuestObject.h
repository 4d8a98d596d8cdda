#pragma once
#include <optional>
#include <string>

#include "quests/EQuestType.h"

namespace sh {

// One quest of the list: print a number of objects of one catalogue kind.
//
// QuestRequirements holds two comma-separated pairs of a label, a colon and a value, for
// example "count:10,object:Cup"; the labels are not read. A text that does not have that
// form, or names an object the catalogue lacks, makes an unreadable quest.
struct QuestObject {
  static constexpr const char* kUnreadable = "Unreadable quest";

  EQuestType QuestType = EQuestType::Object;
  float QuestLength = 0.0f;
  std::string QuestRequirements;

  struct Requirements {
    std::string count;
    std::string objectName;
  };
  // The two values, or nothing for an unreadable quest.
  std::optional<Requirements> ReadRequirements() const;
  bool IsReadable() const { return ReadRequirements().has_value(); }

  // "Print 10 Cup objects", or kUnreadable.
  std::string GetQuestDescription() const;
  // Five times the object's price; 0 for an unreadable quest.
  double GetQuestReward() const;
};

}  // namespace sh
