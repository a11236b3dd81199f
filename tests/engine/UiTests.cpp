// The UI toolkit without the pointer: letterboxing, RectTransform maths,
// image fills and materials, drawing order and clipping, layout groups,
// text wrapping and fonts, and one real render through the SDL software
// renderer checked pixel by pixel.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

#include "engine/base/CaptureLogSink.h"
#include "engine/base/Log.h"
#include "engine/object/RectTransform.h"
#include "engine/object/World.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/Font.h"
#include "engine/render/FontLibrary.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/Letterbox.h"
#include "engine/render/SdlRenderDevice.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/AssetLookup.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/EngineComponents.h"
#include "engine/scene/SceneBuilder.h"
#include "engine/scene/SceneFileReader.h"
#include "engine/ui/Ui.h"
#include "tests/engine/TestSupport.h"

namespace engine {
namespace {

// The fixture points its FontLibrary here, and the wrapping test asks for "Andika" by name. That
// test compares against widths measured from the font itself rather than fixed numbers, so it
// holds whatever the glyph metrics are.
constexpr const char* kFontFolder = "/usr/share/fonts/truetype/andika";

// One world with a scene and the font service, and helpers that build
// canvases and UI elements in a line each.
class UiTest : public ::testing::Test {
 protected:
  // The body runs once every member below is built, so the log, fonts and world already exist
  // although they are declared later. The sink is attached first, so that messages from the font
  // set-up and from the tests are captured for MissingFontLogsOnceAndDrawsTheBuiltInLetters to
  // count.
  UiTest() {
    log.AddSink(sink);
    fonts.SetSearchFolder(kFontFolder);
    // Texts reach fonts through the world's services, since WorldDrawer::Build is handed the world
    // and no font library. Without this line the text tests would have no library to draw from.
    world.Services().Provide(fonts);
  }

  // Returns the root object rather than the Canvas component, because the helpers below take a
  // SceneObject as parent. The `true` passed to CreateObject is what gives the object a
  // RectTransform, which layout and drawing of a canvas need.
  SceneObject& MakeCanvas(const std::string& name, int sortingOrder = 0) {
    SceneObject& root = scene.CreateObject(name, nullptr, true);
    root.AddComponent<Canvas>().sortingOrder = sortingOrder;
    return root;
  }

  // A centred element of `size` whose pivot sits `position` from the parent's.
  RectTransform& MakeElement(SceneObject& parent, const std::string& name, Vector2 size,
                             Vector2 position = {}) {
    SceneObject& o = scene.CreateObject(name, &parent, true);
    // Dereferenced unchecked: the object was just created with the RectTransform flag set, so the
    // pointer must be there. Dropping that flag would turn this line into a null dereference.
    RectTransform& rt = *o.GetRectTransform();
    rt.sizeDelta = size;
    // This sets the position relative to the parent's pivot, not the anchored position. A test
    // that changes the anchors or the pivot afterwards keeps this local position, while its
    // AnchoredPosition() is worked out anew from them.
    rt.SetLocalPosition({position.x, position.y, 0});
    return rt;
  }

  // No sprite is set, so the image draws as a plain rectangle of `color`; tests that need a
  // picture assign one afterwards. The returned reference stays owned by the scene object.
  Image& MakeImage(SceneObject& parent, const std::string& name, Vector2 size, Vector2 position,
                   Color color) {
    Image& image = MakeElement(parent, name, size, position).Owner().AddComponent<Image>();
    image.color = color;
    return image;
  }

