#pragma once
#include <memory>
#include <string>

#include "platform/ui/Picture.h"

namespace sh {

// The fixed definition of one upgrade, authored in assets/game.json. Records share it.
struct PrinterUpgradeItem {
  std::string Upgrade_Name;
  double Upgrade_Price = 0;
  // Until the icon painter draws it, a picture without pixels named after the icon kind
  // ("printing speed", ...), so the painter knows what to draw.
  PicturePtr Upgrade_Icon;
  int Upgrade_MaxLevel = 0;
};

using PrinterUpgradeItemPtr = std::shared_ptr<const PrinterUpgradeItem>;

}  // namespace sh
