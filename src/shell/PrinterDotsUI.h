#pragma once
#include <vector>

#include "platform/engine/Component.h"
#include "platform/ui/Picture.h"

namespace sh {

class Image;
class SceneObject;

// "Where am I in the row": one dot per printer above the action bar, the dot of the printer
// the camera faces lit. Hidden while there is only one printer.
class PrinterDotsUI : public Component {
 public:
  static constexpr float kDotSize = 22.0f;
  static constexpr float kDotGap = 16.0f;
  static constexpr float kPadding = 18.0f;

  SceneObject* Strip = nullptr;  // the pill behind the dots; its size follows the count
  SceneObject* Camera = nullptr;
  Color Lit{1.0f};
  Color Unlit{1.0f, 1.0f, 1.0f, 0.35f};

  void Update() override;

  int Count() const { return static_cast<int>(dots.size()); }
  // The printer nearest the camera, from 0; -1 without printers.
  int Current() const { return current; }

 private:
  void EnsureDots(size_t count);

  std::vector<Image*> dots;
  int current = -1;
};

}  // namespace sh