  // Declaration order matters here. The fonts and the world are both built with a reference to
  // `log`, so the log must come before them; on destruction the order reverses and the world goes
  // first, then the fonts, then the log. `scene` is a reference into `world` and has to follow it.
  // The sink is shared, so a test can read its messages while the log writes to it.
  std::shared_ptr<CaptureLogSink> sink = std::make_shared<CaptureLogSink>();
  Log log;
  FontLibrary fonts{log};
  World world{log};
  Scene& scene = world.CreateScene("Main");
};

// The extents of a mesh's vertices.
struct Extents {
  // The box starts inside out, so the first vertex replaces all four values through min and max.
  // With no vertices it stays inverted (x0 above x1), which is why the fill test handles empty
  // meshes before it measures.
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
};
template <class V>
Extents ExtentsOf(const std::vector<V>& vertices) {
  Extents e;
  for (const V& v : vertices) {
    e.x0 = std::min(e.x0, v.position.x);
    e.y0 = std::min(e.y0, v.position.y);
    e.x1 = std::max(e.x1, v.position.x);
    e.y1 = std::max(e.y1, v.position.y);
  }
  return e;
}

// ---- Letterbox ---------------------------------------------------------------

struct LetterboxCase {
  int width, height;
  float scale;
  // The picture's place in window pixels, with y growing downwards from the window's top edge,
  // unlike canvas space where y grows upwards from the centre.
  RectF content;
  std::size_t bars;
};
void PrintTo(const LetterboxCase& c, std::ostream* os) { *os << c.width << "x" << c.height; }

class LetterboxFit : public ::testing::TestWithParam<LetterboxCase> {};

TEST_P(LetterboxFit, ScalesCentresAndRoundTrips) {
  const LetterboxCase& c = GetParam();
  // The scale is the smaller of width / 1920 and height / 1080, so the whole reference picture
  // fits. For 1024 x 768 that is min(0.533, 0.711) = 0.533: the picture is 1024 x 576 and starts
  // (768 - 576) / 2 = 96 down.
  const Letterbox l = Letterbox::Fit(c.width, c.height);
  EXPECT_NEAR(l.Scale(), c.scale, 1e-3f);
  EXPECT_EQ(l.Content(), c.content);
  EXPECT_EQ(l.Bars().size(), c.bars);
  // The reference corners land on the picture's corners.
  const Vector2 topLeft = l.CanvasToScreen({-960, 540});
  const Vector2 bottomRight = l.CanvasToScreen({960, -540});
  EXPECT_NEAR(topLeft.x, c.content.x, 0.5f);
  EXPECT_NEAR(topLeft.y, c.content.y, 0.5f);
  EXPECT_NEAR(bottomRight.x, c.content.x + c.content.width, 0.5f);
  EXPECT_NEAR(bottomRight.y, c.content.y + c.content.height, 0.5f);
  // Going to the screen and back multiplies and divides by the scale, so the points return with a
  // small float error, hence the tolerance instead of equality. The points include the centre, a
  // corner and a fractional position.
  for (Vector2 p : {Vector2{0, 0}, Vector2{-960, 540}, Vector2{123.5f, -400}, Vector2{900, 10}}) {
    const Vector2 back = UiSpace::ScreenPointToCanvas(UiSpace::CanvasPointToScreen(p, l), l);
    EXPECT_NEAR(back.x, p.x, 1e-2f);
    EXPECT_NEAR(back.y, p.y, 1e-2f);
  }
}

// Windows of the reference's 16:9 shape need no bars, whatever their size. A narrower shape gets
// two bars above and below, a wider one two at the sides: 2560 x 1080 keeps scale 1 and leaves
// (2560 - 1920) / 2 = 320 on each side.
INSTANTIATE_TEST_SUITE_P(
    WindowSizes, LetterboxFit,
    ::testing::Values(LetterboxCase{1920, 1080, 1.0f, {0, 0, 1920, 1080}, 0},
                      LetterboxCase{1280, 720, 2.0f / 3, {0, 0, 1280, 720}, 0},
                      LetterboxCase{1024, 768, 1024.0f / 1920, {0, 96, 1024, 576}, 2},
                      LetterboxCase{2560, 1080, 1.0f, {320, 0, 1920, 1080}, 2},
                      LetterboxCase{800, 1280, 800.0f / 1920, {0, 415, 800, 450}, 2}),
    [](const ::testing::TestParamInfo<LetterboxCase>& info) {
      return "Window" + std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
    });

// ---- RectTransform -----------------------------------------------------------

struct SizeCase {
  Vector2 anchorMin, anchorMax, sizeDelta, pivot;
  Vector2 size;
  // The rectangle relative to the element's own pivot, so x is -pivot.x * width and y is -pivot.y
  // * height. A 900 x 550 element with pivot (0, 1) therefore spans from (0, -550) up to (900, 0).
  Rect localRect;
};
void PrintTo(const SizeCase& c, std::ostream* os) {
  *os << "anchors (" << c.anchorMin.x << ", " << c.anchorMin.y << ") to (" << c.anchorMax.x << ", "
      << c.anchorMax.y << "), pivot (" << c.pivot.x << ", " << c.pivot.y << ")";
}

class RectTransformSize : public UiTest, public ::testing::WithParamInterface<SizeCase> {};

// On each axis the size is the parent's size times the distance between the anchors, plus
// sizeDelta. In the 1000 x 600 panel, anchors 0.25 to 0.75 with a delta of 10 give 500 + 10 = 510
// across, and 0 to 0.5 with a delta of 20 give 300 + 20 = 320 up.
TEST_P(RectTransformSize, StretchesWithTheParentBetweenItsAnchors) {
  const SizeCase& c = GetParam();
  SceneObject& canvas = MakeCanvas("Canvas");
  RectTransform& panel = MakeElement(canvas, "Panel", {1000, 600});
  RectTransform& rt = MakeElement(panel.Owner(), "Child", c.sizeDelta);
  rt.anchorMin = c.anchorMin;
  rt.anchorMax = c.anchorMax;
  rt.pivot = c.pivot;
  EXPECT_EQ(rt.Size(), c.size);
  EXPECT_EQ(rt.LocalRect(), c.localRect);
  // Setting a size has to hold for stretched elements too. With anchors spanning the whole panel
  // and left as they are, a width of 300 needs a sizeDelta of 300 - 1000 = -700, so storing the
  // size straight into sizeDelta would fail here.
  rt.SetSize({300, 200});
  EXPECT_EQ(rt.Size(), (Vector2{300, 200}));
}

INSTANTIATE_TEST_SUITE_P(
    Anchors, RectTransformSize,
    ::testing::Values(
        SizeCase{
            {0.5f, 0.5f}, {0.5f, 0.5f}, {120, 80}, {0.5f, 0.5f}, {120, 80}, {-60, -40, 120, 80}},
        SizeCase{{0, 0}, {1, 1}, {0, 0}, {0.5f, 0.5f}, {1000, 600}, {-500, -300, 1000, 600}},
        SizeCase{{0, 0}, {1, 1}, {-100, -50}, {0, 1}, {900, 550}, {0, -550, 900, 550}},
        SizeCase{{0, 0.5f}, {1, 0.5f}, {0, 80}, {1, 0}, {1000, 80}, {-1000, 0, 1000, 80}},
        SizeCase{{0.25f, 0}, {0.75f, 0.5f}, {10, 20}, {0, 0}, {510, 320}, {0, 0, 510, 320}}),
    [](const auto& info) {
      const SizeCase& c = info.param;
      using test::TestNumber;
      // The pivot belongs in the name because two cases share the anchors (0, 0) to (1, 1) and
      // differ in their pivot; without it their names would clash, and googletest rejects
      // duplicate parameter names.
      return "From" + TestNumber(c.anchorMin.x) + "_" + TestNumber(c.anchorMin.y) + "To" +
             TestNumber(c.anchorMax.x) + "_" + TestNumber(c.anchorMax.y) + "Pivot" +
             TestNumber(c.pivot.x) + "_" + TestNumber(c.pivot.y);
    });

TEST_F(UiTest, CanvasRootTakesTheReferenceSize) {
  SceneObject& canvas = MakeCanvas("Canvas");
  // A deliberately wrong size, so the test shows that the layout update overrides what was stored
  // on a canvas root rather than merely leaving a good value alone.
  canvas.GetRectTransform()->sizeDelta = {10, 10};
  UiLayout::Update(world);
  EXPECT_EQ(canvas.GetRectTransform()->Size(), (Vector2{1920, 1080}));
  EXPECT_EQ(canvas.GetRectTransform()->pivot, (Vector2{0.5f, 0.5f}));
}

TEST_F(UiTest, AnchoredPositionIsMeasuredFromTheAnchorReference) {
  SceneObject& canvas = MakeCanvas("Canvas");
  RectTransform& rt = MakeElement(canvas, "Corner", {100, 50});
  rt.anchorMin = rt.anchorMax = {0, 1};  // the canvas's top left corner
  rt.pivot = {0, 1};
  // The anchor (0, 1) lies at (-960, 540) from the canvas's centre, and the anchored position is
  // the pivot's offset from there. The local position is the sum of the two, (-940, 510). No
  // layout update runs before this, so the canvas must already count as 1920 x 1080.
  rt.SetAnchoredPosition({20, -30});
  EXPECT_EQ(rt.LocalPosition(), (Vector3{-960 + 20, 540 - 30, 0}));
  EXPECT_EQ(rt.AnchoredPosition(), (Vector2{20, -30}));
  // Stretched horizontally, the reference moves with the pivot between the anchors.
  rt.anchorMin = {0, 0.5f};
  rt.anchorMax = {1, 0.5f};
  // With anchors from 0 to 1 across and the pivot at 0.5, the reference is halfway along the
  // canvas, and vertically both anchors sit at its middle. That is the canvas's own centre, so the
  // anchored and local positions come out equal.
  rt.pivot = {0.5f, 0.5f};
  rt.SetLocalPosition({5, 7, 0});
  EXPECT_EQ(rt.AnchoredPosition(), (Vector2{5, 7}));
}

TEST_F(UiTest, CornersInCanvasSpaceFollowScaleAndRotation) {
  SceneObject& canvas = MakeCanvas("Canvas");
  RectTransform& panel = MakeElement(canvas, "Panel", {400, 400}, {100, 0});
  panel.SetLocalScale({2, 2, 1});
  RectTransform& rt = MakeElement(panel.Owner(), "Child", {100, 50}, {10, 0});
  rt.SetLocalEulerAngles({0, 0, 90});
  Vector2 corners[4];
  // The corners come in the element's own order of bottom left, top left, top right, bottom right,
  // and keep it when the element is turned. Corner 0 becomes (25, -50), plus the child's offset
  // (35, -50), doubled (70, -100), and with the panel's offset (170, -100).
  rt.CornersIn(canvas.GetTransform(), corners);
  // Turned a quarter anticlockwise, the bottom left corner (-50, -25) goes to
  // (25, -50); then doubled and moved with the panel.
  const Vector2 expected[4] = {{170, -100}, {70, -100}, {70, 100}, {170, 100}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(corners[i].x, expected[i].x, 1e-3f) << i;
    EXPECT_NEAR(corners[i].y, expected[i].y, 1e-3f) << i;
  }
}

// ---- Image fills ---------------------------------------------------------------

struct FillCase {
  FillMethod method;
  // The side the fill grows from: 0 is the left or the bottom and 1 the right or the top,
  // depending on the method.
  int origin;
  float amount;
  bool empty;
  // Left at its default for the empty cases, where the test returns before comparing it.
  Extents extents;  // of a 200 x 100 image centred on its pivot
};

const char* MethodName(FillMethod m) {
  switch (m) {
    case FillMethod::Horizontal: return "Horizontal";
    case FillMethod::Vertical: return "Vertical";
    case FillMethod::Radial360: return "Radial";
  }
  return "Other";
}

void PrintTo(const FillCase& c, std::ostream* os) {
  *os << MethodName(c.method) << " from origin " << c.origin << " at " << c.amount;
}

class ImageFill : public UiTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(ImageFill, CutsTheQuadAtTheFillAmount) {
  const FillCase& c = GetParam();
  Image& image = MakeImage(MakeCanvas("Canvas"), "Bar", {200, 100}, {}, Color::White());
  // The sprite is there for the texture coordinates checked at the end; its single colour plays no
  // part, since the mesh is inspected and not drawn.
  image.sprite = Sprite::FromTexture(Texture::Solid(4, 4, 0xFF0000FFu));
  image.type = ImageType::Filled;
  image.fillMethod = c.method;
  image.fillOrigin = c.origin;
  image.fillAmount = c.amount;
  UiMesh mesh;
  image.BuildMesh(mesh);
  // An amount of zero or below must give no geometry at all rather than a quad of zero width, and
  // there are then no vertices to measure, so the case ends here.
  if (c.empty) {
    EXPECT_TRUE(mesh.Empty());
    return;
  }
  ASSERT_EQ(mesh.indices.size(), 6u);
  const Extents e = ExtentsOf(mesh.vertices);
  EXPECT_FLOAT_EQ(e.x0, c.extents.x0);
  EXPECT_FLOAT_EQ(e.x1, c.extents.x1);
  EXPECT_FLOAT_EQ(e.y0, c.extents.y0);
  EXPECT_FLOAT_EQ(e.y1, c.extents.y1);
  // The texture is cut with the quad, not squeezed into it.
  for (const UiVertex& v : mesh.vertices) {
    // Positions run over -100..100 and -50..50, texture coordinates over 0..1, with v flipped
    // because canvas y points up and texture rows run down. A horizontal fill of 0.25 ends at x =
    // -50, so its right edge must have u = 50 / 200 = 0.25.
    EXPECT_FLOAT_EQ(v.uv.x, (v.position.x + 100) / 200);
    EXPECT_FLOAT_EQ(v.uv.y, 1 - (v.position.y + 50) / 100);
  }
}

// Amounts outside 0..1 are clamped: 1.5 draws like 1 and -1 like 0. From origin 1, a quarter of
// the 200 wide image is the 50 at its right end, x 50..100; a vertical quarter of the 100 tall
// image is 25, y -50..-25.
INSTANTIATE_TEST_SUITE_P(
    Amounts, ImageFill,
    ::testing::Values(FillCase{FillMethod::Horizontal, 0, 0, true, {}},
                      FillCase{FillMethod::Horizontal, 0, 0.25f, false, {-100, -50, -50, 50}},
                      FillCase{FillMethod::Horizontal, 0, 1, false, {-100, -50, 100, 50}},
                      FillCase{FillMethod::Horizontal, 1, 0.25f, false, {50, -50, 100, 50}},
                      FillCase{FillMethod::Horizontal, 0, 1.5f, false, {-100, -50, 100, 50}},
                      FillCase{FillMethod::Horizontal, 0, -1, true, {}},
                      FillCase{FillMethod::Vertical, 0, 0, true, {}},
                      FillCase{FillMethod::Vertical, 0, 0.25f, false, {-100, -50, 100, -25}},
                      FillCase{FillMethod::Vertical, 0, 1, false, {-100, -50, 100, 50}},
                      FillCase{FillMethod::Vertical, 1, 0.25f, false, {-100, 25, 100, 50}}),
    [](const ::testing::TestParamInfo<FillCase>& info) {
      // Test names may hold only letters, digits and underscores, so the amount becomes a rounded
      // whole percentage and a minus sign becomes a word: 0.25 gives 25Percent and -1 gives
      // Minus100Percent.
      const int percent = static_cast<int>(std::lround(info.param.amount * 100));
      return std::string(MethodName(info.param.method)) + "FromOrigin" +
             std::to_string(info.param.origin) + "At" + (percent < 0 ? "Minus" : "") +
             std::to_string(std::abs(percent)) + "Percent";
    });

struct RadialCase {
  float amount;
  bool clockwise;
  // The sweep follows the square's edge, so a new triangle starts at each corner it passes. A
  // quarter from the bottom middle goes around one corner and needs 2, a half passes two corners
  // and needs 3, and the full turn passes four and needs 5.
  std::size_t triangles;
  Vector2 lastRim;  // where the sweep ends on a 100 x 100 image
};

void PrintTo(const RadialCase& c, std::ostream* os) {
  *os << c.amount << (c.clockwise ? " clockwise" : " anticlockwise");
}

class RadialFill : public UiTest, public ::testing::WithParamInterface<RadialCase> {};

TEST_P(RadialFill, FansFromTheBottomOverTheAmountsAngle) {
  const RadialCase& c = GetParam();
  Image& image = MakeImage(MakeCanvas("Canvas"), "Timer", {100, 100}, {}, Color::White());
  image.type = ImageType::Filled;
  image.fillMethod = FillMethod::Radial360;
  image.fillOrigin = static_cast<int>(Origin360::Bottom);
  image.fillClockwise = c.clockwise;
  image.fillAmount = c.amount;
  UiMesh mesh;
  image.BuildMesh(mesh);
  // Checked fatally, because the loop below indexes the list by this triangle count and would run
  // past a shorter one.
  ASSERT_EQ(mesh.indices.size(), c.triangles * 3);
  // Every triangle starts at the centre; their angles there add up to the sweep.
  float covered = 0;
  for (std::size_t t = 0; t < c.triangles; ++t) {
    const Vector2 o = mesh.vertices[mesh.indices[t * 3]].position;
    const Vector2 a = mesh.vertices[mesh.indices[t * 3 + 1]].position - o;
    const Vector2 b = mesh.vertices[mesh.indices[t * 3 + 2]].position - o;
    EXPECT_EQ(o, (Vector2{0, 0}));
    // The cross product over the dot product gives the signed angle from a to b, positive when it
    // turns anticlockwise since y points up. Each triangle covers well under half a turn, so the
    // sign is unambiguous and the absolute angles can simply be added: 0.25 of a turn must total
    // about 1.571.
    const float turn = std::atan2(a.x * b.y - a.y * b.x, a.x * b.x + a.y * b.y);
    EXPECT_EQ(turn < 0, c.clockwise) << "triangle " << t << " turns the wrong way";
    covered += std::abs(turn);
  }
  EXPECT_NEAR(covered, c.amount * 2 * std::numbers::pi_v<float>, 1e-3f);
  // Each triangle is written as centre, start of its arc, end of its arc. Index 1 is therefore
  // where the whole sweep begins, the middle of the bottom edge, and the last index is where it
  // ends.
  const Vector2 first = mesh.vertices[mesh.indices[1]].position;
  EXPECT_NEAR(first.x, 0, 1e-3f);
  EXPECT_NEAR(first.y, -50, 1e-3f);
  const Vector2 last = mesh.vertices[mesh.indices.back()].position;
  EXPECT_NEAR(last.x, c.lastRim.x, 1e-3f);
  EXPECT_NEAR(last.y, c.lastRim.y, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(
    Amounts, RadialFill,
    ::testing::Values(RadialCase{0.25f, true, 2, {-50, 0}}, RadialCase{0.5f, true, 3, {0, 50}},
                      RadialCase{1, true, 5, {0, -50}}, RadialCase{0.25f, false, 2, {50, 0}},
                      RadialCase{0.5f, false, 3, {0, 50}}),
    [](const ::testing::TestParamInfo<RadialCase>& info) {
      return std::string(info.param.clockwise ? "Clockwise" : "Anticlockwise") +
             std::to_string(std::lround(info.param.amount * 100)) + "Percent";
    });

// ---- Materials and drawing -------------------------------------------------------

TEST_F(UiTest, GreyscaleMaterialDrawsTheGreyTextureAndNoneTheOriginal) {
  SceneObject& canvas = MakeCanvas("Canvas");
  const auto texture = Texture::Solid(2, 2, 0xC03020FFu, "card");
  Image& image = MakeImage(canvas, "Card", {100, 100}, {}, Color::White());
  image.sprite = Sprite::FromTexture(texture);
  MakeImage(canvas, "Plain", {100, 100}, {300, 0}, Color{0, 1, 0, 1});

  const Letterbox lb = Letterbox::Fit(1920, 1080);
  // Greyscale comes first and None second, so the second pass also proves that switching the
  // material off brings the original texture back.
  for (ImageMaterial material : {ImageMaterial::Greyscale, ImageMaterial::None}) {
    image.material = material;
    DrawList list;
    WorldDrawer::Build(world, lb, list);
    ASSERT_EQ(list.Commands().size(), 2u);
    // The textures are compared by pointer, not by pixels, so Greyscale() must hand out one and
    // the same copy to the draw list and to this test rather than making a new one at each call.
    const auto expected = material == ImageMaterial::Greyscale
                              ? std::shared_ptr<const Texture>(texture->Greyscale())
                              : std::shared_ptr<const Texture>(texture);
    EXPECT_EQ(list.Commands()[0].texture, expected);
    EXPECT_EQ(list.Commands()[1].texture, nullptr) << "an image without a sprite is a plain colour";
  }
  const std::uint8_t* grey = texture->Greyscale()->Pixels().data();
  // Equal red, green and blue make the pixel grey. Its shade is left open here and is checked on
  // rendered pixels in AReleasingDeviceKeepsDrawingPicturesWhosePixelsItFreed.
  EXPECT_EQ(grey[0], grey[1]);
  EXPECT_EQ(grey[1], grey[2]);
}

TEST_F(UiTest, AnimationClipsReachImagesAndTextsThroughTintAndSprite) {
  SceneObject& canvas = MakeCanvas("Canvas");
  Image& image = MakeImage(canvas, "Star", {10, 10}, {}, Color::White());
  Text& text = MakeElement(canvas, "Label", {10, 10}).Owner().AddComponent<Text>();
  const auto sprite = Sprite::FromTexture(Texture::Solid(1, 1, 0xFFFFFFFFu));
  ASSERT_TRUE(image.Owner().GetComponent<SpriteHolder>());
  // The lookup goes through the interface, not through Image, which is how code that knows nothing
  // of the UI can change a picture. The value must arrive in the image's own `sprite` field, not
  // in a separate copy.
  image.Owner().GetComponent<SpriteHolder>()->SetHeldSprite(sprite);
  EXPECT_EQ(image.sprite, sprite);
  // Both graphics are handled through their common base, as the tint has to land in the shared
  // `color` field with its alpha included, for texts just as for images.
  for (Graphic* g : std::vector<Graphic*>{&image, &text}) {
    Tintable* tint = g->Owner().GetComponent<Tintable>();
    ASSERT_TRUE(tint);
    tint->SetTint({1, 0, 0, 0.5f});
    EXPECT_EQ(g->color, (Color{1, 0, 0, 0.5f}));
  }
}

TEST_F(UiTest, DrawsCanvasesBySortingOrderAndTreesInHierarchyOrderSkippingHiddenParts) {
  // Each visible image has its own red value, so the draw order can be read back.
  SceneObject& front = MakeCanvas("Front", 5);
  SceneObject& back = MakeCanvas("Back", -1);
  // Returns the image so that the caller can hide, fade or nest it. Images that must not appear
  // are all given red 0.9, so any that slips through shows up as an extra 0.9 in the list read
  // back.
  auto paint = [&](SceneObject& parent, const std::string& name, float red) -> Image& {
    return MakeImage(parent, name, {10, 10}, {}, Color{red, 0, 0, 1});
  };
  Image& a = paint(front, "A", 0.1f);
  paint(a.Owner(), "A1", 0.2f);
  paint(front, "B", 0.3f);
  paint(front, "Inactive", 0.9f).Owner().SetActive(false);
  paint(front, "Disabled", 0.9f).SetEnabled(false);
  paint(front, "Transparent", 0.9f).color.a = 0;
  Image& faded = paint(front, "Faded", 0.4f);
  faded.Owner().AddComponent<CanvasGroup>().alpha = 0.5f;
  faded.color.a = 0.8f;
  Image& gone = paint(front, "Gone", 0.9f);
  // A group with zero alpha takes its whole subtree out, so the child UnderGone must vanish as
  // well even though its own colour is opaque.
  gone.Owner().AddComponent<CanvasGroup>().alpha = 0;
  paint(gone.Owner(), "UnderGone", 0.9f);
  paint(back, "Behind", 0.05f);

  DrawList list;
  WorldDrawer::Build(world, Letterbox::Fit(1920, 1080), list);
  std::vector<float> reds, alphas;
  // Every image here is a plain quad of four vertices sharing one colour, so reading each fourth
  // vertex yields one entry per image in drawing order.
  for (std::size_t v = 0; v < list.Vertices().size(); v += 4) {
    reds.push_back(list.Vertices()[v].color.r);
    alphas.push_back(list.Vertices()[v].color.a);
  }
  // Back has order -1 and comes before Front. Within Front a parent is drawn before its children
  // and siblings in order of creation, so A1 follows A and precedes B.
  EXPECT_EQ(reds, (std::vector<float>{0.05f, 0.1f, 0.2f, 0.3f, 0.4f}));
  EXPECT_NEAR(alphas.back(), 0.4f, 1e-6f) << "group alpha times colour alpha";
}

// A world sprite and a canvas holding an image, a sprite and another image:
// where the world sprite goes depends on the two sorting orders alone, and
// the canvas's sprite stays between its images whatever its own order.
struct DrawOrderCase {
  const char* name;
  int worldSpriteOrder, canvasOrder;
  std::vector<float> reds;  // in drawing order
};

void PrintTo(const DrawOrderCase& c, std::ostream* os) { *os << c.name; }

class SpritesAmongCanvases : public UiTest, public ::testing::WithParamInterface<DrawOrderCase> {
 protected:
  // The sprite is white, so the drawn vertex colour is the tint alone and `red` identifies the
  // sprite in the list, just as it does for the images.
  SpriteRenderer& AddSprite(SceneObject& o, float red) {
    auto& r = o.AddComponent<SpriteRenderer>();
    r.sprite = Sprite::FromTexture(Texture::Solid(8, 8, 0xFFFFFFFFu));
    r.color = {red, 0, 0, 1};
    return r;
  }
};

TEST_P(SpritesAmongCanvases, ShareOneDrawOrder) {
  const DrawOrderCase& c = GetParam();
  // The camera is there for the Rock, which stands in the world rather than under a canvas; the
  // tests with nothing but canvases draw without one.
  scene.CreateObject("Main Camera").AddComponent<Camera>();
  SceneObject& canvas = MakeCanvas("Canvas", c.canvasOrder);
  MakeImage(canvas, "Backdrop", {1920, 1080}, {}, Color{0.1f, 0, 0, 1});
  // An order of -50 would put the hand below everything if it counted on its own. Under a canvas
  // it must be ignored, so the hand stays between Backdrop and Frame in all four cases.
  AddSprite(MakeElement(canvas, "Hand", {100, 100}).Owner(), 0.2f).sortingOrder = -50;
  MakeImage(canvas, "Frame", {300, 300}, {}, Color{0.3f, 0, 0, 1});
  AddSprite(scene.CreateObject("Rock"), 0.5f).sortingOrder = c.worldSpriteOrder;

  DrawList list;
  WorldDrawer::Build(world, Letterbox::Fit(1920, 1080), list);
  std::vector<float> reds;
  for (std::size_t v = 0; v < list.Vertices().size(); v += 4)
    reds.push_back(list.Vertices()[v].color.r);
  EXPECT_EQ(reds, c.reds);
}

// The lower order is drawn first, and on a tie the world goes below the canvas. With orders 3 and
// 5 the rock (0.5) comes first; with 0 and -2 the canvas's three items come first and the rock
// ends on top.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpritesAmongCanvases,
    ::testing::Values(DrawOrderCase{"EqualOrderPutsTheWorldBelow", 0, 0, {0.5f, 0.1f, 0.2f, 0.3f}},
                      DrawOrderCase{"HigherSpriteOrderIsOnTop", 1, 0, {0.1f, 0.2f, 0.3f, 0.5f}},
                      DrawOrderCase{"HigherCanvasOrderIsOnTop", 3, 5, {0.5f, 0.1f, 0.2f, 0.3f}},
                      DrawOrderCase{"CanvasBelowTheDefault", 0, -2, {0.1f, 0.2f, 0.3f, 0.5f}}),
    [](const ::testing::TestParamInfo<DrawOrderCase>& info) { return info.param.name; });

// A canvas root written in a scene file without its size: the children
// anchored to its edges still land on the picture's edges.
struct CanvasRootCase {
  const char* name;
  // Raw JSON spliced in between the root's name and its components, so it must either be empty or
  // end in a comma; otherwise the scene text would not parse.
  const char* rootRect;  // what the file says about the root's rectangle
};

void PrintTo(const CanvasRootCase& c, std::ostream* os) { *os << c.name; }

class CanvasFromFile : public UiTest, public ::testing::WithParamInterface<CanvasRootCase> {};

TEST_P(CanvasFromFile, PlacesEdgeAnchoredChildrenWithoutAHandWrittenSize) {
  const std::string text = std::string(R"({"format":1,"kind":"scene","name":"Edges","objects":[
    {"name":"Canvas",)") + GetParam().rootRect +
                           R"("components":[{"type":"Canvas"}],"children":[
      {"name":"TopBar","rect":{"anchorMin":[0,1],"anchorMax":[1,1],"pivot":[0.5,1],"size":[0,120]},
       "children":[
         {"name":"Icon","rect":{"anchorMin":[0,0.5],"anchorMax":[0,0.5],"pivot":[0,0.5],
                                "size":[50,50],"position":[10,0]}}]},
      {"name":"Corner","rect":{"anchorMin":[1,0],"anchorMax":[1,0],"pivot":[1,0],
                               "size":[200,100],"position":[-20,20]}}]}]})";
  SceneDescription description;
  std::string error;
  ASSERT_TRUE(SceneFileReader::Read(text, "Edges.scene.json", description, error)) << error;
  ComponentRegistry registry;
  // The builder finds component classes by the type names in the file, so the engine's own must be
  // registered before Build for "Canvas" to be known. The asset table can stay empty because this
  // scene refers to no assets.
  RegisterEngineComponents(registry);
  AssetTable assets;
  std::vector<std::string> errors;
  scene.AdoptAll(SceneBuilder(registry, assets).Build(description, errors));
  // Reading can succeed while building still collects problems, so the list is checked separately.
  // Comparing with an empty list instead of asking for emptiness makes a failure print the
  // messages themselves.
  ASSERT_EQ(errors, std::vector<std::string>{});
  UiLayout::Update(world);

  SceneObject& canvas = *scene.Find("Canvas");
  auto corners = [&](const char* path) {
    // CornersIn writes four points through the pointer it is given, so the vector must have its
    // full size beforehand; reserving room alone would not do.
    std::vector<Vector2> out(4);
    canvas.Find(path)->GetRectTransform()->CornersIn(canvas.GetTransform(), out.data());
    return out;  // bottom left, top left, top right, bottom right
  };
  // The bar hangs from the canvas's top edge by its top pivot: y runs from 540 - 120 = 420 to 540.
  // Its anchors span the full width with a size delta of 0, so x covers -960..960.
  EXPECT_EQ(corners("TopBar"),
            (std::vector<Vector2>{{-960, 420}, {-960, 540}, {960, 540}, {960, 420}}));
  // The icon hangs from the middle of the bar's left edge, (-960, 480). Moved 10 to the right, its
  // left side is at -950, and half its height of 50 below 480 gives 455.
  EXPECT_EQ(corners("TopBar/Icon")[0], (Vector2{-950, 455}));
  // Anchor and pivot are both the bottom right, so that corner is the canvas's (960, -540) plus
  // the offset (-20, 20).
  EXPECT_EQ(corners("Corner")[3], (Vector2{940, -520}));
}

