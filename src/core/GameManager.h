#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "core/PrinterObject.h"
#include "platform/engine/Component.h"
#include "platform/engine/Curve.h"
#include "platform/engine/Math.h"
#include "platform/engine/Scene.h"
#include "upgrades/PrinterUpgradeCategory.h"

namespace sh {

// The fixed upgrade names every reader uses.
namespace upgrade_names {
inline constexpr std::string_view kPrintingSpeed = "Printing Speed";
inline constexpr std::string_view kFilamentType = "Filament Type";
inline constexpr std::string_view kFilamentLength = "Filament Length";
inline constexpr std::string_view kProfit = "Profit";
inline constexpr std::string_view kNumberOfPrinters = "Number Of Printers";
inline constexpr std::string_view kSpeedOfSale = "Speed Of Sale";
}  // namespace upgrade_names

// The spine of the game: catalogue, upgrade categories, balance curves, the printer row;
// drives start-up and records the time of leaving.
class GameManager : public Component {
 public:
  static GameManager* Instance;

  // Printers stand this far apart along x.
  static constexpr float kPrinterSpacing = 3.0f;
  // The base printing time that the printing speed divides.
  static constexpr float kPrinterTime = 60.0f;
  static constexpr int kBaseSaleSeconds = 20;

  Curve IncomeRate;
  Curve CostRate;
  Curve PrintingSpeed;
  // Sized once by the build and never resized: records are shared by address.
  std::vector<PrinterUpgradeCategory> UpgradesCategories;
  std::vector<PrinterObject> AvailableObjects;
  ObjectTemplate PrinterPrefab;
  // 0: coin, 1: gem.
  std::vector<PicturePtr> Icons;
  std::vector<Color> ObjectsColors;
  std::vector<SceneObject*> SpawnedPrinters;
  // A bigger workshop sells for more and pays more for its upgrades: every sale and level-up is
  // multiplied by IncomeBonus, every upgrade price by PriceScale. Both are 1 in the first
  // workshop and rise with the blueprints of the workshops closed before (set by the workshop
  // at start-up).
  double IncomeBonus = 1.0;
  double PriceScale = 1.0;
  // A sale or level-up amount with the bonus; the amount itself while there is none.
  double WithIncomeBonus(double amount) const { return IncomeBonus == 1.0 ? amount : amount * IncomeBonus; }

  void Awake() override;
  void Start() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;
  void OnDestroy() override;

  SaveablePrinterUpgrade* GetPrinterUpgradeByName(std::string_view upgradeName);
  const SaveablePrinterUpgrade* GetPrinterUpgradeByName(std::string_view upgradeName) const;
  const PrinterObject* GetAvailableObjectByName(std::string_view objName) const;
  // 0 for a name the catalogue does not hold.
  double GetObjectPriceByName(std::string_view objName) const;
  // Null outside the catalogue.
  const PrinterObject* GetObjectByIndex(int index) const;
  const std::vector<PrinterObject>& GetAllAvailableObjects() const { return AvailableObjects; }
  // The name of the catalogue entry of the current merge level; empty outside the catalogue.
  std::string GetCurrentObject() const;
  Color GetCurrentObjectColor() const;
  int GetCurrentFilamentCapacity() const;
  float GetPrintingSpeed() const;
  float GetPrinterTime() const { return kPrinterTime; }
  float GetSpeedSaleTime() const;
  // The same rules at a level of their upgrade other than the current one, so a screen can
  // say what a purchase would change.
  int GetFilamentCapacityAtLevel(int filamentLengthLevel) const { return filamentLengthLevel; }
  float GetPrintingSpeedAtLevel(int printingSpeedLevel) const;
  // Seconds of one print at a printing-speed level, without a boost.
  float GetPrintSecondsAtLevel(int printingSpeedLevel) const;
  float GetSpeedSaleTimeAtLevel(int speedOfSaleLevel) const;
  float GetIncomeFactorAtLevel(int profitLevel) const;
  PicturePtr GetIcon(std::string_view icon) const;

  void SpawnPrinter();
  void ChangeAllPrintersObjectColor();
  void ChangeAllPrintersSpeed();
  std::vector<std::string> GetUpgradesLevelsForSave() const;
  // Returns how many lines were skipped as damaged (the rest still apply).
  size_t SetUpgradesLevelsForSave(const std::vector<std::string>& values);

 private:
  int LevelOf(std::string_view upgradeName) const;
  void ReportActivation();
  void StoreTimeOfLeaving();
  bool ApplyLevelLine(const std::string& line);
};

}  // namespace sh
