// World sprites drawn through the main camera into the headless surface:
// the picture lands where the camera says, letterboxed, the same every time;
// sprites and canvases share one draw order, and taps follow it.
#include <gtest/gtest.h>

#include <filesystem>
#include <tuple>
#include <vector>

#include "engine/app/Application.h"
#include "engine/app/HeadlessPlatform.h"
#include "engine/app/ScreenTransition.h"
#include "engine/app/Transition.h"
#include "engine/input/Input.h"
#include "engine/object/RectTransform.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/render/Camera.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/BoxHitArea.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerHandlers.h"

namespace {

struct Pixel {
  int r, g, b;
  friend bool operator==(const Pixel&, const Pixel&) = default;
};

Pixel At(const std::vector<std::uint8_t>& px, int width, int x, int y) {
  const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
  return {px[i], px[i + 1], px[i + 2]};
}

class TapCount : public engine::Component, public engine::PointerClickHandler {
  ENGINE_COMPONENT(TapCount)

 public:
  void OnPointerClick(const engine::PointerEventData&) override { ++taps; }
  int taps = 0;
};

struct RenderFixture : ::testing::Test {
  void Build(int width, int height) {
    platform = std::make_unique<engine::HeadlessPlatform>(width, height);
    ASSERT_TRUE(platform->IsReady());
    app.AttachPlatform(platform.get());
    auto& scene = app.GetWorld().CreateScene("Render");
    auto& cam = scene.CreateObject("Main Camera").AddComponent<engine::Camera>();
    cam.backgroundColor = {0, 0, 1, 1};
    camera = &cam;
    auto& red = scene.CreateObject("Red");
    auto& renderer = red.AddComponent<engine::SpriteRenderer>();
    renderer.sprite = engine::Sprite::FromTexture(engine::Texture::Solid(200, 200, 0xFF0000FFu));
    redObject = &red;
    auto& green = scene.CreateObject("Green");
    // Overlaps the red square from world x 50 to 100, and shows beside it to 250.
    green.GetTransform().SetLocalPosition({150, 0, 0});
    auto& g = green.AddComponent<engine::SpriteRenderer>();
    g.sprite = engine::Sprite::FromTexture(engine::Texture::Solid(200, 200, 0x00FF00FFu));
    g.sortingOrder = -1;  // below the red one although it came later
    app.Step(1);
  }

  std::vector<std::uint8_t> Shot(int& w, int& h) {
    std::string error;
    const auto path = std::filesystem::temp_directory_path() / "wordworks-render-test.png";
    EXPECT_TRUE(app.Screenshot(path.string(), error)) << error;
    std::vector<std::uint8_t> px;
    EXPECT_TRUE(platform->Device().ReadPixels(px, w, h));
    return px;
  }

