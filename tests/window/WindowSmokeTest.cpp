// The window host end to end under Xvfb: a small scene drawn by the real renderer and read
// back, and SDL input turned into the game's one touch. Set SPOOLHAVEN_SMOKE_PNG to a path
// to keep the frame for a look.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/Scene.h"
#include "platform/host/HostBackend.h"
#include "platform/render/IconPainter.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/RenderComponents.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Widgets.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

namespace sh {
namespace {

constexpr float kClipHeight = 0.8f;
const Color kOrange(1.0f, 0.55f, 0.15f, 1.0f);
const Color kBlue(0.2f, 0.4f, 0.95f, 1.0f);
const Color kPanel(0.1f, 0.62f, 0.58f, 1.0f);
const Vec3 kEye(0.0f, 3.2f, 4.2f);
// The light comes from the upper left, a little from the front; the cup's shadow falls
// to its right, on this point of the floor.
const Vec3 kLightDirection(0.8f, -1.0f, -0.4f);
const Vec3 kInShadow(1.1f, 0.0f, -0.1f);
const Vec3 kTarget(0.0f, 0.7f, 0.0f);
constexpr float kFov = 50.0f;

std::unique_ptr<IHostBackend> OpenWindow(const WindowOptions& options = WindowOptions{}) {
  std::string error;
  auto backend = CreateWindowBackend(options, error);
  // Only a machine without any display is a reason to skip; a broken GL path is a failure.
  if (!backend && error.rfind("display:", 0) == 0) return nullptr;
  EXPECT_NE(backend, nullptr) << error;
  return backend;
}

Quat LookRotation(Vec3 direction) { return glm::quatLookAt(glm::normalize(direction), Vec3(0, 1, 0)); }

struct Frame {
  std::vector<uint8_t> rgba;
  int width = 0, height = 0;
  Vec4 At(int x, int y) const {
    const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
    return Vec4(p[0], p[1], p[2], p[3]) / 255.0f;
  }
  // Pixels in the rectangle for which `test` holds.
  int Count(Vec2 min, Vec2 max, const std::function<bool(Vec4)>& test) const {
    int n = 0;
    for (int y = std::max(0, int(min.y)); y < std::min(height, int(max.y)); ++y)
      for (int x = std::max(0, int(min.x)); x < std::min(width, int(max.x)); ++x) n += test(At(x, y));
    return n;
  }
};

bool Orange(Vec4 c) { return c.r > 0.55f && c.g > 0.2f && c.g < 0.8f && c.b < 0.35f && c.r - c.b > 0.4f; }
bool Blue(Vec4 c) { return c.b > 0.45f && c.b > c.r + 0.2f && c.b > c.g + 0.05f; }

// A printer frame whose local z is the world's up, as in the game, with a thick-walled cup
// standing in it that is printed up to half its height.
void BuildScene(Scene& scene) {
  SceneObject& camera = scene.CreateObject("Camera");
  camera.AddComponent<Camera>().fieldOfViewDegrees = kFov;
  camera.transform.localPosition = kEye;
  camera.transform.localRotation = LookRotation(kTarget - kEye);

  SceneObject& light = scene.CreateObject("Light");
  light.AddComponent<Light>();
  light.transform.localRotation = LookRotation(kLightDirection);

  SceneObject& floor = scene.CreateObject("Floor");
  floor.transform.localPosition = Vec3(0, -0.1f, 0);
  floor.AddComponent<MeshRenderer>(std::make_shared<const Mesh>(MeshBuilder::Box({8, 0.2f, 8})),
                                   Material(ShaderKind::Lit, Color(0.78f, 0.78f, 0.8f, 1)));

  SceneObject& printer = scene.CreateObject("Printer");
  printer.transform.localRotation = glm::angleAxis(glm::radians(-90.0f), Vec3(1, 0, 0));
  SceneObject& cup = scene.CreateObject("Cup", &printer);
  cup.transform.localRotation = glm::angleAxis(glm::radians(90.0f), Vec3(1, 0, 0));
  const Vec2 profile[] = {{0, 0}, {0.7f, 0}, {0.72f, 1.6f}, {0.45f, 1.6f}, {0.42f, 0.25f}, {0, 0.25f}};
  auto cupMesh = std::make_shared<const Mesh>(MeshBuilder::Lathe(profile, 48));
  Material printing(ShaderKind::Printing, kOrange);
  printing.SetColor("_InteriorColor", kBlue);
  printing.SetFloat("_ClipOffset", kClipHeight);
  cup.AddComponent<MeshRenderer>(cupMesh, printing);

  SceneObject& canvas = scene.CreateObject("Canvas");
  canvas.AddComponent<Canvas>();
  canvas.AddComponent<RectTransform>().Stretch();
  SceneObject& panel = scene.CreateObject("Panel", &canvas);
  auto& rect = panel.AddComponent<RectTransform>();
  rect.anchorMin = rect.anchorMax = rect.pivot = Vec2(0, 0);
  rect.sizeDelta = Vec2(1000, 200);
  panel.transform.localPosition = Vec3(40, 40, 0);
  auto& image = panel.AddComponent<Image>();
  image.color = kPanel;
  image.cornerRadius = 40;
  SceneObject& label = scene.CreateObject("Label", &panel);
  label.AddComponent<RectTransform>().Stretch(20);
  auto& text = label.AddComponent<Text>();
  text.text = "Spoolhaven\n$1.23M";
  text.fontSize = 64;
  text.bold = true;
  text.align = TextAlign::Left;

  // One painted icon and one drawn from a mesh, side by side on the panel's right.
  for (int i = 0; i < 2; ++i) {
    SceneObject& icon = scene.CreateObject(i ? "MeshIcon" : "CoinIcon", &panel);
    auto& r = icon.AddComponent<RectTransform>();
    r.anchorMin = r.anchorMax = Vec2(1, 0.5f);
    r.sizeDelta = Vec2(170, 170);
    icon.transform.localPosition = Vec3(-100.0f - 190.0f * static_cast<float>(i), 0, 0);
    auto& picture = icon.AddComponent<Image>();
    if (i == 0) {
      picture.picture = PaintIcon("coin");
    } else {
      // A broad foot under a slim post: upright only if the icon is.
      const Mesh foot = MeshBuilder::Box({1.0f, 0.3f, 1.0f}), post = MeshBuilder::Box({0.3f, 1.0f, 0.3f});
      const MeshPart parts[] = {{&foot, glm::translate(Mat4(1), Vec3(0, 0.15f, 0))},
                                {&post, glm::translate(Mat4(1), Vec3(0, 0.8f, 0))}};
      auto p = std::make_shared<Picture>();
      p->name = "post icon";
      p->iconMesh = std::make_shared<const Mesh>(MeshBuilder::Merge(parts));
      p->iconColor = kBlue;
      picture.picture = p;
    }
  }
}

Vec2 Project(Vec3 world, const Frame& f) {
  const Mat4 view = glm::lookAt(kEye, kTarget, Vec3(0, 1, 0));
  const Mat4 projection =
      glm::perspective(glm::radians(kFov), float(f.width) / float(f.height), 0.1f, 200.0f);
  const Vec4 clip = projection * view * Vec4(world, 1.0f);
  const Vec3 ndc = Vec3(clip) / clip.w;
  return Vec2((ndc.x * 0.5f + 0.5f) * f.width, (0.5f - ndc.y * 0.5f) * f.height);
}

// The frame as the player's screenshot has it: written as PNG by the backend, read back.
Frame Capture(IHostBackend& backend) {
  Frame f;
  const std::string path = ::testing::TempDir() + "spoolhaven_smoke.png";
  if (!backend.SaveScreenshot(path)) return f;
  int channels = 0;
  if (uint8_t* pixels = stbi_load(path.c_str(), &f.width, &f.height, &channels, 4)) {
    f.rgba.assign(pixels, pixels + static_cast<size_t>(f.width) * f.height * 4);
    stbi_image_free(pixels);
  }
  std::remove(path.c_str());
  return f;
}

void RunFrames(IHostBackend& backend, Scene& scene, int frames) {
  for (int i = 0; i < frames; ++i) {
    backend.PollEvents(scene.GetInput());
    scene.Frame(backend.NextFrameDelta(), [&] { backend.Present(scene); });
  }
}

TEST(WindowSmoke, DrawsTheSceneTheClippedCupAndTheUi) {
  auto backend = OpenWindow();
  if (!backend) {
    GTEST_SKIP() << "no display";
  }
  ASSERT_TRUE(backend->HasWindow());
  Scene scene;
  BuildScene(scene);
  RunFrames(*backend, scene, 3);
  if (const char* path = std::getenv("SPOOLHAVEN_SMOKE_PNG")) {
    EXPECT_TRUE(backend->SaveScreenshot(path));
  }

  const Frame f = Capture(*backend);
  ASSERT_FALSE(f.rgba.empty());
  ASSERT_EQ(Vec2(f.width, f.height), backend->ScreenSize());
  ASSERT_EQ(scene.GetInput().screenSize, backend->ScreenSize());

  // The printed half of the cup's front wall is orange.
  const Vec2 wall = Project({0, 0.4f, 0.71f}, f);
  EXPECT_GT(f.Count(wall - 6.0f, wall + 6.0f, Orange), 100);
  // Above the clip height nothing orange is left: the cut removed the upper half.
  // That is everything above the far edge of the cut, up to where the whole cup's rim would be.
  const Vec2 rimLeft = Project({-0.72f, 1.6f, -0.72f}, f), rimRight = Project({0.72f, 1.6f, -0.72f}, f);
  const Vec2 aboveMin(rimLeft.x, rimLeft.y - 10),
      aboveMax(rimRight.x, Project({0, kClipHeight, -0.72f}, f).y - 3);
  ASSERT_LT(aboveMin.y, aboveMax.y);
  EXPECT_EQ(f.Count(aboveMin, aboveMax, Orange), 0);
  // Through the cut, the wall's inside shows in the interior colour.
  const Vec2 cutNear = Project({0, kClipHeight, 0.58f}, f), cutFar = Project({0, kClipHeight, -0.58f}, f);
  EXPECT_GT(f.Count(Vec2(cutNear.x - 60, cutFar.y - 10), Vec2(cutNear.x + 60, cutNear.y + 10), Blue), 50);
  // The floor is lit grey, and the cup casts its shadow on it.
  const Vec2 floorLit = Project({-1.6f, 0.0f, 1.2f}, f), floorShadow = Project(kInShadow, f);
  const Vec4 lit = f.At(int(floorLit.x), int(floorLit.y)),
             shade = f.At(int(floorShadow.x), int(floorShadow.y));
  EXPECT_NEAR(lit.r, lit.b, 0.12f);
  EXPECT_GT(lit.r, 0.5f);
  EXPECT_LT(glm::length(Vec3(shade)), glm::length(Vec3(lit)) * 0.85f);

  // The panel shows its tint between the text and the icons, its rounded corner is cut.
  const float px = f.width / 1080.0f;
  const Vec4 panel = f.At(int(600 * px), int(225 * px));
  EXPECT_NEAR(panel.r, kPanel.r, 0.05f);
  EXPECT_NEAR(panel.g, kPanel.g, 0.05f);
  EXPECT_NEAR(panel.b, kPanel.b, 0.05f);
  const Vec4 corner = f.At(int(42 * px), int(42 * px));
  EXPECT_GT(glm::distance(Vec3(corner), Vec3(kPanel)), 0.15f);
  // The label draws white glyphs on the panel.
  const auto white = [](Vec4 c) { return c.r > 0.85f && c.g > 0.85f && c.b > 0.85f; };
  EXPECT_GT(f.Count(Vec2(60, 60) * px, Vec2(420, 220) * px, white), 200);
  // The painted coin is gold, the mesh icon is the cup in its icon colour.
  const auto gold = [](Vec4 c) { return c.r > 0.75f && c.g > 0.45f && c.b < 0.35f; };
  const Vec2 coin = Vec2(1040 - 100, 140) * px, meshIcon = Vec2(1040 - 290, 140) * px;
  EXPECT_GT(f.Count(coin - 60.0f * px, coin + 60.0f * px, gold), 500);
  const float third = 170.0f / 3.0f * px;
  const int top = f.Count(meshIcon - Vec2(85, 85) * px, meshIcon + Vec2(85 * px, third - 85 * px), Blue);
  const int bottom = f.Count(meshIcon + Vec2(-85 * px, 85 * px - third), meshIcon + Vec2(85, 85) * px, Blue);
  EXPECT_GT(top + bottom, 300);
  EXPECT_GT(bottom, top * 2) << "the mesh icon stands on its head";
}

Frame Load(const std::string& path) {
  Frame f;
  int channels = 0;
  if (uint8_t* pixels = stbi_load(path.c_str(), &f.width, &f.height, &channels, 4)) {
    f.rgba.assign(pixels, pixels + static_cast<size_t>(f.width) * f.height * 4);
    stbi_image_free(pixels);
  }
  return f;
}

// The smoke scene at fixed quality levels against the pictures it made when its look was
// last approved (on Mesa's llvmpipe, as the suite runs under Xvfb), so that a change to a
// shader or a pass cannot alter the picture unnoticed. Drivers round differently, so a few
// pixels may differ a little; the mean may not drift. SPOOLHAVEN_WRITE_REFERENCE=1 writes
// new references after a change of look that was looked at and approved.
TEST(WindowSmoke, TheFrameMatchesItsReferenceImage) {
  for (const QualityLevel level : {QualityLevel::High, QualityLevel::Low}) {
    const std::string name = std::string("smoke-") + QualityLevelName(level) + ".png";
    SCOPED_TRACE(name);
    WindowOptions options;
    options.quality = level;
    auto backend = OpenWindow(options);
    if (!backend) {
      GTEST_SKIP() << "no display";
    }
    Scene scene;
    BuildScene(scene);
    RunFrames(*backend, scene, 3);
    const Frame f = Capture(*backend);
    ASSERT_FALSE(f.rgba.empty());
    const std::string path = std::string(SPOOLHAVEN_REFERENCE_DIR) + "/" + name;
    if (std::getenv("SPOOLHAVEN_WRITE_REFERENCE")) {
      ASSERT_TRUE(stbi_write_png(path.c_str(), f.width, f.height, 4, f.rgba.data(), f.width * 4));
      continue;
    }
    const Frame reference = Load(path);
    ASSERT_EQ(reference.width, f.width) << path;
    ASSERT_EQ(reference.height, f.height);
    double sum = 0;
    int far = 0;
    for (size_t i = 0; i < f.rgba.size(); i += 4) {
      int worst = 0;
      for (int k = 0; k < 3; ++k) {
        const int d = std::abs(int(f.rgba[i + k]) - int(reference.rgba[i + k]));
        sum += d;
        worst = std::max(worst, d);
      }
      far += worst > 40;
    }
    const double pixels = f.rgba.size() / 4.0;
    EXPECT_LT(sum / (pixels * 3), 1.0) << "mean difference per channel, of 255";
    EXPECT_LT(far, pixels * 0.003) << "pixels that differ by more than 40 of 255";
  }
}

TEST(WindowSmoke, AMinimisedWindowDrawsNothing) {
  auto backend = OpenWindow();
  if (!backend) {
    GTEST_SKIP() << "no display";
  }
  Scene scene;
  BuildScene(scene);
  RunFrames(*backend, scene, 2);
  const Frame before = Capture(*backend);
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_MINIMIZED;
  ASSERT_EQ(SDL_PushEvent(&e), 1);
  backend->PollEvents(scene.GetInput());
  scene.Find("Camera")->transform.localPosition += Vec3(1.5f, 0, 0);
  // An event waiting keeps the unseen frame from waiting for one.
  SDL_Event user{};
  user.type = SDL_USEREVENT;
  ASSERT_EQ(SDL_PushEvent(&user), 1);
  backend->Present(scene);
  EXPECT_EQ(Capture(*backend).rgba, before.rgba) << "the minimised window drew a frame";
  e.window.event = SDL_WINDOWEVENT_RESTORED;
  ASSERT_EQ(SDL_PushEvent(&e), 1);
  HostEvents events;
  for (int i = 0; i < 3 && !events.resume; ++i) events = backend->PollEvents(scene.GetInput());
  ASSERT_TRUE(events.resume);
  backend->Present(scene);
  EXPECT_NE(Capture(*backend).rgba, before.rgba) << "drawing goes on once it is back";
}

// Feeds SDL events as a desktop would and reads the touch the game sees after each poll.
class WindowInput : public ::testing::Test {
 protected:
  void SetUp() override {
    backend_ = OpenWindow();
    if (!backend_) {
      GTEST_SKIP() << "no display";
    }
    scale_ = backend_->ScreenSize().x / static_cast<float>(WindowOptions{}.width);
    backend_->PollEvents(input_);  // drains what the window itself queued at opening
  }
  static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1); }
  static void Mouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = x;
      e.motion.y = y;
    } else {
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = x;
      e.button.y = y;
    }
    Push(e);
  }
  static void Window(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    Push(e);
  }
  HostEvents Poll() { return backend_->PollEvents(input_); }

  std::unique_ptr<IHostBackend> backend_;
  Input input_;
  float scale_ = 1.0f;
};