INSTANTIATE_TEST_SUITE_P(
    RootRects, CanvasFromFile,
    ::testing::Values(CanvasRootCase{"EmptyRect", R"("rect":{},)"}, CanvasRootCase{"NoRect", ""},
                      CanvasRootCase{"HandWrittenSize", R"("rect":{"size":[1920,1080]},)"}),
    [](const ::testing::TestParamInfo<CanvasRootCase>& info) { return info.param.name; });

TEST_F(UiTest, CanvasesOfEqualSortingOrderDrawInTheOrderTheyJoined) {
  SceneObject& first = MakeCanvas("First", 2);
  SceneObject& second = MakeCanvas("Second", 2);
  // The images are added in the opposite order to their canvases, so the result can only come from
  // the order of the canvases and not from when their contents were made.
  MakeImage(second, "S", {10, 10}, {}, Color{0.2f, 0, 0, 1});
  MakeImage(first, "F", {10, 10}, {}, Color{0.1f, 0, 0, 1});
  DrawList list;
  WorldDrawer::Build(world, Letterbox::Fit(1920, 1080), list);
  ASSERT_EQ(list.Vertices().size(), 8u);
  EXPECT_FLOAT_EQ(list.Vertices()[0].color.r, 0.1f);
  EXPECT_FLOAT_EQ(list.Vertices()[4].color.r, 0.2f);
}