  engine::Application app;
  std::unique_ptr<engine::HeadlessPlatform> platform;
  engine::Camera* camera = nullptr;
  engine::SceneObject* redObject = nullptr;
};

TEST_F(RenderFixture, SpritesLandWhereTheCameraShowsThemInSortingOrder) {
  Build(1920, 1080);
  int w = 0, h = 0;
  const auto px = Shot(w, h);
  ASSERT_EQ(w, 1920);
  EXPECT_EQ(At(px, w, 960 + 75, 540), (Pixel{255, 0, 0}));  // red, drawn over green
  EXPECT_EQ(At(px, w, 960 + 150, 540), (Pixel{0, 255, 0}));
  EXPECT_EQ(At(px, w, 960 + 300, 540), (Pixel{0, 0, 255}));  // beyond both: background
  EXPECT_EQ(At(px, w, 5, 5), (Pixel{0, 0, 255}));

  // Moving the camera right moves the picture left.
  camera->GetTransform().SetLocalPosition({300, 0, 0});
  const auto moved = Shot(w, h);
  EXPECT_EQ(At(moved, w, 960 - 300, 540), (Pixel{255, 0, 0}));
  EXPECT_EQ(At(moved, w, 960, 540), (Pixel{0, 0, 255}));
}

TEST_F(RenderFixture, OtherWindowShapesGetBlackBarsAndAScaledPicture) {
  Build(1024, 768);  // 4:3: bars above and below the 16:9 picture
  int w = 0, h = 0;
  const auto px = Shot(w, h);
  ASSERT_EQ(h, 768);
  // The picture is 1024 x 576, from y 96 to 672, at 1024 / 1920 screen pixels a unit.
  EXPECT_EQ(At(px, w, 512, 20), (Pixel{0, 0, 0}));
  EXPECT_EQ(At(px, w, 512, 750), (Pixel{0, 0, 0}));
  EXPECT_EQ(At(px, w, 10, 110), (Pixel{0, 0, 255}));
  EXPECT_EQ(At(px, w, 512 + 40, 384), (Pixel{255, 0, 0}));   // world x 75
  EXPECT_EQ(At(px, w, 512 + 80, 384), (Pixel{0, 255, 0}));   // world x 150
  EXPECT_EQ(At(px, w, 512 + 160, 384), (Pixel{0, 0, 255}));  // world x 300
}

TEST_F(RenderFixture, TheSameSceneGivesTheSamePixelsEveryTime) {
  Build(640, 360);
  redObject->GetTransform().SetLocalEulerAngles({0, 0, 30});
  int w = 0, h = 0;
  const auto first = Shot(w, h);
  app.Step(5);
  const auto second = Shot(w, h);
  EXPECT_EQ(first, second);
}

// A picture as large as a popup's plate drawn at its own size: the software
// renderer's triangle filler overflows on such triangles unless they are cut
// into smaller ones, and drew stripes or crashed.
TEST_F(RenderFixture, APictureAsLargeAsAPopupIsDrawnWhole) {
  Build(1920, 1080);
  redObject->SetActive(false);
  // Four quarters of different colours, so a sheared or wrapped picture shows.
  const int w0 = 1020, h0 = 780;
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w0) * h0 * 4);
  for (int y = 0; y < h0; ++y)
    for (int x = 0; x < w0; ++x) {
      std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * w0 + x) * 4];
      p[0] = x < w0 / 2 ? 255 : 0;
      p[1] = y < h0 / 2 ? 255 : 0;
      p[2] = 0;
      p[3] = 255;
    }
  auto picture = engine::Sprite::FromTexture(engine::Texture::FromPixels(w0, h0, rgba, "big"));
  auto& scene = *app.GetWorld().ActiveScene();
  // As a world sprite and as a UI image on a canvas.
  auto& big = scene.CreateObject("Big");
  auto& renderer = big.AddComponent<engine::SpriteRenderer>();
  renderer.sprite = picture;
  renderer.sortingOrder = 5;
  auto& canvas = scene.CreateObject("Canvas", nullptr, true);
  canvas.AddComponent<engine::Canvas>().sortingOrder = 10;
  auto& image = scene.CreateObject("Plate", &canvas, true);
  image.GetRectTransform()->sizeDelta = {static_cast<float>(w0), static_cast<float>(h0)};
  image.AddComponent<engine::Image>().sprite = picture;
  for (bool onCanvas : {false, true}) {
    canvas.SetActive(onCanvas);
    app.Step(1);
    int w = 0, h = 0;
    const auto px = Shot(w, h);
    ASSERT_EQ(w, 1920);
    // Screen y grows down: the picture's top rows (green) are at the top.
    for (const auto& [dx, dy, expected] :
         std::vector<std::tuple<int, int, Pixel>>{{-400, -300, {255, 255, 0}},
                                                  {400, -300, {0, 255, 0}},
                                                  {-400, 300, {255, 0, 0}},
                                                  {400, 300, {0, 0, 0}},
                                                  {-20, -20, {255, 255, 0}},
                                                  {20, 20, {0, 0, 0}},
                                                  {-500, 380, {255, 0, 0}},
                                                  {500, -380, {0, 255, 0}}})
      EXPECT_EQ(At(px, w, 960 + dx, 540 + dy), expected)
          << dx << ", " << dy << (onCanvas ? " on the canvas" : " as a sprite");
  }
}

