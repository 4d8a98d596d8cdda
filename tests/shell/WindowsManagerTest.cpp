// The window queue on a small hand-built scene: three windows, a background and a sound
// source that counts, so every step of a hand-over can be watched.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/audio/SoundSource.h"
#include "platform/engine/Scene.h"
#include "platform/ui/Widgets.h"
#include "shell/AudioManager.h"
#include "shell/WindowObject.h"
#include "shell/WindowsManager.h"

namespace sh {
namespace {

// Every test gets a freshly built scene, so the queue, the noted events and the click counts start
// empty. The tests drive it through window requests, button clicks or the back key, and read the
// outcome through Shown, Queue, Clicks and the noted events.
class WindowQueue : public ::testing::Test {
 protected:
  struct Window {
    SceneObject* root;
    SceneObject* content;
    WindowObject* window;
    Button* open;
  };

  void SetUp() override {
    scene.GetServices().sound = &sound;
    scene.BeginBuild();
    SceneObject& managers = scene.CreateObject("Managers");
    AudioManager& audio = scene.CreateObject("AudioManager", &managers).AddComponent<AudioManager>();
    audio.SoundEffectsSource = &sound;
    auto click = std::make_shared<AudioClip>();
    // Clicks looks the play count up under this name, so the two strings must stay the same.
    click->name = "click";
    audio.OnButtonPressEffect = click;
    manager = &scene.CreateObject("WindowsManager", &managers).AddComponent<WindowsManager>();
    background = &scene.CreateObject("Background");
    background->SetActive(false);
    manager->WindowBG = background;
    for (const char* name : {"A", "B", "C"}) windows.push_back(MakeWindow(name));
    scene.EndBuild();
    scene.Frame(0.0);  // start hooks bind the buttons
  }

  Window MakeWindow(const std::string& name) {
    SceneObject& root = scene.CreateObject(name);
    SceneObject& content = scene.CreateObject("Content", &root);
    // Only the content is hidden. The root, which carries the WindowObject, stays active.
    content.SetActive(false);
    WindowObject& window = root.AddComponent<WindowObject>();
    window.CloseButton = &scene.CreateObject("Close", &content).AddComponent<Button>();
    // The open button is created outside the window's own root, while the close button sits under
    // the content it hides.
    window.OpenButton = &scene.CreateObject("Open" + name).AddComponent<Button>();
    // The name is captured by value: the parameter refers to a temporary string that is gone once
    // the window has been made.
    window.OnWindowOpenEvent.AddListener([this, name] { Note("open " + name); });
    window.OnWindowCloseEvent.AddListener([this, name] { Note("close " + name); });
    return {&root, &content, &window, window.OpenButton};
  }

  // Each event notes whether the background was up at that moment.
  void Note(const std::string& what) {
    events.push_back(what + (background->ActiveSelf() ? " +bg" : " -bg"));
  }

  // The names run from the front of the queue to its back. The shown window stays at the front
  // until it is closed.
  std::vector<std::string> Queue() const {
    std::vector<std::string> names;
    for (const WindowObject* w : manager->QueueWindows) names.push_back(w->Owner().Name());
    return names;
  }
  std::string Shown() const {
    return manager->CurrentOpenedWindow ? manager->CurrentOpenedWindow->Owner().Name() : "none";
  }
  // A clip that was never played has no entry in the counts, which reads as zero clicks.
  int Clicks() const {
    const auto it = sound.PlayCounts().find("click");
    return it == sound.PlayCounts().end() ? 0 : it->second;
  }
  // The flag is up for exactly one frame, so a later frame does not take it for a second press.
  void PressBack() {
    scene.GetInput().backPressed = true;
    scene.Frame(Scene::kFixedStep);
    scene.GetInput().backPressed = false;
  }