TEST_F(UiTest, ScrollViewportClipsItsChildrenButNotItself) {
  SceneObject& canvas = MakeCanvas("Canvas");
  Image& view = MakeImage(canvas, "View", {400, 200}, {0, 0}, Color::White());
  RectTransform& content = MakeElement(view.Owner(), "Content", {400, 1000});
  MakeImage(content.Owner(), "Item", {380, 100}, {0, 0}, Color{0, 0, 1, 1});
  ScrollRect& scroll = view.Owner().AddComponent<ScrollRect>();
  scroll.content = &content;

  DrawList list;
  WorldDrawer::Build(world, Letterbox::Fit(1280, 720), list);
  // Two plain colours could share one draw command, but they need different clips here, so the
  // viewport and its item must come out as two.
  ASSERT_EQ(list.Commands().size(), 2u);
  EXPECT_FALSE(list.Commands()[0].clip.has_value());
  ASSERT_TRUE(list.Commands()[1].clip.has_value());
  const RectF clip = *list.Commands()[1].clip;
  // The clip is in window pixels. At 1280 x 720 the scale is 2/3 and the canvas centre is at (640,
  // 360), so the 400 x 200 viewport starts at (506.67, 293.33) and measures 266.67 x 133.33.
  EXPECT_NEAR(clip.x, 640 - 200 * 2.0f / 3, 1e-3f);
  EXPECT_NEAR(clip.y, 360 - 100 * 2.0f / 3, 1e-3f);
  EXPECT_NEAR(clip.width, 400 * 2.0f / 3, 1e-3f);
  EXPECT_NEAR(clip.height, 200 * 2.0f / 3, 1e-3f);
}

// ---- Layout ------------------------------------------------------------------------

// Where each child's rectangle ends up: bottom left corner and size, in the group's space.
std::vector<Rect> PlacedRects(const SceneObject& group) {
  std::vector<Rect> out;
  for (const auto& child : group.Children()) {
    // Every child is listed, including inactive ones and those that the layout ignores, so
    // positions in the result match the children's order in the group. Each child needs a
    // RectTransform, since the pointer is dereferenced unchecked.
    const RectTransform& rt = *child->GetRectTransform();
    const Rect r = rt.LocalRect();
    const Vector3 p = rt.LocalPosition();
    // The local position is that of the child's pivot and the local rectangle is relative to that
    // pivot, so their sum is the true bottom left corner whatever the pivot. A 60 x 80 child with
    // pivot (0, 1) at (-82, 95) has the rectangle origin (0, -80) and so begins at (-82, 15).
    out.push_back({p.x + r.x, p.y + r.y, r.width, r.height});
  }
  return out;
}

struct LinearCase {
  const char* name;
  bool horizontal;
  Alignment alignment;
  bool expandWidth, expandHeight;
  std::vector<Rect> expected;  // children of 100x40, 60x80 and 80x20 in a 400x200 group
};

void PrintTo(const LinearCase& c, std::ostream* os) { *os << c.name; }

class LinearLayout : public UiTest, public ::testing::WithParamInterface<LinearCase> {};

TEST_P(LinearLayout, PlacesChildrenWithPaddingSpacingAndAlignment) {
  const LinearCase& c = GetParam();
  SceneObject& canvas = MakeCanvas("Canvas");
  RectTransform& group = MakeElement(canvas, "Group", {400, 200});
  // Rows and columns are set up through their common base, so one set of assignments and one table
  // of cases serve both directions.
  LinearLayoutGroup* layout = nullptr;
  if (c.horizontal)
    layout = &group.Owner().AddComponent<HorizontalLayoutGroup>();
  else
    layout = &group.Owner().AddComponent<VerticalLayoutGroup>();
  // All four paddings differ, so a mix-up between two sides would shift some expected rectangle.
  // They leave 400 - 30 = 370 by 200 - 20 = 180 for the children.
  layout->paddingLeft = 10;
  layout->paddingRight = 20;
  layout->paddingTop = 5;
  layout->paddingBottom = 15;
  // The gap goes between children, not outside them: three children need two gaps, or 100 + 60 +
  // 80 + 16 = 256 in a row. Aligned right, the row ends at x = 180 and so starts at -76, with the
  // next child at -76 + 100 + 8 = 32.
  layout->spacing = 8;
  layout->childAlignment = c.alignment;
  // Expanding replaces the children's own size on that axis with an equal share of the room.
  // Across the layout direction the share is the full inner size, so a column with expanded width
  // makes each child 370 wide and leaves the heights alone.
  layout->childForceExpandWidth = c.expandWidth;
  layout->childForceExpandHeight = c.expandHeight;
  // Positions far outside the group make sure that the expected places come from the layout. The
  // second child also has a top left pivot, so a layout that assumed centred pivots would misplace
  // it.
  MakeElement(group.Owner(), "A", {100, 40}, {999, 999});
  MakeElement(group.Owner(), "B", {60, 80}, {999, 999}).pivot = {0, 1};
  MakeElement(group.Owner(), "C", {80, 20}, {999, 999});
  UiLayout::Update(world);
  const std::vector<Rect> placed = PlacedRects(group.Owner());
  ASSERT_EQ(placed.size(), c.expected.size());
  for (std::size_t i = 0; i < placed.size(); ++i) {
    EXPECT_FLOAT_EQ(placed[i].x, c.expected[i].x) << c.name << " child " << i;
    EXPECT_FLOAT_EQ(placed[i].y, c.expected[i].y) << c.name << " child " << i;
    EXPECT_FLOAT_EQ(placed[i].width, c.expected[i].width) << c.name << " child " << i;
    EXPECT_FLOAT_EQ(placed[i].height, c.expected[i].height) << c.name << " child " << i;
  }
}

