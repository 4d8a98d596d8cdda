#pragma once
#include <string>

#include "platform/engine/Scene.h"
#include "platform/ui/Picture.h"

namespace sh {

// One catalogue entry: entry i is what every printer prints at merge level i + 1.
// The core build reads name, price and flag from the assets; the printing build turns the
// entry's shape into the two templates and the icon.
struct PrinterObject {
  std::string ObjectName;
  // The object as it grows on the printer.
  ObjectTemplate PrintingObjectPrefab;
  // The finished copy carried to the box.
  ObjectTemplate FinalObjectPrefab;
  // Carried with the record; nothing reads it.
  bool Unlocked = false;
  double ObjectPrice = 0;
  PicturePtr ObjectIcon;
};

}  // namespace sh
