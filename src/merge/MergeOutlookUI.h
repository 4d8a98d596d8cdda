#pragma once
#include <string>

#include "platform/engine/Component.h"

namespace sh {

class GameManager;
class Image;
class Text;

// What merging leads to, on the merge board above the slots: the next catalogue object with its
// picture, what one of it sells for at the current upgrades and how many times the income it
// brings ("×4.5"), and which two objects make it. Shown afresh at each opening of the board
// and at each rise of the merge level.
class MergeOutlookUI : public Component {
 public:
  Image* icon = nullptr;
  Text* title = nullptr;   // "Next: Vase"
  Text* detail = nullptr;  // "Sells for $45, income ×4.5"
  Text* recipe = nullptr;  // "Merge 2 × Cup"

  void Start() override;
  void Refresh();

  // How many times the income of merge level `from` a workshop earns at merge level `to`, with
  // everything else as it stands (the ratio of their sales).
  static double IncomeFactor(const GameManager& game, int from, int to);
  // "×4.5", "×20".
  static std::string FactorText(double factor);
};

}  // namespace sh