// The group spans x -200..200, y -100..100; inside the padding x -190..180, y -85..95.
INSTANTIATE_TEST_SUITE_P(
    Groups, LinearLayout,
    ::testing::Values(
        LinearCase{"RowUpperLeft",
                   true,
                   Alignment::UpperLeft,
                   false,
                   false,
                   {{-190, 55, 100, 40}, {-82, 15, 60, 80}, {-14, 75, 80, 20}}},
        LinearCase{"RowMiddleCentre",
                   true,
                   Alignment::MiddleCenter,
                   false,
                   false,
                   // 256 wide in 370: starts 57 in; each centred on y = 5
                   {{-133, -15, 100, 40}, {-25, -35, 60, 80}, {43, -5, 80, 20}}},
        LinearCase{"RowLowerRight",
                   true,
                   Alignment::LowerRight,
                   false,
                   false,
                   {{-76, -85, 100, 40}, {32, -85, 60, 80}, {100, -85, 80, 20}}},
        LinearCase{"RowExpanded",
                   true,
                   Alignment::UpperLeft,
                   true,
                   true,
                   // (370 - 16) / 3 = 118 each, full inner height 180
                   {{-190, -85, 118, 180}, {-64, -85, 118, 180}, {62, -85, 118, 180}}},
        LinearCase{"ColumnUpperLeft",
                   false,
                   Alignment::UpperLeft,
                   false,
                   false,
                   {{-190, 55, 100, 40}, {-190, -33, 60, 80}, {-190, -61, 80, 20}}},
        LinearCase{"ColumnLowerCentre",
                   false,
                   Alignment::LowerCenter,
                   false,
                   false,
                   // 156 tall in 180: starts 24 down; each centred on x = -5
                   {{-55, 31, 100, 40}, {-35, -57, 60, 80}, {-45, -85, 80, 20}}},
        LinearCase{"ColumnExpandedWidth",
                   false,
                   Alignment::UpperLeft,
                   true,
                   false,
                   {{-190, 55, 370, 40}, {-190, -33, 370, 80}, {-190, -61, 370, 20}}}),
    [](const ::testing::TestParamInfo<LinearCase>& info) { return std::string(info.param.name); });

TEST_F(UiTest, LayoutSkipsIgnoredAndInactiveChildrenAndHonoursPreferredSize) {
  SceneObject& canvas = MakeCanvas("Canvas");
  RectTransform& group = MakeElement(canvas, "Row", {400, 100});
  group.Owner().AddComponent<HorizontalLayoutGroup>().spacing = 10;
  MakeElement(group.Owner(), "A", {50, 50});
  RectTransform& ignored = MakeElement(group.Owner(), "Ignored", {50, 50}, {123, 45});
  ignored.Owner().AddComponent<LayoutElement>().ignoreLayout = true;
  RectTransform& inactive = MakeElement(group.Owner(), "Inactive", {50, 50}, {-7, 8});
  inactive.Owner().SetActive(false);
  RectTransform& wide = MakeElement(group.Owner(), "Wide", {50, 50});
  wide.Owner().AddComponent<LayoutElement>().preferredWidth = 120;
  UiLayout::Update(world);
  // The list still holds the ignored and the inactive child at positions 1 and 2, so A is at 0 and
  // Wide at 3.
  const std::vector<Rect> placed = PlacedRects(group.Owner());
  // The first child goes to the group's upper left: x = -200, and its top at 50 puts the bottom at
  // 0. Wide then starts at -200 + 50 + 10 = -140, with no gap kept for the two children that were
  // skipped.
  EXPECT_EQ(placed[0], (Rect{-200, 0, 50, 50}));
  EXPECT_EQ(ignored.LocalPosition(), (Vector3{123, 45, 0})) << "ignored child moved";
  EXPECT_EQ(inactive.LocalPosition(), (Vector3{-7, 8, 0})) << "inactive child moved";
  EXPECT_EQ(placed[3], (Rect{-140, 0, 120, 50})) << "follows A directly, at its preferred width";
}

struct GridCase {
  GridConstraint constraint;
  // Counts for the fixed column constraint. With the flexible one the number follows from the
  // width, and the case leaves it at 0.
  int columns;
  std::vector<Vector2> bottomLefts;  // five 100 x 50 cells, spacing 10 x 20, in a 350 wide group
};

void PrintTo(const GridCase& c, std::ostream* os) {
  *os << (c.constraint == GridConstraint::Flexible ? "flexible" : "fixed columns ") << c.columns;
}

class GridLayout : public UiTest, public ::testing::WithParamInterface<GridCase> {};

TEST_P(GridLayout, FillsRowsFromTheUpperLeft) {
  const GridCase& c = GetParam();
  SceneObject& canvas = MakeCanvas("Canvas");
  RectTransform& group = MakeElement(canvas, "Grid", {350, 400});
  auto& grid = group.Owner().AddComponent<GridLayoutGroup>();
  grid.cellSize = {100, 50};
  grid.spacing = {10, 20};
  grid.paddingLeft = 5;
  grid.paddingTop = 5;
  grid.constraint = c.constraint;
  grid.constraintCount = c.columns;
  // The cells start at 30 x 30 so that the size check below shows the grid imposing its own cell
  // size, unlike a row or column that is not expanding.
  for (int i = 0; i < 5; ++i) MakeElement(group.Owner(), "Cell" + std::to_string(i), {30, 30});
  UiLayout::Update(world);
  const std::vector<Rect> placed = PlacedRects(group.Owner());
  // The first cell starts at x = -175 + 5 = -170, and its bottom is at 200 - 5 - 50 = 145. Each
  // column adds 100 + 10 and each row takes off 50 + 20, giving x of -170, -60, 50 and y of 145,
  // 75, 5. A fourth flexible column would need 430 of the 345 available, so the row breaks after
  // three.
  ASSERT_EQ(placed.size(), c.bottomLefts.size());
  for (std::size_t i = 0; i < placed.size(); ++i) {
    EXPECT_EQ((Vector2{placed[i].x, placed[i].y}), c.bottomLefts[i]) << "cell " << i;
    EXPECT_EQ((Vector2{placed[i].width, placed[i].height}), (Vector2{100, 50})) << "cell " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Constraints, GridLayout,
                         ::testing::Values(
                             // 345 of room fits three 100-wide columns with 10 between them.
                             GridCase{GridConstraint::Flexible,
                                      0,
                                      {{-170, 145}, {-60, 145}, {50, 145}, {-170, 75}, {-60, 75}}},
                             GridCase{GridConstraint::FixedColumnCount,
                                      2,
                                      {{-170, 145}, {-60, 145}, {-170, 75}, {-60, 75}, {-170, 5}}}),
                         [](const auto& info) {
                           return info.param.constraint == GridConstraint::Flexible
                                      ? std::string("Flexible")
                                      : "Columns" + std::to_string(info.param.columns);
                         });

TEST_F(UiTest, FittingGroupGrowsToItsContentBeforePlacing) {
  SceneObject& canvas = MakeCanvas("Canvas");
  RectTransform& list = MakeElement(canvas, "List", {300, 10});
  // A pivot on the top edge lets the list grow downwards while its top stays put, and the
  // rectangles read back below are measured from that edge. The starting height of 10 is far too
  // small for the rows.
  list.pivot = {0.5f, 1};
  auto& column = list.Owner().AddComponent<VerticalLayoutGroup>();
  column.fitHeight = true;
  column.spacing = 10;
  column.paddingTop = 4;
  column.paddingBottom = 6;
  for (int i = 0; i < 4; ++i) MakeElement(list.Owner(), "Row" + std::to_string(i), {300, 50});
  UiLayout::Update(world);
  EXPECT_FLOAT_EQ(list.Size().y, 4 + 4 * 50 + 3 * 10 + 6);
  const std::vector<Rect> placed = PlacedRects(list.Owner());
  // The height comes to 4 + 200 + 30 + 6 = 240. Measured from the top pivot, the first row starts
  // at -4 and the last ends at -240 + 6 = -234, which holds only if the group grew before its rows
  // were placed.
  EXPECT_FLOAT_EQ(placed.front().Top(), -4);
  EXPECT_FLOAT_EQ(placed.back().y, -list.Size().y + 6);
}

// ---- Text ----------------------------------------------------------------------------

struct WrapCase {
  const char* text;
  // Zero means that there is no limit, not that nothing fits: the text then breaks at newlines
  // alone.
  float width;
  std::vector<std::u32string> lines;
};

void PrintTo(const WrapCase& c, std::ostream* os) { *os << '"' << c.text << "\" in " << c.width; }

class TextWrap : public ::testing::TestWithParam<WrapCase> {};

TEST_P(TextWrap, BreaksAtNewlinesAndBetweenWords) {
  const WrapCase& c = GetParam();
  // Every letter is 10 wide, so the cases can be checked by counting.
  auto measure = [](std::u32string_view s) { return 10.0f * static_cast<float>(s.size()); };
  EXPECT_EQ(TextLayout::BreakLines(Font::DecodeUtf8(c.text), c.width, measure), c.lines);
}

// A line may fill the width exactly: "the cat" is 7 letters, 70 wide, and stays whole at 70. The
// space at a wrap point is dropped, while spaces inside a line are kept, as in "a  b". A word
// wider than the line is cut by letters, and an empty paragraph, or an empty text, still yields
// one empty line.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextWrap,
    ::testing::Values(WrapCase{"the cat sat on the mat", 70, {U"the cat", U"sat on", U"the mat"}},
                      WrapCase{"the cat sat", 1000, {U"the cat sat"}},
                      WrapCase{"one\ntwo three", 1000, {U"one", U"two three"}},
                      WrapCase{"one\n\ntwo", 1000, {U"one", U"", U"two"}},
                      WrapCase{"abcdefghij", 40, {U"abcd", U"efgh", U"ij"}},
                      WrapCase{"a  b", 40, {U"a  b"}},
                      WrapCase{"the cat sat on the mat", 0, {U"the cat sat on the mat"}},
                      WrapCase{"", 100, {U""}}),
    [](const auto& info) {
      return test::TestName(info.param.text) + "In" + test::TestNumber(info.param.width);
    });