TEST_F(WindowInput, TheMouseIsOneFingerFrameByFrame) {
  struct Step {
    std::function<void()> push;
    int touchCount;
    TouchPhase phase;
    Vec2 position, delta;
  };
  const Step steps[] = {
      {[] { Mouse(SDL_MOUSEBUTTONDOWN, 100, 200); }, 1, TouchPhase::Began, {100, 200}, {0, 0}},
      {[] {
         Mouse(SDL_MOUSEMOTION, 130, 200);
         Mouse(SDL_MOUSEMOTION, 150, 210);
       },
       1,
       TouchPhase::Moved,
       {150, 210},
       {50, 10}},
      {[] {}, 1, TouchPhase::Stationary, {150, 210}, {0, 0}},
      {[] { Mouse(SDL_MOUSEBUTTONUP, 152, 210); }, 1, TouchPhase::Ended, {152, 210}, {2, 0}},
      {[] {}, 0, TouchPhase::Ended, {}, {}},
      // A quick click inside one frame still shows both ends, one frame apart.
      {[] {
         Mouse(SDL_MOUSEBUTTONDOWN, 10, 20);
         Mouse(SDL_MOUSEBUTTONUP, 10, 20);
       },
       1,
       TouchPhase::Began,
       {10, 20},
       {0, 0}},
      {[] {}, 1, TouchPhase::Ended, {10, 20}, {0, 0}},
      // Motion with no button held is no touch.
      {[] { Mouse(SDL_MOUSEMOTION, 300, 300); }, 0, TouchPhase::Ended, {}, {}},
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE("step " + std::to_string(i));
    steps[i].push();
    Poll();
    ASSERT_EQ(input_.touchCount, steps[i].touchCount);
    if (steps[i].touchCount == 0) continue;
    EXPECT_EQ(input_.touches[0].phase, steps[i].phase);
    EXPECT_EQ(input_.touches[0].position, steps[i].position * scale_);
    EXPECT_EQ(input_.touches[0].deltaPosition, steps[i].delta * scale_);
  }
}

