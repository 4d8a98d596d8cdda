// The saves: their manager, the "Saves" button in the settings window's footer, the saves
// window (export, import, undo, backups) and the preview window of an import.
#include <string>

#include "core/NumberSystem.h"
#include "persistence/SavesManager.h"
#include "platform/engine/Scene.h"
#include "scene/BuildContext.h"
#include "scene/UiKit.h"
#include "shell/SavesWindowUI.h"
#include "shell/WindowObject.h"
#include "shell/WindowsManager.h"

namespace sh {
namespace {

constexpr float kPanelWidth = 960.0f;
// Every control is at least 136 canvas units across: 49 CSS px on a 390 px wide phone.
constexpr float kButtonHeight = 136.0f;
// Used both between stacked controls and between the halves of a pair, so a change here moves
// both.
constexpr float kGap = 16.0f;
// These heights are summed to get the window sizes and also used to place the pieces. A control
// added in one place needs its height in the other, or the panel comes out too short.
constexpr float kKeepingHeight = 120.0f;
constexpr float kMessageHeight = 110.0f;
constexpr float kHeadingHeight = 56.0f;
constexpr float kPreviewRowHeight = 66.0f;

// Takes its width from the place, so the same helper serves half strips and full ones. The button
// comes without a listener; callers hand its pointer to SavesWindowUI.
kit::IconButton MakeWideButton(SceneObject& parent, const std::string& name, const kit::Place& place,
                               const std::string& label, Color face = kit::color::kAmber,
                               Color labelColor = kit::color::kInk) {
  kit::ButtonStyle style;
  style.face = face;
  style.label = label;
  style.labelColor = labelColor;
  style.labelSize = kit::kBodySize;
  return kit::MakeButton(parent, name, place, style);
}

// The left or right half of a strip, a gap between the two.
kit::Place Half(bool right) {
  // The anchors span half of the parent, so size is relative to that span: -16 makes the button 16
  // units narrower than the half. The position then moves it 8 units away from the middle, left
  // for the left half and right for the right one.
  kit::Place half;
  half.anchorMin = Vec2(right ? 0.5f : 0.0f, 0.0f);
  half.anchorMax = Vec2(right ? 1.0f : 0.5f, 1.0f);
  half.size = Vec2(-kGap, 0.0f);
  half.position = Vec2((right ? 0.5f : -0.5f) * kGap, 0.0f);
  return half;
}

// Two buttons side by side in a strip `top` from the body's top, named for what they do, for
// scripts: Export/Code, Export/File, Import/Code, Import/File.
void MakePair(SceneObject& body, const std::string& name, float top, const std::string& left,
              const std::string& right, Button*& leftButton, Button*& rightButton) {
  // The buttons are returned through the pointer references, so the caller can name the
  // SavesWindowUI fields directly. Both pairs use the child names Code and File; the row's name is
  // what tells them apart.
  SceneObject& row = kit::MakeUi(body, name, kit::Place::TopStrip(kButtonHeight, top));
  leftButton = MakeWideButton(row, "Code", Half(false), left).button;
  rightButton = MakeWideButton(row, "File", Half(true), right).button;
}

// Builds into the component that BuildSavesWindow made, so it has to run after it. The window has
// no opening button and is reached through ui.PreviewWindow.
void BuildPreviewWindow(BuildContext& ctx, SavesWindowUI& ui) {
  constexpr size_t rows = SavesWindowUI::kPreviewRows;
  // One row more than the data rows, for the header. With five data rows this would be 6 * 66 =
  // 396.
  const float tableHeight = (rows + 1) * kPreviewRowHeight;
  // The heading, the table and the buttons with a gap between them: 56 + 16 + table + 16 + 136. A
  // table of 396 would make 620.
  const float bodyHeight = kHeadingHeight + kGap + tableHeight + kGap + kButtonHeight;
  const kit::WindowFrame frame = kit::MakeWindow(ctx, "ImportPreview", "Import this game?",
                                                 Vec2(kPanelWidth, 160.0f + bodyHeight + kit::kMargin));
  ui.PreviewWindow = frame.window;
  SceneObject& body = *frame.body;
  ui.previewHeading = &kit::MakeText(body, "Heading", kit::Place::TopStrip(kHeadingHeight), "",
                                     kit::kSmallSize, kit::color::kCreamMuted, TextAlign::Center, false);
  SceneObject& table = kit::MakeUi(body, "Rows", kit::Place::TopStrip(tableHeight, kHeadingHeight + kGap));
  // No spacing between rows, which is what lets tableHeight be a plain multiple of the row height.
  table.AddComponent<kit::LayoutStack>().spacing = 0.0f;
  // Lays out the three columns of one row and passes the texts back through the references. The
  // margins are left, top, right, bottom, and the same for the header and the data rows, so the
  // columns line up. The colour applies to the middle column alone.
  const auto cells = [](SceneObject& row, Text*& label, Text*& code, Text*& now, Color color) {
    label = &kit::MakeText(row, "Label", kit::Place::Margins(12.0f, 0.0f, 520.0f, 0.0f), "", kit::kSmallSize,
                           kit::color::kCreamMuted, TextAlign::Left, false);
    code = &kit::MakeText(row, "Code", kit::Place::Margins(390.0f, 0.0f, 260.0f, 0.0f), "", kit::kSmallSize,
                          color, TextAlign::Right, true);
    now = &kit::MakeText(row, "Now", kit::Place::Margins(650.0f, 0.0f, 12.0f, 0.0f), "", kit::kSmallSize,
                         kit::color::kCream, TextAlign::Right, false);
  };
  SceneObject& header = kit::MakeUi(table, "Header", kit::Place::TopStrip(kPreviewRowHeight));
  // The header's texts are set once here, so their pointers stay local; the data rows' pointers go
  // into ui because their texts change.
  Text *label = nullptr, *code = nullptr, *now = nullptr;
  cells(header, label, code, now, kit::color::kAmber);
  code->text = "This code";
  now->text = "Now";
  for (size_t i = 0; i < rows; ++i) {
    SceneObject& row = kit::MakeUi(table, "Row" + std::to_string(i), kit::Place::TopStrip(kPreviewRowHeight));
    // The row object is kept beside its texts under the same index, so a whole row can be
    // addressed as well as its cells.
    ui.previewRows[i] = &row;
    cells(row, ui.previewLabel[i], ui.previewCode[i], ui.previewNow[i], kit::color::kCoin);
  }
  // Anchored to the bottom of the body, while the table hangs from the top. The gap between them
  // is right only as long as bodyHeight adds up.
  SceneObject& buttons = kit::MakeUi(body, "Buttons", kit::Place::BottomStrip(kButtonHeight));
  ui.cancel = MakeWideButton(buttons, "Cancel", Half(false), "Cancel", kit::color::kTealDark, kit::color::kCream).button;
  ui.confirm = MakeWideButton(buttons, "Import", Half(true), "Import", kit::color::kGreen).button;
}

// Returns the frame for opening the window and gives the new component back through ui, which the
// caller needs for the preview window. openButton may be null, as BuildSaves passes it.
kit::WindowFrame BuildSavesWindow(BuildContext& ctx, Button* openButton, SavesWindowUI*& ui) {
  constexpr size_t kRows = SavesWindowUI::kBackupRows;
  // Everything above the backups: 120 + 3 * (136 + 16) + 110 = 686. The three are the export,
  // import and undo strips. The body then adds the heading and one button and gap per backup row;
  // three rows would make 686 + 56 + 456 = 1198.
  const float backupsTop = kKeepingHeight + 3 * (kButtonHeight + kGap) + kMessageHeight;
  const float bodyHeight = backupsTop + kHeadingHeight + kRows * (kButtonHeight + kGap);
  const kit::WindowFrame frame = kit::MakeWindow(
      ctx, "Saves", "Saves", Vec2(kPanelWidth, 160.0f + bodyHeight + kit::kMargin), openButton);
  ui = &frame.root->AddComponent<SavesWindowUI>();
  ui->Window = frame.window;
  SceneObject& body = *frame.body;
  ui->keeping = &kit::MakeText(body, "Keeping", kit::Place::TopStrip(kKeepingHeight), "", kit::kSmallSize,
                               kit::color::kCream, TextAlign::Center, false);
  // A running offset that must take the same steps as the sum in backupsTop: export at 120, import
  // at 272, undo at 424, the message at 576, the backups heading at 686 and the first backup at
  // 742.
  float top = kKeepingHeight;
  MakePair(body, "Export", top, "Copy code", "Save file", ui->copyCode, ui->saveFile);
  top += kButtonHeight + kGap;
  MakePair(body, "Import", top, "Paste code", "Open file", ui->pasteCode, ui->openFile);
  top += kButtonHeight + kGap;
  // The third argument insets the button by 120 units, so it is narrower than the pairs above it.
  ui->undo = MakeWideButton(body, "Undo", kit::Place::TopStrip(kButtonHeight, top, 120.0f), "Undo import",
                            kit::color::kTeal, kit::color::kCream)
                 .button;
  top += kButtonHeight + kGap;
  ui->message = &kit::MakeText(body, "Message", kit::Place::TopStrip(kMessageHeight, top), "",
                               kit::kSmallSize, kit::color::kCoin, TextAlign::Center, false);
  top += kMessageHeight;
  SceneObject& heading = kit::MakeUi(body, "BackupsHeading", kit::Place::TopStrip(kHeadingHeight, top));
  kit::MakeText(heading, "Text", kit::Place::Margins(12.0f, 0.0f, 12.0f, 0.0f),
                "Backups (tap one to bring it back)", kit::kSmallSize, kit::color::kCreamMuted,
                TextAlign::Left, true);
  // The wrapper object is kept, not its text, so the heading is shown or hidden as one piece.
  ui->backupsHeading = &heading;
  top += kHeadingHeight;
  for (size_t i = 0; i < kRows; ++i) {
    kit::ButtonStyle style;
    style.face = kit::color::kTeal;
    style.label = " ";
    style.labelColor = kit::color::kCream;
    style.labelSize = kit::kSmallSize;
    const kit::IconButton row =
        kit::MakeButton(body, "Backup" + std::to_string(i),
                        kit::Place::TopStrip(kButtonHeight, top + i * (kButtonHeight + kGap)), style);
    // Button and label share the index. Row 1, for example, sits at 742 + 152 = 894, and the
    // label's text is filled in later through backupLabels.
    ui->backups[i] = row.button;
    ui->backupLabels[i] = row.label;
  }
  return frame;
}

// Reads the manager through its Instance, so the scene argument goes unnamed. Without a manager
// the snapshot is JSON null.
nlohmann::json SavesState(const Scene&) {
  const SavesManager* saves = SavesManager::Instance;
  if (!saves) return nullptr;
  // Starts from "kept" and is replaced for the two other cases tested below, so a further
  // StorageKeeping value would also read as "kept".
  const char* keeping = "kept";
  if (saves->Keeping() == StorageKeeping::Unknown) keeping = "unknown";
  if (saves->Keeping() == StorageKeeping::MayBeCleared) keeping = "mayBeCleared";
  // Created as an array so that having no backups is written as an empty list and not as null.
  nlohmann::json backups = nlohmann::json::array();
  for (const SavesManager::Backup& b : saves->Backups())
    backups.push_back({{"slot", b.slot}, {"exportedAt", b.exportedAt}, {"money", b.money}});
  nlohmann::json preview = nullptr;
  // The preview stays null until an import is waiting. Within it, nowMoney is null when there is
  // no current game to compare with, which keeps that apart from a game with no money.
  if (saves->preview) {
    const GameSummary& code = saves->preview->code;
    preview = {{"from", saves->preview->from},     {"exportedAt", code.exportedAt}, {"money", code.money},
               {"gems", code.gems},                {"level", code.level},           {"mergeLevel", code.mergeLevel},
               {"nowMoney", saves->preview->now ? nlohmann::json(saves->preview->now->money) : nlohmann::json(nullptr)}};
  }
  // The transfer service may be absent; askedToKeep is then false, because the && below stops at
  // the null pointer.
  const ITransferService* device = saves->GetScene().GetServices().transfer;
  // An empty message or export code is written as null, so a reader can test for presence. The
  // explicit json wrappers give both arms of each conditional the same type, which C++ requires
  // here.
  return {{"keeping", keeping},
          {"askedToKeep", device && device->AskedToKeep()},
          {"message", saves->message.empty() ? nlohmann::json(nullptr) : nlohmann::json(saves->message)},
          {"preview", preview},
          {"canUndo", saves->CanUndo()},
          {"backups", backups},
          {"backupsKept", saves->backupsKept},
          {"lastExport",
           saves->lastExportedCode.empty()
               ? nlohmann::json(nullptr)
               : nlohmann::json{{"money", saves->lastExportedMoney}, {"code", saves->lastExportedCode}}}};
}

}  // namespace

// The entry button goes inside the settings window, so BuildSettings has to run first. If that
// window, the canvas or the windows root is missing, the manager and the snapshot are still set up
// and the interface is left out without an error.
void BuildSaves(BuildContext& ctx) {
  SceneObject*& managers = ctx.named["Managers"];
  if (!managers) managers = &ctx.scene.CreateObject("Managers");
  // The manager is created before the windows and does not depend on them, so saves work in a
  // scene without a canvas.
  ctx.scene.CreateObject("SavesManager", managers).AddComponent<SavesManager>();

  // The entry sits in the settings window's footer, beside the statistics button.
  SceneObject* settingsBody = ctx.scene.Find("Canvas/Windows/Settings/Panel/Body");
  if (ctx.canvas && ctx.windows && settingsBody) {
    kit::ButtonStyle style;
    style.face = kit::color::kTeal;
    style.label = "Saves";
    style.labelColor = kit::color::kCream;
    const kit::IconButton open = kit::MakeButton(
        *settingsBody, "SavesButton", kit::Place::At(Vec2(1.0f, 1.0f), Vec2(200.0f, 130.0f)), style);
    // Filled by BuildSavesWindow on the next line, which is why dereferencing it for the preview
    // is valid.
    SavesWindowUI* ui = nullptr;
    // The opening button is passed as null because opening takes two steps here; the listener
    // below does both.
    const kit::WindowFrame saves = BuildSavesWindow(ctx, nullptr, ui);
    BuildPreviewWindow(ctx, *ui);
    // The settings window gives way to the saves window, as it does to the statistics.
    WindowObject* window = saves.window;
    // The close is asked of the manager without naming a window, so it comes before the open; in
    // the other order it could fall on the window just opened. The listener copies the window
    // pointer because the frame is a local.
    open.button->onClick.AddListener([window] {
      if (WindowsManager::Instance) WindowsManager::Instance->OnWindowClose();
      window->OnWindowOpen();
    });
  }
  ctx.AddState("savedGames", SavesState);
}

}  // namespace sh