// Wrapping is done on every draw, so its work must grow with the text, not its square:
// a node caption of one over-long word once never finished. Work is counted in letters
// measured, which does not depend on the machine.
TEST(TextWrapWork, LongWordsAndLongLinesAreMeasuredInWorkLinearInTheirLength) {
  struct Case {
    const char* what;
    std::u32string text;
    float width;
    std::size_t lines;
  };
  std::u32string words;
  for (int i = 0; i < 1000; ++i) words += U"cat ";
  // The expected counts follow from 10 per letter. At width 100 a line holds 10 letters, so 1000
  // letters take 100 lines; a short word before them keeps a line to itself, giving 101. At width
  // 50 "cat cat" would need 70, so each word gets its own line, and the trailing space adds none.
  const std::vector<Case> cases = {
      {"one word of 1000 letters", std::u32string(1000, U'a'), 100, 100},
      {"a word of 1000 letters after a short one", U"to " + std::u32string(1000, U'b'), 100, 101},
      {"1000 words on one wide line", words, 1e9f, 1},
      {"1000 words in narrow lines", words, 50, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::size_t lettersMeasured = 0;
    // The callback adds up the letters it is shown, so measuring the same stretch twice counts
    // twice. The counter is reset for each case.
    auto measure = [&lettersMeasured](std::u32string_view s) {
      lettersMeasured += s.size();
      return 10.0f * static_cast<float>(s.size());
    };
    const std::vector<std::u32string> lines = TextLayout::BreakLines(c.text, c.width, measure);
    EXPECT_EQ(lines.size(), c.lines);
    std::size_t letters = 0;
    for (const std::u32string& line : lines) {
      EXPECT_LE(10.0f * static_cast<float>(line.size()), c.width);
      letters += line.size();
    }
    // Guards against passing the work limit by losing text. At most one space may go per line: the
    // 4000 letters in 1000 narrow lines must leave at least 3000.
    EXPECT_GE(letters, c.text.size() - c.lines);  // only the spaces at wrap points go
    // Eight looks at each letter are allowed. Measuring every growing prefix of a 1000 letter word
    // would take about 500,500 letters against a limit of 8000, so quadratic work fails clearly.
    EXPECT_LE(lettersMeasured, 8 * c.text.size());
  }
}

struct Utf8Case {
  std::string bytes;
  std::u32string code;
};

void PrintTo(const Utf8Case& c, std::ostream* os) {
  static const char* kHex = "0123456789ABCDEF";
  // Bytes are printed in hex since many of them are not valid text. The loop variable is unsigned
  // on purpose: with a signed char, 0xFF would be negative and the shift would index before the
  // start of the digits.
  for (unsigned char b : c.bytes) *os << "\\x" << kHex[b >> 4] << kHex[b & 15];
}

class Utf8Decode : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Decode, DecodesOrReplaces) {
  EXPECT_EQ(Font::DecodeUtf8(GetParam().bytes), GetParam().code);
}

// Bad input is replaced and decoding goes on: a stray byte gives one U+FFFD, a sequence cut short
// gives one and keeps the letter after it, and C0 AF, a forbidden long form, gives one for each
// byte. Some literals are split because a hex escape takes in all the hex digits that follow, so
// "\xFFb" would be read as one oversized escape.
INSTANTIATE_TEST_SUITE_P(
    Bytes, Utf8Decode,
    ::testing::Values(Utf8Case{"cat", U"cat"}, Utf8Case{"caf\xC3\xA9", U"caf\u00E9"},
                      Utf8Case{"\xE2\x82\xAC", U"\u20AC"},
                      Utf8Case{"\xF0\x9F\x98\x80", U"\U0001F600"},
                      Utf8Case{"a\xFF"
                               "b",
                               U"a\uFFFD"
                               "b"},
                      Utf8Case{"\xC3", U"\uFFFD"}, Utf8Case{"\xC0\xAF", U"\uFFFD\uFFFD"},
                      Utf8Case{"\xE2\x82"
                               "a",
                               U"\uFFFD"
                               "a"}),
    [](const auto& info) { return "Bytes" + test::TestName(info.param.bytes); });

TEST_F(UiTest, TextWrapsWithTheRealFontAndAtlasGrowsWithNewGlyphs) {
  SceneObject& canvas = MakeCanvas("Canvas");
  Text& text = MakeElement(canvas, "Label", {600, 100}).Owner().AddComponent<Text>();
  text.fontSize = 60;
  text.text = "apple banana cherry";
  // Asked for at the text's own size of 60, so the widths measured here match those the text wraps
  // with. The text names no font itself, so its default must be this one for the lines to come out
  // as expected.
  const std::shared_ptr<Font> font = fonts.Get("Andika", 60);
  ASSERT_TRUE(font);
  const float apple = font->MeasureLine(U"apple banana");
  ASSERT_GT(apple, 0);
  // Wide enough for two words, not three.
  text.GetRectTransform()->sizeDelta.x = font->MeasureLine(U"apple banana") + 1;
  // The box is one unit wider than "apple banana", so rounding cannot push the second word down,
  // yet far too narrow for the third.
  EXPECT_EQ(text.Lines(fonts), (std::vector<std::u32string>{U"apple banana", U"cherry"}));
  text.wrap = false;
  EXPECT_EQ(text.Lines(fonts).size(), 1u);

  const auto before = font->Atlas();
  ASSERT_TRUE(before);
  EXPECT_EQ(font->Atlas(), before) << "no new glyphs, no new atlas";
  // None of the letters measured so far is a capital Z, so asking for it adds a glyph and the next
  // Atlas() must be a new texture with its own id. `before` is still held here, so the two can be
  // compared.
  font->GetGlyph(U'Z');
  const auto after = font->Atlas();
  EXPECT_NE(after->Id(), before->Id());
  const Font::Glyph& z = font->GetGlyph(U'Z');
  EXPECT_GT(z.width, 0);
  EXPECT_GT(z.advance, 0);
  // Offsets are measured from the baseline with y growing downwards, so a glyph that rises above
  // it has a negative offset.
  EXPECT_LT(z.offsetY, 0) << "a capital stands above the baseline";
}

// A message must stay readable without its font: the built-in letters stand in.
TEST_F(UiTest, MissingFontLogsOnceAndDrawsTheBuiltInLetters) {
  SceneObject& canvas = MakeCanvas("Canvas");
  Text& text = MakeElement(canvas, "Label", {600, 100}).Owner().AddComponent<Text>();
  text.font = "NoSuchFont";
  text.text = "hello";
  DrawList list;
  // Three frames with the same missing font: the error must be logged on the first and not
  // repeated. The list is cleared each time, so the vertex count below is that of the last frame
  // alone.
  for (int frame = 0; frame < 3; ++frame) {
    list.Clear();
    WorldDrawer::Build(world, Letterbox::Fit(1280, 720), list);
  }
  EXPECT_EQ(list.Vertices().size(), 5u * 4) << "one quad for each of the five letters";
  // This is one more request for the missing font, made before the errors are counted, so it must
  // not log a second one either. The name still leads to a usable font, hence the unchecked
  // dereference.
  EXPECT_TRUE(fonts.Get("NoSuchFont", 40)->IsBuiltIn());
  EXPECT_EQ(sink->Messages(LogLevel::Error).size(), 1u);
  EXPECT_NE(sink->Messages(LogLevel::Error).front().find("NoSuchFont"), std::string::npos);
}

// ---- A real render ----------------------------------------------------------------------

// The SDL software renderer on an off-screen surface; SDL and the font
// library are shut down afterwards so leak checks see only our own memory.
class UiRenderTest : public UiTest {
 protected:
  static constexpr int kWidth = 640, kHeight = 480;  // 4:3, so bars above and below

  void SetUp() override {
    // SDL reads the variable when its video part starts, so it must be set before SDL_Init. The
    // dummy driver lets the tests run on a machine without a display.
    SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    // RGBA32 means the bytes lie in memory as red, green, blue, alpha on any byte order, the same
    // order in which At() reads the pixels returned by the device.
    surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_TRUE(surface);
    renderer = SDL_CreateSoftwareRenderer(surface);
    ASSERT_TRUE(renderer) << SDL_GetError();
  }
  void TearDown() override {
    // The order matters: the fonts go while SDL is still up, the renderer before the surface it
    // draws on, and SDL_Quit last. The fonts member itself outlives this call, so it has to be
    // emptied by hand. The null checks cover a SetUp that failed halfway, since TearDown runs then
    // too.
    fonts.Clear();
    if (renderer) SDL_DestroyRenderer(renderer);
    if (surface) SDL_FreeSurface(surface);
    SDL_Quit();
  }

  // Each call makes a fresh device, so every picture is uploaded again and nothing is carried over
  // from an earlier frame. Tests about what a device keeps must use the other overload.
  std::vector<std::uint8_t> Render() {
    SdlRenderDevice device(renderer);
    return Render(device);
  }
  // With a device kept from frame to frame, as the game keeps its own.
  std::vector<std::uint8_t> Render(SdlRenderDevice& device) {
    UiLayout::Update(world);
    DrawList list;
    WorldDrawer::Build(world, Letterbox::Fit(kWidth, kHeight), list);
    device.Clear(Color::Black());
    device.Draw(list);
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    // A non-fatal check, because the ASSERT macros return without a value and cannot be used in a
    // function that returns one.
    EXPECT_TRUE(device.ReadPixels(rgba, w, h));
    EXPECT_EQ(w, kWidth);
    EXPECT_EQ(h, kHeight);
    return rgba;
  }