TEST_F(WindowInput, BackKeyLifecycleAndQuit) {
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_ESCAPE;
  Push(key);
  EXPECT_TRUE(Poll().quit == false && input_.backPressed);
  EXPECT_FALSE((Poll(), input_.backPressed)) << "the back key counts in the frame it went down only";

  Window(SDL_WINDOWEVENT_FOCUS_LOST);
  HostEvents e = Poll();
  EXPECT_TRUE(e.pause);
  EXPECT_FALSE(e.resume);
  Window(SDL_WINDOWEVENT_MINIMIZED);
  Window(SDL_WINDOWEVENT_FOCUS_GAINED);
  e = Poll();
  EXPECT_FALSE(e.pause || e.resume) << "still minimised";
  Window(SDL_WINDOWEVENT_RESTORED);
  e = Poll();
  EXPECT_TRUE(e.resume);
  // Gone and back within one frame is no trip away.
  Window(SDL_WINDOWEVENT_FOCUS_LOST);
  Window(SDL_WINDOWEVENT_FOCUS_GAINED);
  e = Poll();
  EXPECT_FALSE(e.pause || e.resume);

  SDL_Event quit{};
  quit.type = SDL_QUIT;
  Push(quit);
  EXPECT_TRUE(Poll().quit);
  Window(SDL_WINDOWEVENT_CLOSE);
  EXPECT_TRUE(Poll().quit);
}

}  // namespace
}  // namespace sh
