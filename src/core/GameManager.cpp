#include "core/GameManager.h"

#include <algorithm>
#include <charconv>

#include "merge/ObjectMergerManager.h"
#include "persistence/SaveController.h"
#include "platform/engine/DebugLog.h"
#include "platform/services/Clock.h"
#include "platform/services/DateTime.h"
#include "platform/services/SocialNetwork.h"
#include "platform/storage/PreferenceStore.h"
#include "printing/PrinterController.h"
#include "rewards/GoldenPrinterManager.h"
#include "rewards/NotificationsManager.h"
#include "rewards/OfflineEarningsUI.h"
#include "rewards/TimeManager.h"
#include "shell/CameraController.h"
#include "upgrades/UpgradesManagerUI.h"

namespace sh {

GameManager* GameManager::Instance = nullptr;

namespace {

constexpr const char* kLastTimeOnlineKey = "LastTimeOnline";
// Old saves spelled it so; read, never written.
constexpr std::string_view kPrintingSpeedAlias = "Priting Speed";
// A saved level above the maximum is kept (a designer may lower a maximum), but one beyond
// this many times the maximum can only come from a damaged file.
constexpr long long kLevelBoundFactor = 10;

// The name is a view into the line it was read from, so it must not be used after that line is
// gone.
struct LevelLine {
  std::string_view name;
  int level = 0;
};

// Name, colon, decimal level; further pieces are ignored. False when the level piece is
// missing or not a whole 32-bit number.
bool ParseLevelLine(std::string_view line, LevelLine& out) {
  const size_t colon = line.find(':');
  if (colon == std::string_view::npos) return false;
  out.name = line.substr(0, colon);
  std::string_view piece = line.substr(colon + 1);
  // Cuts at a second colon if there is one: "A:12:x" gives the name A and level 12. Without one,
  // find returns npos and the whole rest is kept.
  piece = piece.substr(0, piece.find(':'));
  const char* end = piece.data() + piece.size();
  const auto [ptr, ec] = std::from_chars(piece.data(), end, out.level);
  // The number must fill the piece, so "12a" fails, as does a value too large for an int. A
  // negative level passes here and is refused by ApplyLevelLine.
  return ec == std::errc() && ptr == end && !piece.empty();
}

// The printer template carries its controller on the root's second child; a printer without a
// live one is skipped.
PrinterController* ControllerOf(const SceneObject& printer) {
  const SceneObject* child = printer.Child(1);
  return child ? child->GetComponent<PrinterController>() : nullptr;
}

// With a maximum of 5, saved levels up to 50 are accepted. An upgrade without a definition, or
// with a maximum of 0, is treated as having a maximum of 1, which gives 10. The product is a long
// long because ten times a large int would overflow.
long long LevelBound(const SaveablePrinterUpgrade& upgrade) {
  const int maxLevel = upgrade.PrinterUpgrade ? upgrade.PrinterUpgrade->Upgrade_MaxLevel : 0;
  return kLevelBoundFactor * std::max(maxLevel, 1);
}

}  // namespace

void GameManager::Awake() {
  Instance = this;
  ReportActivation();
}

void GameManager::OnDestroy() {
  // Cleared only by the object it points to, so destroying an older manager does not unhook a
  // newer one.
  if (Instance == this) Instance = nullptr;
}

// Runs at Awake and on each return from a pause. If the service is not ready yet, the activation
// waits for its initialisation; the callback holds a plain pointer, so the service must still
// exist when it runs.
void GameManager::ReportActivation() {
  ISocialNetwork* social = GetScene().GetServices().social;
  if (!social) return;
  if (social->IsInitialized())
    social->ActivateApp();
  else
    social->Initialize([social] { social->ActivateApp(); });
}

void GameManager::Start() {
  // Must come before the screens are built, so that they are generated from the loaded levels, and
  // before the listeners below are added.
  if (SaveController::Instance) SaveController::Instance->LoadGameValues();
  if (UpgradesManagerUI* screen = GetScene().FindObjectOfType<UpgradesManagerUI>())
    for (size_t i = 0; i < UpgradesCategories.size(); ++i)
      screen->GenerateUpgrades(UpgradesCategories[i], static_cast<int>(i));
  // Hooked after the load, so the levels set while loading spawn and recolour nothing.
  if (SaveablePrinterUpgrade* printers = GetPrinterUpgradeByName(upgrade_names::kNumberOfPrinters))
    printers->OnUpgradeLevelUp.AddListener([this] { SpawnPrinter(); });
  if (SaveablePrinterUpgrade* filament = GetPrinterUpgradeByName(upgrade_names::kFilamentType))
    filament->OnUpgradeLevelUp.AddListener([this] { ChangeAllPrintersObjectColor(); });
  if (SaveablePrinterUpgrade* speed = GetPrinterUpgradeByName(upgrade_names::kPrintingSpeed))
    speed->OnUpgradeLevelUp.AddListener([this] { ChangeAllPrintersSpeed(); });
  if (OfflineEarningsUI::Instance) OfflineEarningsUI::Instance->CheckAwayTime();
}

void GameManager::OnApplicationPause(bool paused) {
  if (paused) {
    if (NotificationsManager::Instance) NotificationsManager::Instance->SendOfflineNotification();
    StoreTimeOfLeaving();
  } else {
    if (NotificationsManager::Instance) NotificationsManager::Instance->CancelOfflineNotification();
    ReportActivation();
  }
}

// Stores the time again, so a game that quits without a pause still leaves one behind.
void GameManager::OnApplicationQuit() { StoreTimeOfLeaving(); }

void GameManager::StoreTimeOfLeaving() {
  const Services& services = GetScene().GetServices();
  if (!services.prefs || !services.clock) return;
  // A run that pays no reward (its files could not be read) leaves the time away of the last
  // real run to the next one.
  if (TimeManager::RewardsHeldBack(GetScene())) return;
  services.prefs->SetString(kLastTimeOnlineKey, DateTimeText::Format(services.clock->Now()));
}

// Categories are searched in order and the first match wins, so a name repeated in a later
// category is never reached. Null means that no category knows the name.
SaveablePrinterUpgrade* GameManager::GetPrinterUpgradeByName(std::string_view upgradeName) {
  for (PrinterUpgradeCategory& category : UpgradesCategories)
    if (SaveablePrinterUpgrade* found = category.GetUpgradeByName(upgradeName)) return found;
  return nullptr;
}

const SaveablePrinterUpgrade* GameManager::GetPrinterUpgradeByName(std::string_view upgradeName) const {
  // The cast only lets the const form share the search above; the result is const again, so a
  // caller cannot change a level through it.
  return const_cast<GameManager*>(this)->GetPrinterUpgradeByName(upgradeName);
}

// The result points into AvailableObjects, so it should not be kept across a change to that list.
const PrinterObject* GameManager::GetAvailableObjectByName(std::string_view objName) const {
  for (const PrinterObject& object : AvailableObjects)
    if (object.ObjectName == objName) return &object;
  return nullptr;
}

// An unknown name is worth 0 rather than an error, so income based on it becomes 0 too.
double GameManager::GetObjectPriceByName(std::string_view objName) const {
  const PrinterObject* object = GetAvailableObjectByName(objName);
  return object ? object->ObjectPrice : 0.0;
}

const PrinterObject* GameManager::GetObjectByIndex(int index) const {
  // The sign is tested before the cast, which would turn -1 into a huge index.
  if (index < 0 || static_cast<size_t>(index) >= AvailableObjects.size()) return nullptr;
  return &AvailableObjects[static_cast<size_t>(index)];
}

std::string GameManager::GetCurrentObject() const {
  const ObjectMergerManager* merger = ObjectMergerManager::Instance;
  // Merge levels count from 1 and the list from 0, so level 3 is the object at index 2. Without a
  // merger the first object is used; a level outside the list gives an empty name.
  const PrinterObject* object = GetObjectByIndex(merger ? merger->currentLevel - 1 : 0);
  return object ? object->ObjectName : std::string();
}

Color GameManager::GetCurrentObjectColor() const {
  // An empty table has to leave here, because size() - 1 below would wrap round.
  if (ObjectsColors.empty()) return Color(1.0f);
  // Each colour serves two levels. A saved level beyond the table (kept from a file with
  // a level above the maximum) shows the last colour rather than reading past the end.
  const int index = std::max(LevelOf(upgrade_names::kFilamentType), 0) / 2;
  // Levels 0 and 1 use colour 0, levels 2 and 3 colour 1. With four colours, level 20 asks for
  // index 10 and gets index 3.
  return ObjectsColors[std::min(static_cast<size_t>(index), ObjectsColors.size() - 1)];
}

int GameManager::GetCurrentFilamentCapacity() const {
  return GetFilamentCapacityAtLevel(LevelOf(upgrade_names::kFilamentLength));
}

float GameManager::GetPrintingSpeed() const {
  return GetPrintingSpeedAtLevel(LevelOf(upgrade_names::kPrintingSpeed));
}

float GameManager::GetPrintingSpeedAtLevel(int printingSpeedLevel) const {
  return PrintingSpeed.Evaluate(static_cast<float>(printingSpeedLevel));
}

float GameManager::GetPrintSecondsAtLevel(int printingSpeedLevel) const {
  // A printer's cycle advances by the speed each second and is done at the printer time.
  const float speed = GetPrintingSpeedAtLevel(printingSpeedLevel);
  // A printer time of 10 at speed 2 takes 5 seconds. A speed of zero or less gives 0 instead of a
  // division by zero or a negative time.
  return speed > 0.0f ? GetPrinterTime() / speed : 0.0f;
}

float GameManager::GetSpeedSaleTime() const {
  return GetSpeedSaleTimeAtLevel(LevelOf(upgrade_names::kSpeedOfSale));
}

// Each level takes one whole second off the base wait.
float GameManager::GetSpeedSaleTimeAtLevel(int speedOfSaleLevel) const {
  // Past level 20 the difference would be a negative wait; an object then sells at once.
  return static_cast<float>(std::max(kBaseSaleSeconds - speedOfSaleLevel, 0));
}

float GameManager::GetIncomeFactorAtLevel(int profitLevel) const {
  return IncomeRate.Evaluate(static_cast<float>(profitLevel));
}

PicturePtr GameManager::GetIcon(std::string_view icon) const {
  // Whatever is not "Coin" gets the second icon, and a list too short for the index gives null.
  const size_t index = icon == "Coin" ? 0 : 1;
  return index < Icons.size() ? Icons[index] : nullptr;
}

// A missing upgrade reads as level 0, so the figures built on this fall back to their starting
// values.
int GameManager::LevelOf(std::string_view upgradeName) const {
  const SaveablePrinterUpgrade* upgrade = GetPrinterUpgradeByName(upgradeName);
  return upgrade ? upgrade->CurrentLevel : 0;
}

void GameManager::SpawnPrinter() {
  SceneObject& printer = GetScene().Instantiate(PrinterPrefab);
  // The list holds plain pointers, and the loops that change colour and speed follow them
  // unchecked, so a printer must not be destroyed while it is listed.
  SpawnedPrinters.push_back(&printer);
  const float n = static_cast<float>(SpawnedPrinters.size());
  // The new printer is already counted in n, so the first stands at 0, the second at one spacing
  // and the third at two.
  printer.SetWorldPosition(Vec3(kPrinterSpacing * n - kPrinterSpacing, 0.0f, 0.0f));
  if (PrinterController* controller = ControllerOf(printer)) controller->SpawnObject(GetCurrentObject());
  if (CameraController* camera = GetScene().FindObjectOfType<CameraController>()) camera->ChangeBounds();
}

void GameManager::ChangeAllPrintersObjectColor() {
  for (SceneObject* printer : SpawnedPrinters)
    if (PrinterController* controller = ControllerOf(*printer)) controller->ChangeObjectColor();
}

void GameManager::ChangeAllPrintersSpeed() {
  for (SceneObject* printer : SpawnedPrinters)
    if (PrinterController* controller = ControllerOf(*printer)) controller->ChangePrintingSpeed();
}

// ApplyLevelLine reads these lines back and cuts the name at the first colon, so an upgrade name
// must not contain one: "A:B:3" would be read as name A with level "B" and skipped.
std::vector<std::string> GameManager::GetUpgradesLevelsForSave() const {
  std::vector<std::string> lines;
  for (const PrinterUpgradeCategory& category : UpgradesCategories)
    for (const SaveablePrinterUpgrade& upgrade : category.Category_Items)
      lines.push_back(upgrade.GetUpgradeName() + ":" + std::to_string(upgrade.CurrentLevel));
  return lines;
}

size_t GameManager::SetUpgradesLevelsForSave(const std::vector<std::string>& values) {
  if (values.empty()) {
    // A new game: its first golden-printer wait is 0.001 hours.
    if (GoldenPrinterManager::Instance) GoldenPrinterManager::Instance->StartTimer(0.001);
    return 0;
  }
  size_t skipped = 0;
  // Lines are applied in order, so if a name appears twice the later level stands. The result
  // counts the lines that were refused.
  for (const std::string& line : values) skipped += ApplyLevelLine(line) ? 0 : 1;
  return skipped;
}

// A damaged line is skipped on its own so the rest of the record still applies.
bool GameManager::ApplyLevelLine(const std::string& line) {
  LevelLine parsed;
  if (!ParseLevelLine(line, parsed)) {
    DebugLog::Log("Skipped a saved upgrade level that does not read as name:level: " + line);
    return false;
  }
  // The old spelling is replaced before the lookup, so such a line sets the printing speed like
  // any other.
  const std::string_view name =
      parsed.name == kPrintingSpeedAlias ? upgrade_names::kPrintingSpeed : parsed.name;
  SaveablePrinterUpgrade* upgrade = GetPrinterUpgradeByName(name);
  if (!upgrade) {
    DebugLog::Log("Skipped a saved level of an unknown upgrade: " + line);
    return false;
  }
  if (parsed.level < 0 || parsed.level > LevelBound(*upgrade)) {
    DebugLog::Log("Skipped a saved upgrade level out of range: " + line);
    return false;
  }
  // The level is assigned directly and no level-up event is raised from here, so restoring a
  // printer count does not go through SpawnPrinter. That is why the camera bounds, which
  // SpawnPrinter would update, are refreshed below.
  upgrade->CurrentLevel = parsed.level;
  if (name == upgrade_names::kNumberOfPrinters)
    if (CameraController* camera = GetScene().FindObjectOfType<CameraController>()) camera->ChangeBounds();
  return true;
}

}  // namespace sh