  // Declared before the scene, which is given a pointer to it: members are destroyed in reverse
  // order, so the source outlives the scene.
  NullSoundSource sound;
  Scene scene{1};
  WindowsManager* manager = nullptr;
  SceneObject* background = nullptr;
  std::vector<Window> windows;
  std::vector<std::string> events;
};

using Strings = std::vector<std::string>;

TEST_F(WindowQueue, WindowsStartHiddenWithTheirRootsActive) {
  for (const Window& w : windows) {
    EXPECT_TRUE(w.root->ActiveSelf());
    EXPECT_FALSE(w.content->ActiveSelf());
  }
  EXPECT_FALSE(manager->IsAnyWindowOpen());
  EXPECT_FALSE(background->ActiveSelf());
  // Each test builds its own manager, so the shared pointer has to name this one and not that of
  // an earlier scene.
  EXPECT_EQ(WindowsManager::Instance, manager);
}

TEST_F(WindowQueue, RequestsAreShownOneAtATimeInTheOrderOfTheirFirstRequest) {
  windows[0].window->OnWindowOpen();
  windows[1].window->OnWindowOpen();
  windows[2].window->OnWindowOpen();
  windows[1].window->OnWindowOpen();  // already waiting: keeps its place
  EXPECT_EQ(Shown(), "A");
  EXPECT_EQ(Queue(), (Strings{"A", "B", "C"}));
  EXPECT_TRUE(windows[0].content->ActiveSelf());
  EXPECT_FALSE(windows[1].content->ActiveSelf());

  // Any window's close request closes the shown one.
  windows[2].window->OnWindowClose();
  EXPECT_EQ(Shown(), "B");
  EXPECT_EQ(Queue(), (Strings{"B", "C"}));
  EXPECT_FALSE(windows[0].content->ActiveSelf());
  EXPECT_TRUE(windows[1].content->ActiveSelf());
  manager->OnWindowClose();
  EXPECT_EQ(Shown(), "C");
  manager->OnWindowClose();
  EXPECT_EQ(Shown(), "none");
  EXPECT_TRUE(Queue().empty());
  EXPECT_FALSE(background->ActiveSelf());
  // The open event fires before the background is raised and the close event before it is lowered.
  // Each hand-over therefore reads "close +bg" and then "open -bg".
  EXPECT_EQ(events,
            (Strings{"open A -bg", "close A +bg", "open B -bg", "close B +bg", "open C -bg", "close C +bg"}));
}

TEST_F(WindowQueue, CloseButtonHandsOverWithinOneCallAndTheBackgroundComesStraightBack) {
  windows[0].open->onClick.Invoke();
  windows[1].open->onClick.Invoke();
  // The click on B's button only queues B: it brings no open event while A is shown.
  EXPECT_EQ(events, (Strings{"open A -bg"}));
  EXPECT_TRUE(background->ActiveSelf());
  events.clear();

  windows[0].window->CloseButton->onClick.Invoke();
  // The close event of A comes before the open event of B; the background was down only
  // in between, inside the same call.
  EXPECT_EQ(events, (Strings{"close A +bg", "open B -bg"}));
  EXPECT_TRUE(background->ActiveSelf());
  // A sound for the queued request of B would make this four.
  EXPECT_EQ(Clicks(), 3);  // open A, close A, open B
}

TEST_F(WindowQueue, RepeatedRequestForTheShownWindowAndStrayClosesChangeNothing) {
  manager->OnWindowClose();  // nothing shown
  PressBack();
  EXPECT_EQ(Clicks(), 0);
  EXPECT_TRUE(events.empty());

  windows[0].window->OnWindowOpen();
  // Taken after the first open, so the comparison below covers just the two repeated requests.
  const int clicks = Clicks();
  windows[0].window->OnWindowOpen();
  windows[0].open->onClick.Invoke();
  EXPECT_EQ(Clicks(), clicks);
  EXPECT_EQ(Queue(), (Strings{"A"}));
  EXPECT_EQ(events, (Strings{"open A -bg"}));
}

TEST_F(WindowQueue, BackKeyClosesTheShownWindowAndShowsTheNext) {
  windows[0].window->OnWindowOpen();
  windows[1].window->OnWindowOpen();
  PressBack();
  // One press closes one window. If B also answered the press that closed A, nothing would be
  // shown here.
  EXPECT_EQ(Shown(), "B");
  PressBack();
  EXPECT_EQ(Shown(), "none");
  EXPECT_FALSE(background->ActiveSelf());
}

TEST_F(WindowQueue, ADestroyedWindowLeavesTheQueue) {
  windows[0].window->OnWindowOpen();
  windows[1].window->OnWindowOpen();
  windows[2].window->OnWindowOpen();
  scene.Destroy(*windows[1].root);
  scene.Frame(Scene::kFixedStep);
  EXPECT_EQ(Queue(), (Strings{"A", "C"}));

  // Destroying the shown window, unlike closing it, does not hand over to the next one: nothing is
  // shown and the background goes down, although C is still queued.
  scene.Destroy(*windows[0].root);
  scene.Frame(Scene::kFixedStep);
  EXPECT_FALSE(manager->IsAnyWindowOpen());
  EXPECT_FALSE(background->ActiveSelf());
  // The next request shows the one still waiting.
  windows[2].window->OnWindowOpen();
  EXPECT_EQ(Shown(), "C");
  EXPECT_TRUE(background->ActiveSelf());
}

}  // namespace
}  // namespace sh
