// The UI half of the GL renderer, drawn into a hidden window's context and read back.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/engine/Scene.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/RenderComponents.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/render/gl/GlRendererState.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Widgets.h"

namespace sh {
namespace {

// 1080 x 1920 canvas units on 270 x 480 pixels: a quarter pixel per unit.
constexpr int kWidth = 270, kHeight = 480;
const Color kRed(1, 0, 0, 1);

class GlRendererTest : public ::testing::Test {
 protected:
  // The dialect of the context: desktop GL 3.3 core, or GLES 3.0 as phones and browsers have it.
  virtual bool Es() const { return false; }

  void SetUp() override {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      GTEST_SKIP() << "no display: " << SDL_GetError();
    }
    video_ = true;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, Es() ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        Es() ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    window_ = SDL_CreateWindow("test", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(window_, nullptr) << SDL_GetError();
    context_ = SDL_GL_CreateContext(window_);
    if (!context_ && Es()) {
      GTEST_SKIP() << "no GLES 3.0 context here: " << SDL_GetError();
    }
    ASSERT_NE(context_, nullptr) << SDL_GetError();
    std::string error;
    renderer_ = GlRenderer::Create(GlRendererOptions{}, error);
    ASSERT_NE(renderer_, nullptr) << error;
    canvas_ = &scene_.CreateObject("Canvas");
    canvas_->AddComponent<Canvas>();
    canvas_->AddComponent<RectTransform>().Stretch();
    scene_.GetInput().screenSize = Vec2(kWidth, kHeight);
  }
  void TearDown() override {
    renderer_.reset();
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  // A camera looking down -z from `eye` and the default light.
  void AddCamera(Vec3 eye, Vec3 target) {
    SceneObject& camera = scene_.CreateObject("Camera");
    camera.AddComponent<Camera>();
    camera.transform.localPosition = eye;
    camera.transform.localRotation = glm::quatLookAt(glm::normalize(target - eye), Vec3(0, 1, 0));
    scene_.CreateObject("Light").AddComponent<Light>();
  }
  SceneObject& AddBox(const std::string& name, Vec3 position, Color color = kRed) {
    SceneObject& box = scene_.CreateObject(name);
    box.transform.localPosition = position;
    box.AddComponent<MeshRenderer>(std::make_shared<const Mesh>(MeshBuilder::Box({1.0f, 1.0f, 1.0f})),
                                   Material(ShaderKind::Lit, color));
    return box;
  }

  // A UI object of `size` canvas units centred on the canvas.
  SceneObject& Centered(const std::string& name, Vec2 size) {
    SceneObject& o = scene_.CreateObject(name, canvas_);
    o.AddComponent<RectTransform>().sizeDelta = size;
    return o;
  }

  void Draw() {
    renderer_->Render(scene_, kWidth, kHeight);
    int w = 0, h = 0;
    ASSERT_TRUE(renderer_->ReadPixels(pixels_, w, h));
    ASSERT_EQ(w, kWidth);
    ASSERT_EQ(h, kHeight);
  }
  Vec4 At(float x, float y) const {
    const uint8_t* p = &pixels_[(static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 4];
    return Vec4(p[0], p[1], p[2], p[3]) / 255.0f;
  }
  bool IsRed(float x, float y) const {
    const Vec4 c = At(x, y);
    return c.r > 0.9f && c.g < 0.1f && c.b < 0.1f;
  }

  bool IsWhite(float x, float y) const { return glm::all(glm::greaterThan(Vec3(At(x, y)), Vec3(0.85f))); }

  bool video_ = false;
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  std::unique_ptr<GlRenderer> renderer_;
  Scene scene_;
  SceneObject* canvas_ = nullptr;
  std::vector<uint8_t> pixels_;
};

TEST_F(GlRendererTest, NothingToReadBeforeTheFirstFrame) {
  int w = 0, h = 0;
  EXPECT_FALSE(renderer_->ReadPixels(pixels_, w, h));
}

TEST_F(GlRendererTest, FillShowsAFractionFromTheLeftOrFromTheBottom) {
  // 800 x 400 units: pixels 35..235 across, 190..290 down.
  Image& image = Centered("Bar", {800, 400}).AddComponent<Image>();
  image.color = kRed;
  struct Case {
    FillMethod method;
    float fill;
    Vec2 shown, hidden;
  };
  const Case cases[] = {
      {FillMethod::Horizontal, 0.3f, {45, 240}, {135, 240}},
      {FillMethod::Horizontal, 1.0f, {230, 240}, {30, 240}},
      {FillMethod::Vertical, 0.3f, {135, 282}, {135, 240}},
      {FillMethod::Vertical, 0.0f, {0, 0}, {135, 286}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.fill));
    image.fillMethod = c.method;
    image.fillAmount = c.fill;
    Draw();
    if (c.fill > 0) {
      EXPECT_TRUE(IsRed(c.shown.x, c.shown.y));
    }
    EXPECT_FALSE(IsRed(c.hidden.x, c.hidden.y));
  }
}

TEST_F(GlRendererTest, PicturesKeepTheirAspectAndRoundedCornersCut) {
  auto wide = std::make_shared<Picture>();
  wide->width = 8;
  wide->height = 4;
  wide->rgba.assign(8 * 4 * 4, 255);
  Image& image = Centered("Picture", {400, 400}).AddComponent<Image>();  // pixels 85..185, 190..290
  image.picture = wide;
  image.color = kRed;
  image.preserveAspect = true;
  Draw();
  EXPECT_TRUE(IsRed(135, 240));
  EXPECT_FALSE(IsRed(135, 200)) << "a 2:1 picture leaves the top quarter of a square empty";
  EXPECT_TRUE(IsRed(87, 217));

  image.preserveAspect = false;
  image.cornerRadius = 100;  // 25 pixels
  Draw();
  EXPECT_TRUE(IsRed(135, 192));
  EXPECT_FALSE(IsRed(87, 192)) << "the corner is rounded off";
  EXPECT_TRUE(IsRed(87, 240));
}

// A picture painted at its first use gives its pixels up once they are in a texture; when
// the texture has been freed for going unused, the picture is painted and drawn again.
TEST_F(GlRendererTest, APaintedPictureIsDrawnAgainAfterItsTextureWasFreed) {
  auto painted = std::make_shared<Picture>();
  painted->width = painted->height = 4;
  int paints = 0;
  painted->PaintLater([&paints] {
    ++paints;
    return std::vector<uint8_t>(4 * 4 * 4, 255);
  });
  SceneObject& holder = Centered("Painted", {400, 400});
  Image& image = holder.AddComponent<Image>();
  image.picture = painted;
  image.color = kRed;
  Draw();
  EXPECT_TRUE(IsRed(kWidth / 2, kHeight / 2));
  EXPECT_EQ(paints, 1);
  EXPECT_EQ(renderer_->Stats().pictures, 1u);

  holder.SetActive(false);
  for (int i = 0; i < 700 && renderer_->Stats().pictures > 0; ++i) renderer_->Render(scene_, kWidth, kHeight);
  ASSERT_EQ(renderer_->Stats().pictures, 0u) << "an unused texture is freed";
  holder.SetActive(true);
  Draw();
  EXPECT_TRUE(IsRed(kWidth / 2, kHeight / 2));
  EXPECT_EQ(paints, 2);
}

TEST_F(GlRendererTest, TextsAlignInTheirRect) {
  SceneObject& label = Centered("Label", {1000, 200});  // pixels 10..260
  Text& text = label.AddComponent<Text>();
  text.text = "MM";
  text.fontSize = 80;
  text.color = kRed;
  for (const TextAlign align : {TextAlign::Left, TextAlign::Center, TextAlign::Right}) {
    text.align = align;
    Draw();
    float sum = 0, count = 0;
    for (int y = 215; y < 265; ++y)
      for (int x = 0; x < kWidth; ++x)
        if (IsRed(x, y)) sum += x, ++count;
    ASSERT_GT(count, 50) << "no glyphs drawn";
    const float centre = sum / count;
    const float expected[] = {25.0f, 135.0f, 245.0f};
    EXPECT_NEAR(centre, expected[static_cast<int>(align)], 10.0f);
  }
}

TEST_F(GlRendererTest, ATextThatChangesEveryFrameDoesNotPileUpTextures) {
  Text& text = Centered("Counter", {600, 120}).AddComponent<Text>();
  for (int frame = 0; frame < 250; ++frame) {
    text.text = "$" + std::to_string(frame);
    renderer_->Render(scene_, kWidth, kHeight);
  }
  EXPECT_LT(renderer_->Stats().texts, 150u);
  EXPECT_GE(renderer_->Stats().texts, 1u);
}

TEST_F(GlRendererTest, TextsShareOneDrawAndTheRoomsOfOldTextsAreTakenAgain) {
  // A large counter that changes every few frames, and a label beside it: a hundred texts
  // in turn, more than the atlas holds at once, so it goes on only by reusing rooms.
  SceneObject& counter = Centered("Counter", {500, 200});
  counter.transform.localPosition = Vec3(-250, 0, 0);
  Text& count = counter.AddComponent<Text>();
  count.fontSize = 160;
  count.color = kRed;
  SceneObject& label = Centered("Label", {500, 200});
  label.transform.localPosition = Vec3(250, 0, 0);
  Text& name = label.AddComponent<Text>();
  name.text = "Coins";
  name.fontSize = 160;
  for (int frame = 0; frame < 400; ++frame) {
    count.text = "$" + std::to_string(1000 + frame / 4);
    renderer_->Render(scene_, kWidth, kHeight);
  }
  renderer_->RedrawAll();
  Draw();
  EXPECT_EQ(renderer_->Stats().drawCalls, 2) << "the backdrop and both texts in one draw";
  int red = 0;
  for (int y = 220; y < 260; ++y)
    for (int x = 0; x < kWidth / 2; ++x) red += IsRed(x, y);
  EXPECT_GT(red, 100) << "the counter's glyphs";
  EXPECT_LT(renderer_->Stats().texts, 60u);
}

TEST_F(GlRendererTest, OnlyWhatTheCameraSeesIsDrawnAndOnlyWhatCastsIntoItIsInTheShadowMap) {
  AddCamera(Vec3(0, 0, 6), Vec3(0, 0, 0));
  AddBox("Seen", Vec3(0));
  // Behind the camera; the fixture's light shines along -z, so the middle one stands on the
  // light's path to the seen box and shades the face turned to the camera.
  for (int i = 0; i < 10; ++i) AddBox("Behind" + std::to_string(i), Vec3(i * 3.0f - 15.0f, 0, 40));
  const Vec3 up = -glm::normalize(Vec3(-0.35f, -0.85f, -0.4f));
  AddBox("Overhead", up * 12.0f);
  Draw();
  GlRendererStats stats = renderer_->Stats();
  EXPECT_EQ(stats.culled, 11);
  // The seen box casts on nothing else in view: a lone box stays out of the map.
  EXPECT_EQ(stats.shadowCasters, 1) << "the box on the light's path";
  // That box into the shadow map, the seen one and the backdrop.
  EXPECT_EQ(stats.drawCalls, 3);
  const float shaded = At(kWidth / 2, kHeight / 2).r;
  EXPECT_GT(shaded, 0.3f);
  // Off the light's path it casts into the view no more, and the face is lit.
  scene_.Find("Behind5")->transform.localPosition.y = 8.0f;
  Draw();
  EXPECT_EQ(renderer_->Stats().shadowCasters, 0);
  EXPECT_GT(At(kWidth / 2, kHeight / 2).r, shaded + 0.05f);
}

// A closed box on the world's axes that nothing in view lies behind, along the light, darkens
// nothing: the floor under the printers, the walls behind them. Such a slab stays out of the
// shadow map until something in view reaches under it.
TEST_F(GlRendererTest, ASlabWithNothingBehindItAlongTheLightStaysOutOfTheShadowMap) {
  AddCamera(Vec3(0, 3, 7), Vec3(0, 0, 0));
  scene_.Find("Light")->transform.localRotation =
      glm::quatLookAt(glm::normalize(Vec3(-0.35f, -0.85f, -0.4f)), Vec3(0, 1, 0));
  SceneObject& floor = scene_.CreateObject("Floor");
  floor.transform.localPosition = Vec3(0, -0.8f, 0);
  floor.AddComponent<MeshRenderer>(std::make_shared<const Mesh>(MeshBuilder::Box({12.0f, 0.6f, 12.0f})),
                                   Material(ShaderKind::Lit, Color(0.8f, 0.8f, 0.7f, 1.0f)));
  AddBox("OnTheFloor", Vec3(0));
  Draw();
  EXPECT_EQ(renderer_->Stats().shadowCasters, 1) << "the box; the floor shades nothing";
  // The box's shadow still falls on the floor: left of the box, away from the light, the
  // floor is darker than beside it on the right.
  EXPECT_LT(At(kWidth * 0.33f, kHeight * 0.55f).r, At(kWidth * 0.7f, kHeight * 0.55f).r - 0.1f);
  // A box under the floor, in the frustum: the floor now shades it and goes into the map.
  AddBox("Under", Vec3(0, -2.5f, 0));
  Draw();
  EXPECT_EQ(renderer_->Stats().shadowCasters, 2) << "the box, and the floor over the one under it";
}

TEST_F(GlRendererTest, AnOpaqueFullScreenPanelHidesTheViewAndEverythingUnderIt) {
  AddCamera(Vec3(0, 0, 6), Vec3(0, 0, 0));
  AddBox("Box", Vec3(0));
  Centered("Badge", {200, 200}).AddComponent<Image>().color = Color(0, 0, 1, 1);
  SceneObject& cover = scene_.CreateObject("Cover", canvas_);
  cover.AddComponent<RectTransform>().Stretch();
  Image& panel = cover.AddComponent<Image>();
  panel.color = Color(0, 1, 0, 1);
  Draw();
  EXPECT_EQ(renderer_->Stats().drawCalls, 1);
  EXPECT_EQ(renderer_->Stats().uiQuads, 1);
  EXPECT_GT(At(kWidth / 2, kHeight / 2).g, 0.95f);
  // A see-through panel hides nothing.
  panel.color = Color(0, 1, 0, 0.5f);
  Draw();
  // The box and the backdrop, then the badge and the panel (a lone box darkens nothing, so
  // no shadow map is drawn).
  EXPECT_GE(renderer_->Stats().drawCalls, 3);
  EXPECT_EQ(renderer_->Stats().culled, 0);
  EXPECT_GT(At(kWidth / 2, kHeight / 2).b, 0.3f) << "the badge shows through";
}

TEST_F(GlRendererTest, RunsOfTheSameKindOfElementGoOutInOneDraw) {
  std::vector<Image*> tiles;
  for (int i = 0; i < 20; ++i) {
    SceneObject& tile = scene_.CreateObject("Tile" + std::to_string(i), canvas_);
    RectTransform& r = tile.AddComponent<RectTransform>();
    r.sizeDelta = Vec2(40, 40);
    tile.transform.localPosition = Vec3(-400.0f + 42.0f * static_cast<float>(i), 0, 0);
    tiles.push_back(&tile.AddComponent<Image>());
    tiles.back()->color = kRed;
  }
  // With no camera, the backdrop is one draw; the tiles are the other.
  Draw();
  EXPECT_EQ(renderer_->Stats().drawCalls, 2);
  EXPECT_EQ(renderer_->Stats().uiQuads, 20);
  tiles[10]->cornerRadius = 8;  // another program, in the middle of the run
  Draw();
  EXPECT_EQ(renderer_->Stats().drawCalls, 4);
  EXPECT_TRUE(IsRed(kWidth / 2 - 100.0f / 4, kHeight / 2)) << "order and placement kept";
}

TEST_F(GlRendererTest, QuadsOfAKindShareADrawWhereNothingBetweenOverlapsThem) {
  const auto add = [&](const std::string& name, Vec2 at, Vec2 size, Color color,
                       float radius) -> SceneObject& {
    SceneObject& o = scene_.CreateObject(name, canvas_);
    o.AddComponent<RectTransform>().sizeDelta = size;
    o.transform.localPosition = Vec3(at, 0.0f);
    Image& image = o.AddComponent<Image>();
    image.color = color;
    image.cornerRadius = radius;
    return o;
  };
  // A row of cards, each a rounded panel with a square on it: in the painter's order the
  // two kinds alternate, but no card overlaps another.
  std::vector<SceneObject*> squares;
  for (int i = 0; i < 8; ++i) {
    const Vec2 at(-420.0f + 120.0f * static_cast<float>(i), 400.0f);
    add("Card" + std::to_string(i), at, {100, 100}, Color(0.2f, 0.2f, 0.8f, 1.0f), 20.0f);
    squares.push_back(&add("Square" + std::to_string(i), at, {40, 40}, kRed, 0.0f));
  }
  // Three that overlap in turn: the last, a square again, stays on top of the rounded one.
  add("Under", {0, -200}, {200, 200}, kRed, 0.0f);
  add("Middle", {0, -200}, {160, 160}, Color(0, 0, 1, 1), 10.0f);
  add("Top", {0, -200}, {80, 80}, Color(0, 1, 0, 1), 0.0f);
  Draw();
  // The backdrop, the cards' panels, their squares with Under, Middle, Top (in order 19).
  EXPECT_EQ(renderer_->Stats().drawCalls, 5);
  const float cx = kWidth / 2.0f, cy = kHeight / 2.0f - 50.0f;
  EXPECT_GT(At(cx, cy).g, 0.9f) << "Top over Middle";
  EXPECT_GT(At(cx + 15, cy).b, 0.9f) << "Middle over Under";
  EXPECT_TRUE(IsRed(cx + 23, cy)) << "Under";
  EXPECT_TRUE(IsRed(cx - 105 + 30 * 3, kHeight / 2.0f + 100.0f)) << "a square on its card";

  // One square moves: the frame is drawn in the part it left and reached, and there only
  // the batches with a quad in that part are drawn.
  squares[3]->transform.localPosition.x += 8.0f;
  Draw();
  ASSERT_FALSE(renderer_->Stats().wholeFrame);
  EXPECT_EQ(renderer_->Stats().drawCalls, 3) << "the backdrop, the panels and the squares";
  const std::vector<uint8_t> part = pixels_;
  renderer_->RedrawAll();
  Draw();
  EXPECT_TRUE(part == pixels_) << "the same picture as a whole frame";
}

TEST_F(GlRendererTest, QualityLevelsSetMultisamplingAndTheShadowMap) {
  ASSERT_TRUE(renderer_->SetQuality(QualityLevel::High));
  AddCamera(Vec3(0, 0, 6), Vec3(0, 0, 0));
  AddBox("Box", Vec3(0));
  Draw();
  GlRendererStats stats = renderer_->Stats();
  EXPECT_GT(stats.msaaSamples, 1);
  EXPECT_EQ(stats.shadowMapSize, 2048);
  EXPECT_EQ(stats.scale, 1.0f);
  ASSERT_TRUE(renderer_->SetQuality(QualityLevel::Low));
  Draw();
  stats = renderer_->Stats();
  EXPECT_EQ(stats.msaaSamples, 0);
  EXPECT_EQ(stats.shadowMapSize, 512) << "no finer than the 480 pixels of the view it shades";
  EXPECT_TRUE(At(kWidth / 2, kHeight / 2).r > 0.3f);
}

TEST_F(GlRendererTest, ProgramsComeBackFromTheCacheAndADamagedOrStaleCacheIsRebuilt) {
  const std::filesystem::path folder =
      std::filesystem::path(::testing::TempDir()) / "spoolhaven-program-cache";
  std::filesystem::remove_all(folder);
  GlRendererOptions options;
  options.programCacheFolder = folder.string();
  auto make = [&] {
    renderer_.reset();
    std::string error;
    renderer_ = GlRenderer::Create(options, error);
    ASSERT_NE(renderer_, nullptr) << error;
  };
  make();
  const int total = renderer_->Stats().programsCompiled;
  ASSERT_GT(total, 0);
  if (!std::filesystem::exists(folder) || std::filesystem::is_empty(folder)) {
    GTEST_SKIP() << "this driver offers no program binaries";
  }
  make();
  EXPECT_EQ(renderer_->Stats().programsFromCache, total);
  EXPECT_EQ(renderer_->Stats().programsCompiled, 0);
  Centered("Bar", {400, 400}).AddComponent<Image>().color = kRed;
  Draw();
  EXPECT_TRUE(IsRed(kWidth / 2, kHeight / 2)) << "cached programs draw";

  // Truncated, flipped and emptied files are each compiled again and written anew.
  int i = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const auto size = std::filesystem::file_size(entry.path());
    if (i % 3 == 0) std::filesystem::resize_file(entry.path(), size / 2);
    if (i % 3 == 1) {
      std::fstream f(entry.path(), std::ios::in | std::ios::out | std::ios::binary);
      f.seekp(static_cast<std::streamoff>(size - 1));
      f.put('\x5a');
    }
    if (i % 3 == 2) std::ofstream(entry.path(), std::ios::trunc);
    ++i;
  }
  make();
  EXPECT_EQ(renderer_->Stats().programsCompiled, total);
  Draw();
  EXPECT_TRUE(IsRed(kWidth / 2, kHeight / 2));
  make();
  EXPECT_EQ(renderer_->Stats().programsFromCache, total);
  std::filesystem::remove_all(folder);
}

// Frames drawn only where they changed must show exactly what a whole frame would: a box
// that moves and casts its shadow on the floor, one that turns, a print whose cut rises, a
// counter and a badge that moves, at a scaled-down 3D view, at multisampling and at full
// size, with the copies drawn rather than blitted, and drawn straight into the window's back
// buffer. After each frame drawn in part, the same scene is drawn whole and compared.
struct PartialCase {
  const char* name;
  QualityLevel level;
  float scale;
  bool copyByDrawing = false;
  bool drawIntoWindow = false;
};

class PartialFrameTest : public GlRendererTest, public ::testing::WithParamInterface<PartialCase> {};

TEST_P(PartialFrameTest, AFrameDrawnWhereItChangedShowsWhatAWholeOneWould) {
  {
    const PartialCase& c = GetParam();
    GlRendererOptions options;
    options.quality = c.level;
    options.fixedScale = c.scale;
    options.copyByDrawing = c.copyByDrawing;
    options.drawIntoWindow = c.drawIntoWindow;
    std::string error;
    renderer_ = GlRenderer::Create(options, error);
    ASSERT_NE(renderer_, nullptr) << error;
    AddCamera(Vec3(0, 3, 7), Vec3(0, 0, 0));
    SceneObject& floor = scene_.CreateObject("Floor");
    floor.transform.localPosition = Vec3(0, -0.6f, 0);
    floor.AddComponent<MeshRenderer>(std::make_shared<const Mesh>(MeshBuilder::Box({12.0f, 0.2f, 12.0f})),
                                     Material(ShaderKind::Lit, Color(0.8f, 0.8f, 0.7f, 1.0f)));
    SceneObject& mover = AddBox("Mover", Vec3(-1.5f, 1.0f, 0));
    SceneObject& turner = AddBox("Turner", Vec3(1.5f, 0.0f, 0), Color(0.2f, 0.4f, 0.9f, 1.0f));
    SceneObject& bed = scene_.CreateObject("Bed");
    bed.transform.localPosition = Vec3(0, -0.5f, 1.5f);
    SceneObject& print = scene_.CreateObject("Print", &bed);
    Material printing(ShaderKind::Printing, Color(0.9f, 0.5f, 0.1f, 1.0f));
    printing.SetColor("_InteriorColor", Color(0.3f, 0.1f, 0.0f, 1.0f));
    MeshRenderer& printed = print.AddComponent<MeshRenderer>(
        std::make_shared<const Mesh>(MeshBuilder::Box({0.8f, 0.8f, 0.8f})), printing);
    print.transform.localPosition = Vec3(0, 0.4f, 0);
    Text& counter = Centered("Counter", {600, 120}).AddComponent<Text>();
    SceneObject& badge = Centered("Badge", {80, 80});
    badge.AddComponent<Image>().color = Color(0, 0.8f, 0, 1);

    int drawnInPart = 0;
    for (int frame = 0; frame < 10; ++frame) {
      SCOPED_TRACE("frame " + std::to_string(frame));
      mover.transform.localPosition.x = -1.5f + 0.13f * static_cast<float>(frame);
      turner.transform.localRotation = glm::angleAxis(0.1f * static_cast<float>(frame), Vec3(0, 1, 0));
      printed.material.SetFloat("_ClipOffset", -0.4f + 0.07f * static_cast<float>(frame));
      if (frame % 3 == 0) counter.text = "$" + std::to_string(frame * 25);
      badge.transform.localPosition = Vec3(200.0f - 30.0f * static_cast<float>(frame % 4), -500.0f, 0.0f);
      ASSERT_TRUE(renderer_->Render(scene_, kWidth, kHeight));
      drawnInPart += renderer_->Stats().wholeFrame ? 0 : 1;
      std::vector<uint8_t> part, whole;
      int w = 0, h = 0;
      ASSERT_TRUE(renderer_->ReadPixels(part, w, h));
      renderer_->RedrawAll();
      ASSERT_TRUE(renderer_->Render(scene_, kWidth, kHeight));
      ASSERT_TRUE(renderer_->ReadPixels(whole, w, h));
      int differ = 0;
      for (size_t i = 0; i < part.size(); i += 4)
        differ += part[i] != whole[i] || part[i + 1] != whole[i + 1] || part[i + 2] != whole[i + 2];
      EXPECT_EQ(differ, 0);
    }
    EXPECT_GE(drawnInPart, 8) << "all but the first frame changed in part only";
    // Nothing changed: nothing drawn, the last frame stands.
    EXPECT_FALSE(renderer_->Render(scene_, kWidth, kHeight));
    EXPECT_EQ(renderer_->Stats().changedFraction, 0.0f);
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, PartialFrameTest,
                         ::testing::Values(PartialCase{"LowHalfSizeView", QualityLevel::Low, 0.5f},
                                           PartialCase{"LowFullSizeView", QualityLevel::Low, 1.0f},
                                           PartialCase{"HighMultisampled", QualityLevel::High, 1.0f},
                                           PartialCase{"CopiedByDrawing", QualityLevel::Low, 0.5f, true},
                                           PartialCase{"IntoTheWindow", QualityLevel::Low, 0.5f, false, true},
                                           PartialCase{"MultisampledIntoTheWindow", QualityLevel::High, 0.75f,
                                                       true, true}),
                         [](const ::testing::TestParamInfo<PartialCase>& info) { return info.param.name; });

class GlesRendererTest : public GlRendererTest {
 protected:
  bool Es() const override { return true; }
};

// The same shaders build and draw under GLSL ES 300: a lit box with its shadow, and a text.
TEST_F(GlesRendererTest, DrawsTheSceneAndTheUi) {
  SceneObject& camera = scene_.CreateObject("Camera");
  camera.AddComponent<Camera>();
  camera.transform.localPosition = Vec3(0, 2, 5);
  camera.transform.localRotation = glm::quatLookAt(glm::normalize(Vec3(0, -2, -5)), Vec3(0, 1, 0));
  scene_.CreateObject("Light").AddComponent<Light>();
  SceneObject& box = scene_.CreateObject("Box");
  box.AddComponent<MeshRenderer>(std::make_shared<const Mesh>(MeshBuilder::Box({1.5f, 1.5f, 1.5f})),
                                 Material(ShaderKind::Lit, kRed));
  Text& text = Centered("Label", {1000, 200}).AddComponent<Text>();
  text.text = "MM";
  text.fontSize = 80;
  Draw();
  int white = 0;
  for (int y = 228; y < 252; ++y)
    for (int x = 115; x < 155; ++x) white += IsWhite(x, y);
  EXPECT_GT(white, 30) << "the text";
  const Vec4 lit = At(135, 290);  // the box's front, below the text
  EXPECT_GT(lit.r, 0.6f);
  EXPECT_GT(lit.r, lit.g * 2.5f);
  EXPECT_GT(renderer_->Stats().drawCalls, 2);
}

}  // namespace
// Where a changed shadow may fall and what the camera sees are found as the box round the part
// two solids share: the cases where either holds the other, where they cross, and where they
// miss, with one of them turned.
TEST(SolidsInCommon, TheBoxRoundWhatTwoSolidsShare) {
  struct Case {
    const char* name;
    Mat4 turn;  // takes the first box into the world
    Vec3 lo, hi;  // the first box, before its turn
    Vec3 otherLo, otherHi;  // the second, in the world
    bool meet;
    Vec3 wantLo, wantHi;
  };
  const Mat4 none(1.0f);
  const Mat4 eighth = glm::rotate(Mat4(1.0f), glm::radians(45.0f), Vec3(0, 0, 1));
  const float r = std::sqrt(2.0f);
  const Case cases[] = {
      {"crossing", none, Vec3(0), Vec3(2), Vec3(1), Vec3(3), true, Vec3(1), Vec3(2)},
      {"the first inside the second", none, Vec3(1), Vec3(2), Vec3(0), Vec3(5), true, Vec3(1), Vec3(2)},
      {"the second inside the first", none, Vec3(0), Vec3(5), Vec3(1), Vec3(2), true, Vec3(1), Vec3(2)},
      {"apart", none, Vec3(0), Vec3(1), Vec3(2), Vec3(3), false, Vec3(0), Vec3(0)},
      // A unit square turned by 45 degrees is a diamond reaching sqrt(2) up; a slab across
      // its top half holds only the tip of it.
      {"a turned box's corner in a slab", eighth, Vec3(-1, -1, 0), Vec3(1, 1, 1), Vec3(-5, r * 0.5f, -1),
       Vec3(5, 5, 2), true, Vec3(-r * 0.5f, r * 0.5f, 0), Vec3(r * 0.5f, r, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The first box's planes in the world: each of its own, taken through the turn.
    const Mat4 back = glm::inverse(c.turn);
    std::array<Vec4, 6> planes = sh::gl::PlanesOf(c.lo, c.hi);
    for (Vec4& p : planes) p = p * back;
    Vec3 lo(1e30f), hi(-1e30f);
    sh::gl::AddCommonPart(sh::gl::CornersOf(c.turn, c.lo, c.hi), planes, sh::gl::CornersOf(none, c.otherLo, c.otherHi),
                          sh::gl::PlanesOf(c.otherLo, c.otherHi), none, lo, hi);
    ASSERT_EQ(lo.x <= hi.x, c.meet);
    if (!c.meet) continue;
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(lo[k], c.wantLo[k], 1e-4f) << k;
      EXPECT_NEAR(hi[k], c.wantHi[k], 1e-4f) << k;
    }
  }
}

}  // namespace sh