// A canvas over the two world sprites: a yellow backdrop, then a magenta
// picture that is a sprite renderer with a hit area, as a game scene puts
// a character among its UI.
TEST_F(RenderFixture, ASpriteInACanvasIsDrawnAndTappedAboveTheImageBehindIt) {
  Build(1920, 1080);
  auto& scene = *app.GetWorld().ActiveScene();
  auto& canvas = scene.CreateObject("Canvas", nullptr, true);
  canvas.AddComponent<engine::Canvas>();
  auto& backdrop = scene.CreateObject("Backdrop", &canvas, true);
  backdrop.GetRectTransform()->sizeDelta = {1920, 1080};
  backdrop.AddComponent<engine::Image>().color = {1, 1, 0, 1};
  auto& backdropTaps = backdrop.AddComponent<TapCount>();
  auto& hand = scene.CreateObject("Hand", &canvas);
  hand.GetTransform().SetLocalPosition({600, 0, 0});
  hand.AddComponent<engine::SpriteRenderer>().sprite =
      engine::Sprite::FromTexture(engine::Texture::Solid(200, 200, 0xFF00FFFFu));
  hand.AddComponent<engine::BoxHitArea>().size = {200, 200};
  auto& handTaps = hand.AddComponent<TapCount>();
  app.Step(1);

  int w = 0, h = 0;
  auto px = Shot(w, h);
  EXPECT_EQ(At(px, w, 960 + 600, 540), (Pixel{255, 0, 255})) << "the sprite over the backdrop";
  EXPECT_EQ(At(px, w, 960 + 720, 540), (Pixel{255, 255, 0}));
  EXPECT_EQ(At(px, w, 960 + 75, 540), (Pixel{255, 255, 0}))
      << "world sprites of equal order lie below";
  redObject->GetComponent<engine::SpriteRenderer>()->sortingOrder = 1;
  px = Shot(w, h);
  EXPECT_EQ(At(px, w, 960 + 75, 540), (Pixel{255, 0, 0}))
      << "a higher order lifts it over the canvas";

  auto tap = [&](engine::Vector2 screen) {
    app.GetInput().PointerDown(screen);
    app.Step();
    app.GetInput().PointerUp(screen);
    app.Step();
  };
  tap({960 + 650, 540 - 50});
  EXPECT_EQ(handTaps.taps, 1);
  EXPECT_EQ(backdropTaps.taps, 0);
  tap({960 + 720, 540});
  EXPECT_EQ(handTaps.taps, 1);
  EXPECT_EQ(backdropTaps.taps, 1);
}

// A panel-sized picture, red on its left half and green on its right, drawn
// at its size on the canvas: each half lands on its own side, the corners too.
// (The software renderer once slid such a picture by half its width.)
TEST_F(RenderFixture, ABigPictureIsDrawnWhereItsPixelsBelong) {
  Build(1920, 1080);
  constexpr int kWidth = 1040, kHeight = 760;
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kWidth) * kHeight * 4);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const std::size_t i = (static_cast<std::size_t>(y) * kWidth + x) * 4;
      const bool left = x < kWidth / 2;
      rgba[i] = left ? 255 : 0;
      rgba[i + 1] = left ? 0 : 255;
      rgba[i + 2] = 0;
      rgba[i + 3] = 255;
    }
  auto& scene = *app.GetWorld().ActiveScene();
  auto& canvas = scene.CreateObject("Canvas", nullptr, true);
  canvas.AddComponent<engine::Canvas>();
  auto& panel = scene.CreateObject("Panel", &canvas, true);
  panel.GetRectTransform()->sizeDelta = {kWidth, kHeight};
  panel.AddComponent<engine::Image>().sprite = engine::Sprite::FromTexture(
      engine::Texture::FromPixels(kWidth, kHeight, std::move(rgba), "halves"));
  app.Step(1);

  int w = 0, h = 0;
  const auto px = Shot(w, h);
  const int left = 960 - kWidth / 2, top = 540 - kHeight / 2;
  for (const int y : {top + 4, 540, top + kHeight - 5}) {
    SCOPED_TRACE(y);
    EXPECT_EQ(At(px, w, left + 4, y), (Pixel{255, 0, 0}));
    EXPECT_EQ(At(px, w, 960 - 40, y), (Pixel{255, 0, 0}));
    EXPECT_EQ(At(px, w, 960 + 40, y), (Pixel{0, 255, 0}));
    EXPECT_EQ(At(px, w, left + kWidth - 5, y), (Pixel{0, 255, 0}));
  }
  EXPECT_EQ(At(px, w, left - 10, 540), (Pixel{0, 0, 255}));  // the background beside it
}

}  // namespace

// Pictures come from bundles, so only their two kinds are decoded, and a
// header's sides are checked without overflowing.
TEST(ImageCodecTest, OnlyPngAndJpegWithinTheSizeCapAreDecoded) {
  auto png = [](std::uint32_t width, std::uint32_t height) {
    std::vector<std::uint8_t> b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n',
                                   0,    0,   0,   13,  'I',  'H',  'D',  'R'};
    for (const std::uint32_t side : {width, height})
      for (int shift = 24; shift >= 0; shift -= 8)
        b.push_back(static_cast<std::uint8_t>(side >> shift));
    b.resize(b.size() + 9, 0);
    return b;
  };
  const std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"/>)";
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const char* error;
  };
  const std::vector<Case> cases = {
      {"svg", std::vector<std::uint8_t>(svg.begin(), svg.end()), "not a PNG or JPEG"},
      {"bmp", {'B', 'M', 0x3A, 0, 0, 0, 0, 0, 0, 0, 0x36, 0, 0, 0}, "not a PNG or JPEG"},
      {"sides overflow", png(0xFFFFFFFFu, 0xFFFFFFFFu), "too large"},
      {"too many pixels", png(8193, 8192), "too large"},
      {"cut short", png(4, 4), "cut short"},  // no IEND: the image library would read on forever
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(engine::ImageCodec::Decode(c.bytes, c.name, error), nullptr) << c.name;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
  }
}