  // Owned by the fixture as raw SDL handles and freed in TearDown. Null means that SetUp did not
  // get that far.
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
};

struct Pixel {
  // Held as int so that failures print numbers, where a std::uint8_t would print as a character.
  // Alpha is left out of the comparison.
  int r, g, b;
  friend bool operator==(const Pixel&, const Pixel&) = default;
};
std::ostream& operator<<(std::ostream& os, const Pixel& p) {
  return os << "(" << p.r << ", " << p.g << ", " << p.b << ")";
}
// Reads the pixel counted from the top left. The row length is written out as 640 and must stay
// equal to UiRenderTest::kWidth, or every row after the first would be read from the wrong place.
Pixel At(const std::vector<std::uint8_t>& rgba, int x, int y) {
  const std::size_t i = (static_cast<std::size_t>(y) * 640 + x) * 4;
  return {rgba[i], rgba[i + 1], rgba[i + 2]};
}

TEST_F(UiRenderTest, DrawsImageBarAndTextIntoTheLetterboxedPicture) {
  // 640 x 480 shows the picture at a third of its size in 640 x 360, from y = 60.
  SceneObject& canvas = MakeCanvas("Canvas");
  MakeImage(canvas, "Background", {1920, 1080}, {}, Color{0, 0, 0.25f, 1});
  // A canvas point (x, y) lands at pixel (320 + x / 3, 240 - y / 3). The photo's centre at (-600,
  // 200) is thus pixel (120, 173), and its 300 units cover 100 pixels.
  Image& photo = MakeImage(canvas, "Photo", {300, 300}, {-600, 200}, Color::White());
  photo.sprite = Sprite::FromTexture(Texture::Solid(8, 8, 0x20C040FFu, "green"));
  MakeImage(canvas, "BarBack", {900, 120}, {300, 200}, Color{0.5f, 0.5f, 0.5f, 1});
  Image& bar = MakeImage(canvas, "BarFill", {900, 120}, {300, 200}, Color{1, 0.5f, 0, 1});
  bar.type = ImageType::Filled;
  // The bar covers pixels 270 to 570 across, so half of it ends at 420: pixel 300 must be orange
  // and pixel 540 must show the grey bar behind. The method and origin are left alone, so this
  // also relies on the default fill running from the left.
  bar.fillAmount = 0.5f;
  Text& text = MakeElement(canvas, "Word", {1800, 300}, {0, -250}).Owner().AddComponent<Text>();
  text.text = "WordWorks";
  text.fontSize = 200;
  text.alignment = Alignment::MiddleCenter;

  const std::vector<std::uint8_t> first = Render();
  std::string error;
  // Written for a person to look at when a check fails. The test does not read it back, and each
  // run overwrites the same file.
  const std::string shot = (std::filesystem::temp_directory_path() / "ui_render.png").string();
  ASSERT_TRUE(ImageCodec::SavePng(shot, first, kWidth, kHeight, error)) << error;

  EXPECT_EQ(At(first, 120, 173), (Pixel{0x20, 0xC0, 0x40})) << "inside the photo";
  EXPECT_EQ(At(first, 300, 173), (Pixel{255, 128, 0})) << "filled part of the bar";
  EXPECT_EQ(At(first, 540, 173), (Pixel{128, 128, 128})) << "unfilled part of the bar";
  // Colour channels are rounded to the nearest byte: 0.25 * 255 = 63.75 gives 64, and the 0.5 used
  // in the bars, 127.5, gives 128.
  EXPECT_EQ(At(first, 320, 100), (Pixel{0, 0, 64})) << "background inside the picture";
  EXPECT_EQ(At(first, 320, 30), (Pixel{0, 0, 0})) << "bar above the picture";
  EXPECT_EQ(At(first, 320, 450), (Pixel{0, 0, 0})) << "bar below the picture";
  // Some letter pixels are white inside the text box and none outside it.
  int white = 0;
  for (int y = 290; y < 370; ++y)
    for (int x = 40; x < 600; ++x)
      if (At(first, x, y) == (Pixel{255, 255, 255})) ++white;
  EXPECT_GT(white, 200);
  // Row 250 lies between the photo and bars, which end at or above pixel 224, and the text box,
  // which starts at about 273. Anything but background here means that a glyph or picture spilled
  // out of its place.
  for (int x = 0; x < 640; ++x) EXPECT_EQ(At(first, x, 250), (Pixel{0, 0, 64})) << x;

  EXPECT_EQ(Render(), first) << "two renders of the same canvas differ";
}

// The game's device lets a picture's pixels go once the renderer has them:
// it must go on drawing them, and an image asking for the grey copy in the
// same frame as the upload still gets grey.
TEST_F(UiRenderTest, AReleasingDeviceKeepsDrawingPicturesWhosePixelsItFreed) {
  SceneObject& canvas = MakeCanvas("Canvas");
  MakeImage(canvas, "Background", {1920, 1080}, {}, Color{0, 0, 0.25f, 1});
  // One sprite is shared by the coloured and the grey image, so the device uploads the texture for
  // one of them while the other still needs its pixels for the grey copy.
  const auto card = Sprite::FromTexture(Texture::Solid(8, 8, 0xC03020FFu, "card"));
  Image& colour = MakeImage(canvas, "Colour", {300, 300}, {-600, 200}, Color::White());
  colour.sprite = card;
  Image& grey = MakeImage(canvas, "Grey", {300, 300}, {600, 200}, Color::White());
  grey.sprite = card;
  grey.material = ImageMaterial::Greyscale;
  Image& later = MakeImage(canvas, "Later", {300, 300}, {0, 200}, Color::White());
  later.sprite = Sprite::FromTexture(Texture::Solid(8, 8, 0x2040C0FFu, "sky"));

  // Kept through the whole test so that later frames draw from its cache. As a local it is
  // destroyed before TearDown destroys the renderer it refers to.
  SdlRenderDevice device(renderer, SdlRenderDevice::AfterUpload::Release);
  auto render = [&] { return Render(device); };
  // The grey is a weighted brightness, not an average: 0.299 * 192 + 0.587 * 48 + 0.114 * 32 =
  // 89.2, rounded to 89, where a plain mean would be about 91.
  const Pixel red{0xC0, 0x30, 0x20}, greyed{89, 89, 89}, blue{0x20, 0x40, 0xC0};
  const std::vector<std::uint8_t> first = render();
  EXPECT_FALSE(card->GetTexture()->HasPixels()) << "the renderer holds the picture";
  EXPECT_EQ(At(first, 120, 173), red);
  EXPECT_EQ(At(first, 520, 173), greyed);
  EXPECT_EQ(At(first, 320, 173), blue);
  EXPECT_EQ(render(), first) << "drawn again from the renderer's copy";

  // Too late for a grey copy: the picture stays in colour rather than vanish.
  later.material = ImageMaterial::Greyscale;
  EXPECT_EQ(At(render(), 320, 173), blue);
}

// A renderer that loses its pictures (a device reset) gets them again from
// where they came from, since the device let their pixels go: the next frame
// is whole. A picture whose source is gone is left out, not drawn as a block.
TEST_F(UiRenderTest, ALostRendererDrawsEveryPictureAgainFromWhereItCameFrom) {
  SceneObject& canvas = MakeCanvas("Canvas");
  MakeImage(canvas, "Background", {1920, 1080}, {}, Color{0, 0, 0.25f, 1});
  Image& solid = MakeImage(canvas, "Solid", {300, 300}, {-600, 200}, Color::White());
  solid.sprite = Sprite::FromTexture(Texture::Solid(8, 8, 0xC03020FFu, "card"));
  // As a bundle's picture: read and decoded again when asked, counted here.
  const std::vector<std::uint8_t> green = Texture::Solid(8, 8, 0x20C040FFu)->Pixels();
  int reads = 0;
  bool fileThere = true;
  auto fromFile = Texture::FromPixels(8, 8, green, "from a file");
  // Returning true promises that `rgba` has been filled, false that the picture cannot be had. The
  // function refers to locals of this test, so the texture must not be restored once the test body
  // has ended.
  fromFile->SetRestore([&](std::vector<std::uint8_t>& rgba) {
    ++reads;
    if (fileThere) rgba = green;
    return fileThere;
  });
  Image& file = MakeImage(canvas, "File", {300, 300}, {0, 200}, Color::White());
  file.sprite = Sprite::FromTexture(fromFile);
  // Made in code with no way back: its pixels are kept.
  auto madeHere = Texture::FromPixels(8, 8, Texture::Solid(8, 8, 0x2040C0FFu)->Pixels(), "here");
  Image& here = MakeImage(canvas, "Here", {300, 300}, {600, 200}, Color::White());
  here.sprite = Sprite::FromTexture(madeHere);
  Text& text = MakeElement(canvas, "Word", {1800, 300}, {0, -250}).Owner().AddComponent<Text>();
  text.text = "WordWorks";
  text.fontSize = 200;
  text.alignment = Alignment::MiddleCenter;

  SdlRenderDevice device(renderer, SdlRenderDevice::AfterUpload::Release);
  auto render = [&] { return Render(device); };
  const std::vector<std::uint8_t> first = render();
  EXPECT_FALSE(solid.sprite->GetTexture()->HasPixels());
  EXPECT_FALSE(fromFile->HasPixels());
  EXPECT_TRUE(madeHere->HasPixels()) << "pixels that cannot be made again are kept";
  // The first upload used the pixels the texture came with, so nothing had to be read again.
  EXPECT_EQ(reads, 0);

  device.PicturesLost(RenderDevice::Loss::Everything);
  EXPECT_EQ(device.CachedTextureCount(), 0u);
  // The comparison covers the whole frame, so it includes the word at the bottom: the font's atlas
  // has to come back just as the pictures do.
  EXPECT_EQ(render(), first) << "the frame after the reset is not whole";
  EXPECT_EQ(reads, 1) << "the picture was read again once";
  EXPECT_FALSE(fromFile->HasPixels()) << "let go again once uploaded";
  // A further frame without a loss draws from the renderer's copies, so the read count below stays
  // at 1. A restore on every frame would show up here.
  EXPECT_EQ(render(), first);
  EXPECT_EQ(reads, 1);

  // The file is gone by the next reset: its picture is left out, the rest drawn.
  fileThere = false;
  device.PicturesLost(RenderDevice::Loss::Everything);
  const std::vector<std::uint8_t> without = render();
  // The picture's place shows the background, neither white nor black. The other two pictures must
  // look just as they did before, so one failed restore may not spoil the rest of the frame.
  EXPECT_EQ(At(without, 320, 173), (Pixel{0, 0, 64})) << "the background where it was";
  EXPECT_EQ(At(without, 120, 173), At(first, 120, 173));
  EXPECT_EQ(At(without, 520, 173), At(first, 520, 173));
}

