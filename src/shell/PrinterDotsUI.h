#pragma once
#include <vector>

#include "platform/engine/Component.h"
#include "platform/ui/Picture.h"
#include "platform/engine/Math.h"

namespace sh {

class Image;
class SceneObject;

// "Where am I in the row": one dot per printer above the action bar, the dot of the printer
// the camera faces lit and larger (two cues, not colour alone). Hidden while there is only one
// printer. A row too long for the strip (a record may hold more printers than the upgrade
// sells) shows the kMaxDots printers around the current one, the dots at a cut end smaller.
// A tap on the strip takes the view to the printer of the dot under the finger.
class PrinterDotsUI : public Component {
 public:
  static constexpr float kDotSize = 22.0f;
  static constexpr float kCurrentDotSize = 32.0f;
  static constexpr float kDotGap = 16.0f;
  static constexpr float kPadding = 18.0f;
  static constexpr int kMaxDots = 21;

  SceneObject* Strip = nullptr;  // the pill behind the dots; its size follows the count
  SceneObject* Camera = nullptr;
  Color Lit{1.0f};
  Color Unlit{1.0f, 1.0f, 1.0f, 0.35f};

  void Update() override;
  // A tap on the strip at this screen point: the view goes to the printer of the dot there.
  void OnStripTap(Vec2 screenPosition);

  // Printers in the row, and the one nearest the camera, from 0 (-1 without printers).
  int Count() const { return printers_; }
  int Current() const { return current_; }
  // The printer the first dot stands for, and how many dots are drawn.
  int FirstShown() const { return first_; }
  int Shown() const { return static_cast<int>(dots_.size()); }

 private:
  void EnsureDots(size_t count);
  void Place();
  void FindCurrent();

  std::vector<Image*> dots_;
  int printers_ = 0;
  int current_ = -1;
  int first_ = 0;
};

}  // namespace sh