// A full-screen picture of four coloured quarters, as a game's wall is drawn:
// every quarter lands where it belongs, near the corners and by the middle,
// with nothing shifted or wrapped in from another row.
TEST_F(RenderFixture, AScreenSizedPictureShowsEveryPartWhereItBelongs) {
  Build(1920, 1080);
  const int tw = 1920, th = 1080;
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(tw) * th * 4);
  for (int y = 0; y < th; ++y)
    for (int x = 0; x < tw; ++x) {
      const bool right = x >= tw / 2, bottom = y >= th / 2;
      std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * tw + x) * 4];
      p[0] = right ? 255 : 0;
      p[1] = bottom ? 255 : 0;
      p[2] = right == bottom ? 255 : 0;
      p[3] = 255;
    }
  auto& scene = *app.GetWorld().ActiveScene();
  auto& canvas = scene.CreateObject("Canvas", nullptr, true);
  canvas.AddComponent<engine::Canvas>();
  auto& wall = scene.CreateObject("Wall", &canvas, true);
  wall.GetRectTransform()->sizeDelta = {1920, 1080};
  wall.AddComponent<engine::Image>().sprite =
      engine::Sprite::FromTexture(engine::Texture::FromPixels(tw, th, std::move(rgba)));
  app.Step(1);
  int w = 0, h = 0;
  const auto px = Shot(w, h);
  ASSERT_EQ(w, 1920);
  struct Case {
    int x, y;
    Pixel expected;
  };
  const Pixel topLeft{0, 0, 255}, topRight{255, 0, 0}, bottomLeft{0, 255, 0},
      bottomRight{255, 255, 255};
  const std::vector<Case> cases = {
      {10, 10, topLeft},         {1910, 10, topRight},      {10, 1070, bottomLeft},
      {1910, 1070, bottomRight}, {950, 530, topLeft},       {970, 530, topRight},
      {950, 550, bottomLeft},    {970, 550, bottomRight},   {1500, 300, topRight},
      {300, 800, bottomLeft},    {1700, 1000, bottomRight}, {100, 500, topLeft},
  };
  for (const Case& c : cases)
    EXPECT_EQ(At(px, w, c.x, c.y), c.expected) << "at " << c.x << ", " << c.y;
}

// A transition that keeps the captured picture up for a few frames.
class HoldingTransition : public engine::Transition {
 public:
  explicit HoldingTransition(int frames) : frames_(frames) {}
  engine::Routine OnScreenObscured(engine::ScreenTransition&) override {
    co_await engine::WaitFrames{frames_};
  }

 private:
  int frames_;
};

// The scene change's cover is the picture as it was when the change began,
// in a window of any shape: drawn into a render target, with nothing read
// back from the renderer and no window-sized picture uploaded.
struct TransitionCoverTest : RenderFixture, ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(TransitionCoverTest, IsThePictureAsItWasWithoutReadingItBack) {
  Build(GetParam().first, GetParam().second);
  int w = 0, h = 0;
  const auto before = Shot(w, h);
  const auto uploaded = platform->Device().Uploaded();
  app.GetTransition().Begin(std::make_unique<HoldingTransition>(30));
  app.Step(1);
  redObject->SetActive(false);  // what the new scene does under the cover
  app.Step(2);
  EXPECT_EQ(Shot(w, h), before) << "the cover is not the picture as it was";
  EXPECT_EQ(platform->Device().Uploaded().bytes, uploaded.bytes)
      << "a picture was uploaded for the cover";
  app.Step(40);
  EXPECT_FALSE(app.GetTransition().IsRunning());
  EXPECT_NE(Shot(w, h), before) << "the cover stayed after the transition";
}

INSTANTIATE_TEST_SUITE_P(Windows, TransitionCoverTest,
                         ::testing::Values(std::pair{1920, 1080}, std::pair{1024, 768}));