// What is drawn into a render target shows wherever the target is drawn; a
// targets reset loses only that, and the target is left out until drawn into
// again, while the other pictures stay uploaded.
TEST_F(UiRenderTest, ARenderTargetShowsWhatWasDrawnIntoItUntilTargetsAreLost) {
  SdlRenderDevice device(renderer, SdlRenderDevice::AfterUpload::Release);
  ASSERT_TRUE(device.HasTargets());
  // As large as the screen, so the target's pixels map one to one when it is drawn over the whole
  // window. It starts without pixels in memory: its content exists only with the renderer, which
  // is why it cannot be restored after a loss.
  auto target = Texture::Target(kWidth, kHeight, "captured");
  ASSERT_TRUE(target);
  EXPECT_FALSE(target->HasPixels());
  auto red = Texture::Solid(4, 4, 0xFF0000FFu, "red");
  DrawList inside;
  // The left half is a plain rectangle and the right half a textured quad, so both ways of drawing
  // are tried inside a target. Coordinates here are pixels, with no letterbox in between.
  inside.AddRect({0, 0, kWidth / 2.0f, kHeight}, Color{0, 1, 0, 1});
  const Vector2 half[4] = {
      {kWidth / 2.0f, 0}, {kWidth, 0}, {kWidth, kHeight}, {kWidth / 2.0f, kHeight}};
  const Vector2 whole[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  inside.AddQuad(red, half, whole, Color::White());
  ASSERT_TRUE(device.DrawToTarget(target, inside));

  DrawList shown;
  const Vector2 screen[4] = {{0, 0}, {kWidth, 0}, {kWidth, kHeight}, {0, kHeight}};
  shown.AddQuad(target, screen, whole, Color::White());
  auto draw = [&] {
    // Cleared to blue, a colour found nowhere in the target, so a target that is left out can be
    // told from one drawn black or empty.
    device.Clear(Color{0, 0, 1, 1});
    device.Draw(shown);
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    EXPECT_TRUE(device.ReadPixels(rgba, w, h));
    return rgba;
  };
  const std::vector<std::uint8_t> first = draw();
  EXPECT_EQ(At(first, 100, 240), (Pixel{0, 255, 0}));
  EXPECT_EQ(At(first, 500, 240), (Pixel{255, 0, 0}));

  // Taken after the frame above, when the red texture and the target are both held. A targets
  // reset must lower the count by exactly one.
  const std::size_t cached = device.CachedTextureCount();
  device.PicturesLost(RenderDevice::Loss::Targets);
  EXPECT_EQ(device.CachedTextureCount(), cached - 1) << "only the target went";
  EXPECT_EQ(At(draw(), 100, 240), (Pixel{0, 0, 255})) << "a lost target is left out";
  // Drawing into the target again is enough to bring it back, under the same texture object, so
  // `shown` needs no change and the frame must equal the first.
  ASSERT_TRUE(device.DrawToTarget(target, inside));
  EXPECT_EQ(draw(), first);
}

// A plain colour (the wipes, 2880 x 3600) is cut to the screen before the
// software renderer scales it: the pixels it covers must be exactly those
// of the uncut rectangle, edges included.
TEST(SdlRenderDeviceTest, APlainColourReachingPastTheScreenCoversExactlyItsVisiblePart) {
  constexpr int kW = 320, kH = 180;
  SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
  ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGBA32);
  ASSERT_TRUE(surface);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  ASSERT_TRUE(renderer) << SDL_GetError();
  struct Case {
    const char* name;
    RectF rect;
    // Leaving the end pixels out makes an empty area easy to state: with all four at 0, no pixel
    // counts as covered, as in the case that lies off the screen.
    int x0, y0, x1, y1;  // the covered pixels, x1 and y1 excluded
  };
  // The covered part is the rectangle clamped to 320 x 180. "past the top left" runs from -100 to
  // -100 + 150 = 50 across and from -50 to 30 down, leaving pixels 0..49 by 0..29.
  for (const Case& c : {Case{"inside", {10, 20, 30, 40}, 10, 20, 40, 60},
                        Case{"past the top left", {-100, -50, 150, 80}, 0, 0, 50, 30},
                        Case{"past the bottom right", {300, 170, 500, 500}, 300, 170, kW, kH},
                        Case{"a wipe over all", {-480, -1800, 2880, 3600}, 0, 0, kW, kH},
                        Case{"a wipe half down", {-480, 90, 2880, 3600}, 0, 90, kW, kH},
                        Case{"off the screen", {kW + 5, 0, 100, 100}, 0, 0, 0, 0}}) {
    DrawList list;
    list.AddRect(c.rect, Color{1, 0.5f, 0, 1});
    std::vector<std::uint8_t> shown;
    int w = 0, h = 0;
    {
      // The inner block ends the device's life before the next case, and before the renderer is
      // destroyed at the end of the test.
      SdlRenderDevice device(renderer);
      device.Clear(Color::Black());
      device.Draw(list);
      ASSERT_TRUE(device.ReadPixels(shown, w, h));
    }
    int wrong = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const std::uint8_t* p = &shown[(static_cast<std::size_t>(y) * kW + x) * 4];
        const bool covered = x >= c.x0 && x < c.x1 && y >= c.y0 && y < c.y1;
        const bool orange = p[0] == 255 && p[1] == 128 && p[2] == 0;
        const bool black = p[0] == 0 && p[1] == 0 && p[2] == 0;
        // Each pixel must be exactly orange or exactly black, so a blended edge counts as wrong on
        // either side of it. The errors are summed into one number per case, as a check per pixel
        // could report up to 57,600 failures.
        if (covered ? !orange : !black) ++wrong;
      }
    EXPECT_EQ(wrong, 0) << c.name;
  }
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(surface);
  SDL_Quit();
}

// A full-screen picture (the intro's wall, an overlay) drawn as two
// triangles in the order a canvas image writes them: the software
// renderer's triangle filler read past the end of such large textures,
// showing other pictures' pixels or crashing, so upright quads are copied.
TEST(SdlRenderDeviceTest, AFullScreenPictureShowsItsOwnPixelsUprightOrMirrored) {
  constexpr int kW = 1920, kH = 1080;
  SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
  ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGBA32);
  ASSERT_TRUE(surface);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  ASSERT_TRUE(renderer) << SDL_GetError();
  // Left half green, right half blue, a red top row.
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kW) * kH * 4);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * kW + x) * 4];
      // The three regions make any misplacement visible: the red band of 8 rows tells top from
      // bottom, and the green and blue halves tell left from right.
      p[0] = y < 8 ? 255 : 0;
      p[1] = y >= 8 && x < kW / 2 ? 255 : 0;
      p[2] = y >= 8 && x >= kW / 2 ? 255 : 0;
      p[3] = 255;
    }
  const auto texture = Texture::FromPixels(kW, kH, rgba, "wall");
  ASSERT_TRUE(texture);
  struct Case {
    const char* name;
    bool mirrored;
  };
  for (const Case& c : {Case{"upright", false}, Case{"mirrored", true}}) {
    // Mirroring swaps the horizontal texture coordinates and leaves the corners' places alone, so
    // u runs from 1 to 0 while x still runs from left to right.
    const float u0 = c.mirrored ? 1.0f : 0.0f, u1 = 1.0f - u0;
    // The corners go bottom left, top left, top right, bottom right, and the indices split them
    // along the diagonal between the first and third. Here y grows downwards, so the bottom edge
    // at kH goes with v = 1.
    const std::vector<DrawVertex> corners = {{{0, kH}, {u0, 1}, Color::White()},
                                             {{0, 0}, {u0, 0}, Color::White()},
                                             {{kW, 0}, {u1, 0}, Color::White()},
                                             {{kW, kH}, {u1, 1}, Color::White()}};
    DrawList list;
    list.AddTriangles(texture, corners, {0, 1, 2, 0, 2, 3});
    std::vector<std::uint8_t> shown;
    int w = 0, h = 0;
    {
      SdlRenderDevice device(renderer);
      device.Clear(Color::Black());
      device.Draw(list);
      ASSERT_TRUE(device.ReadPixels(shown, w, h));
    }
    ASSERT_EQ(w, kW);
    auto at = [&](int x, int y) {
      const std::uint8_t* p = &shown[(static_cast<std::size_t>(y) * kW + x) * 4];
      return std::vector<int>{p[0], p[1], p[2]};
    };
    const std::vector<int> green = {0, 255, 0}, blue = {0, 0, 255}, red = {255, 0, 0};
    // Row 20 is below the red band and kH - 1 is the very last row. The columns stay 10 pixels
    // clear of the seam in the middle, but do include the last column, where reading past the
    // texture's edge would show.
    for (int y : {20, kH / 2, kH - 1}) {
      EXPECT_EQ(at(10, y), c.mirrored ? blue : green) << c.name << " y " << y;
      EXPECT_EQ(at(kW / 2 - 10, y), c.mirrored ? blue : green) << c.name << " y " << y;
      EXPECT_EQ(at(kW / 2 + 10, y), c.mirrored ? green : blue) << c.name << " y " << y;
      EXPECT_EQ(at(kW - 1, y), c.mirrored ? green : blue) << c.name << " y " << y;
    }
    // Row 2 lies inside the red band. It must be red in both cases, since the mirroring is
    // horizontal and a vertical flip would put green or blue here.
    EXPECT_EQ(at(kW / 3, 2), red) << c.name << ": the picture's top row stays on top";
  }
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(surface);
  SDL_Quit();
}

}  // namespace
}  // namespace engine
