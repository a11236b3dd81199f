// A window without a GPU draws with SDL's software renderer: scaled copies
// kept from frame to frame, and frames that draw only the region that
// changed over the picture still shown. Both must give the very pixels of a
// whole frame drawn copy by copy.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/DrawList.h"
#include "engine/render/SdlRenderDevice.h"
#include "engine/render/Texture.h"

namespace {

using engine::Color;
using engine::DrawList;
using engine::RectF;
using engine::SdlRenderDevice;
using engine::Texture;
using engine::Vector2;

// Fills DrawLists from seeded noise pictures, draws them through SdlRenderDevice onto off-screen
// SDL surfaces and compares the pixels read back. One group sets copies scaled at each draw
// against copies that are kept; the other redraws the changed region over an earlier frame and
// sets that against a full redraw. Two Targets that are compared share the list and its pictures
// but no renderer, surface or device, so neither can lend the other its result. The fixture sets
// the scaling hint before a test body makes its Targets, since the hint is read as SDL textures
// are made.
constexpr int kWidth = 480;
constexpr int kHeight = 270;
// A kept copy is blended from the window's channel order, whose blender
// rounds differently from the RGBA one: at most 2 of 255 in a channel.
constexpr int kBlendRounding = 2;

// A picture of noise; `alphaFloor` 255 makes it opaque.
std::shared_ptr<Texture> Noise(int w, int h, int alphaFloor, unsigned seed) {
  std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
  // The unsigned product wraps, so a seed gives the same bytes on each run, and the top byte of
  // the state is the one used.
  for (std::size_t i = 0; i < px.size(); ++i) {
    seed = seed * 1664525u + 1013904223u;
    px[i] = static_cast<std::uint8_t>(seed >> 24);
    // Every fourth byte is alpha, squeezed into alphaFloor..255. A floor of 255 gives 255 + px % 1
    // = 255, a floor of 0 keeps the byte as it is, and 256 would divide by zero.
    if (i % 4 == 3) px[i] = static_cast<std::uint8_t>(alphaFloor + (px[i] % (256 - alphaFloor)));
  }
  return Texture::FromPixels(w, h, std::move(px), "noise");
}

// An SDL software renderer on a surface laid out as a window's (XRGB).
struct Target {
  explicit Target(SdlRenderDevice::ScaledCopies copies) {
    surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGB888);
    renderer = SDL_CreateSoftwareRenderer(surface);
    device =
        std::make_unique<SdlRenderDevice>(renderer, SdlRenderDevice::AfterUpload::Keep, copies);
  }
  ~Target() {
    // The device was built on the renderer and the renderer on the surface, so they go in reverse.
    // Without this reset the device would outlive both, because members are destroyed only after
    // the destructor's body.
    device.reset();
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
  }
  std::vector<std::uint8_t> Pixels() {
    std::vector<std::uint8_t> px;
    int w = 0, h = 0;
    // A failed read marks the test as failed but does not stop it; the caller still gets whatever
    // px holds.
    EXPECT_TRUE(device->ReadPixels(px, w, h));
    return px;
  }
  void DrawWhole(const DrawList& list) {
    // Clearing first keeps a second frame from blending see-through parts over the first one.
    device->Clear(Color::Black());
    device->Draw(list);
  }

  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
  std::unique_ptr<SdlRenderDevice> device;
};

// How many pixels differ by more than `tolerance` in a channel, and where
// the first one is; empty when none.
std::string Compare(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b,
                    int tolerance = 0) {
  if (a.size() != b.size()) return "sizes differ";
  int differ = 0, first = -1, most = 0;
  for (std::size_t i = 0; i < a.size(); i += 4) {
    int d = 0;
    // Only the three colour channels count, alpha is skipped. The bytes are promoted to int before
    // the subtraction, so a negative difference is no trouble.
    for (std::size_t c = 0; c < 3; ++c) d = std::max(d, std::abs(a[i + c] - b[i + c]));
    if (d > tolerance) {
      if (first < 0) first = static_cast<int>(i / 4);
      ++differ;
      most = std::max(most, d);
    }
  }
  if (differ == 0) return "";
  // The pixel index is turned back into a place by the window's width: index 1000 is reported as
  // 40,2, since 1000 = 2 * 480 + 40.
  return std::to_string(differ) + " pixels differ, by up to " + std::to_string(most) +
         ", the first at " + std::to_string(first % kWidth) + "," + std::to_string(first / kWidth);
}

void Quad(DrawList& list, const std::shared_ptr<const Texture>& t, RectF r,
          Color c = Color::White(), bool mirrored = false) {
  const Vector2 corners[4] = {
      {r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}};
  // Corners and uvs pair up by index, starting at the top left. Mirroring swaps only u, so the
  // left edge shows the picture's right side while the corners stay put.
  const float u0 = mirrored ? 1.0f : 0.0f, u1 = mirrored ? 0.0f : 1.0f;
  const Vector2 uvs[4] = {{u0, 0}, {u1, 0}, {u1, 1}, {u0, 1}};
  list.AddQuad(t, corners, uvs, c);
}

// A quad turned by `degrees` about its centre: drawn as triangles.
void Turned(DrawList& list, const std::shared_ptr<const Texture>& t, RectF r, float degrees) {
  const float cx = r.x + r.width / 2, cy = r.y + r.height / 2;
  const float a = degrees * 3.14159265f / 180, cs = std::cos(a), sn = std::sin(a);
  // Rotates a point about the centre. With y growing down, a positive angle turns the quad
  // clockwise on the screen.
  const auto at = [&](float x, float y) {
    return Vector2{cx + (x - cx) * cs - (y - cy) * sn, cy + (x - cx) * sn + (y - cy) * cs};
  };
  const Vector2 corners[4] = {at(r.x, r.y), at(r.x + r.width, r.y),
                              at(r.x + r.width, r.y + r.height), at(r.x, r.y + r.height)};
  const Vector2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  list.AddQuad(t, corners, uvs, Color::White());
}

struct Pictures {
  std::shared_ptr<Texture> backdrop = Noise(720, 405, 255, 1);  // shown scaled down
  std::shared_ptr<Texture> glass = Noise(97, 61, 0, 2);         // see-through
  std::shared_ptr<Texture> card = Noise(150, 150, 255, 3);
};

// googletest builds a fixture object for each test, so the pictures are made anew and no test sees
// another's. They are made before SetUp, when no renderer exists yet; the SDL textures can only
// come later, from a Target in the test body.
class RegionDraw : public ::testing::Test {
 protected:
  // The window's renderer scales linearly; the hint is read as textures are made.
  void SetUp() override { SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear"); }
  // SDL hints belong to the whole process, so one left set would reach the tests that run after
  // this.
  void TearDown() override { SDL_ResetHint(SDL_HINT_RENDER_SCALE_QUALITY); }
  Pictures pictures;
};

// ------------------------------------------------------- kept scaled copies

struct CopyCase {
  // Becomes the end of the test's name, so it must be unique in its suite and hold only letters,
  // digits and underscores.
  std::string name;
  std::function<void(DrawList&, const Pictures&)> draw;
};

// googletest finds this by argument lookup and prints the name in failures; otherwise it would
// dump the struct's bytes.
void PrintTo(const CopyCase& c, std::ostream* os) { *os << c.name; }

class KeptCopies : public RegionDraw, public ::testing::WithParamInterface<CopyCase> {};

TEST_P(KeptCopies, GiveThePixelsOfCopiesScaledAsTheyAreDrawn) {
  DrawList list;
  list.AddRect({0, 0, kWidth, kHeight}, Color{0.1f, 0.3f, 0.5f, 1});
  // The 720 x 405 picture shrinks to two thirds, 480 x 270, and covers the window, so what a case
  // adds is blended over scaled pixels.
  Quad(list, pictures.backdrop, {0, 0, kWidth, kHeight});
  GetParam().draw(list, pictures);
  Target plain(SdlRenderDevice::ScaledCopies::EachDraw);
  Target kept(SdlRenderDevice::ScaledCopies::Kept);
  plain.DrawWhole(list);
  // Twice: the second frame draws from the copies the first one made.
  kept.DrawWhole(list);
  EXPECT_EQ(Compare(plain.Pixels(), kept.Pixels(), kBlendRounding), "") << "first frame";
  kept.DrawWhole(list);
  EXPECT_EQ(Compare(plain.Pixels(), kept.Pixels(), kBlendRounding), "") << "from the kept copies";
}

// Copies scaled as they are drawn come out shifted inside a clip (SDL's
// software renderer scales the clipped part as if it were the whole); the
// kept copies show there what the whole picture shows.
TEST_F(RegionDraw, AKeptCopyInsideAClipShowsWhatTheWholePictureShowsThere) {
  // The clip spans x 60.5 to 210.5 and y 40.5 to 140.5. The card below reaches past it on all four
  // sides, so a clip that was ignored would light pixels outside.
  const RectF clip{60.5f, 40.5f, 150, 100};
  DrawList clipped, whole;
  for (DrawList* l : {&clipped, &whole}) l->AddRect({0, 0, kWidth, kHeight}, Color::Black());
  clipped.PushClip(clip);
  Quad(clipped, pictures.card, {20, 20, 260, 180});
  clipped.PopClip();
  Quad(whole, pictures.card, {20, 20, 260, 180});
  Target a(SdlRenderDevice::ScaledCopies::Kept), b(SdlRenderDevice::ScaledCopies::Kept);
  a.DrawWhole(clipped);
  b.DrawWhole(whole);
  const auto inside = a.Pixels(), all = b.Pixels();
  int differ = 0, outsideLit = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const std::size_t i = (static_cast<std::size_t>(y) * kWidth + x) * 4;
      // Only pixels wholly inside the clip are compared, x 61 to 209 and y 41 to 139.
      const bool in = x >= 61 && x < 210 && y >= 41 && y < 140;
      if (in && (inside[i] != all[i] || inside[i + 1] != all[i + 1] || inside[i + 2] != all[i + 2]))
        ++differ;
      // Columns 60, 210 and 211 and rows 40, 140 and 141 are judged by neither test, as the clip's
      // half-pixel edges may round either way. The black ground makes any non-zero channel out
      // here a stray pixel.
      const bool out = x < 60 || x > 211 || y < 40 || y > 141;
      if (out && (inside[i] || inside[i + 1] || inside[i + 2])) ++outsideLit;
    }
  EXPECT_EQ(differ, 0) << "pixels inside the clip";
  EXPECT_EQ(outsideLit, 0) << "pixels drawn outside the clip";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeptCopies,
    ::testing::Values(
        CopyCase{"only_the_opaque_backdrop_shrunk", [](DrawList&, const Pictures&) {}},
        CopyCase{"a_see_through_picture_grown",
                 [](DrawList& l, const Pictures& p) {
                   Quad(l, p.glass, {20.4f, 30.7f, 250.5f, 170.2f});
                 }},
        CopyCase{"partly_off_the_screen",
                 [](DrawList& l, const Pictures& p) {
                   // Runs off the top left corner, from x -40.3 to 159.9; the glass below runs off
                   // the bottom right one, to 530.5 and 290.5.
                   Quad(l, p.card, {-40.3f, -20.6f, 200.2f, 150.9f});
                   Quad(l, p.glass, {400.5f, 200.5f, 130, 90});
                 }},
        CopyCase{"tinted_and_faded",
                 [](DrawList& l, const Pictures& p) {
                   Quad(l, p.card, {100, 50, 99.5f, 99.5f}, Color{0.5f, 0.8f, 1, 0.6f});
                   Quad(l, p.glass, {150, 80, 60, 40}, Color{1, 0.2f, 0.4f, 1});
                 }},
        CopyCase{"colours_opaque_and_see_through",
                 [](DrawList& l, const Pictures&) {
                   l.AddRect({30.5f, 40.2f, 200.7f, 100.1f}, Color{0.9f, 0.4f, 0.1f, 1});
                   l.AddRect({130.5f, 90.2f, 200, 100}, Color{0.2f, 0.9f, 0.3f, 0.5f});
                 }},
        CopyCase{"mirrored",
                 [](DrawList& l, const Pictures& p) {
                   Quad(l, p.card, {50, 60, 140.4f, 100.6f}, Color::White(), true);
                 }}),
    [](const auto& info) { return info.param.name; });

// ------------------------------------------------ drawing what changed only

struct ChangeCase {
  std::string name;
  // The frame at time 0 and at time 1.
  std::function<void(DrawList&, const Pictures&, int)> frame;
};

void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

class ChangedOnly : public RegionDraw, public ::testing::WithParamInterface<ChangeCase> {};

void Scenery(DrawList& l, const Pictures& p) {
  l.AddRect({0, 0, kWidth, kHeight}, Color{0.1f, 0.3f, 0.5f, 1});
  Quad(l, p.backdrop, {0, 0, kWidth, kHeight});
  Quad(l, p.glass, {300, 150, 120, 80});  // still, and under some of what moves
}

TEST_P(ChangedOnly, GivesThePixelsOfAWholeFrame) {
  DrawList before, after;
  GetParam().frame(before, pictures, 0);
  GetParam().frame(after, pictures, 1);
  Target shown(SdlRenderDevice::ScaledCopies::Kept);
  Target whole(SdlRenderDevice::ScaledCopies::Kept);
  shown.DrawWhole(before);
  // The new list is asked what differs from the old one. The answer has to cover both where things
  // were and where they are now, or the old picture would stay on the screen.
  const std::vector<RectF> region = after.ChangedRegion(before);
  shown.device->DrawRegion(after, region);
  whole.DrawWhole(after);
  // No tolerance here: both targets use kept copies, so the rounding between the two ways of
  // blending does not come in.
  EXPECT_EQ(Compare(shown.Pixels(), whole.Pixels()), "");
  float area = 0;
  for (const RectF& r : region) area += r.width * r.height;
  // A region of the whole screen would pass the pixel check trivially, so it must stay under half,
  // 64800 of 129600 pixels. Overlapping rectangles count twice, which makes the limit only
  // stricter.
  EXPECT_LT(area, 0.5f * kWidth * kHeight) << "the region is most of the screen";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChangedOnly,
    ::testing::Values(
        ChangeCase{"a_picture_moved",
                   [](DrawList& l, const Pictures& p, int t) {
                     Scenery(l, p);
                     Quad(l, p.card, {40.5f + 3.3f * t, 60.25f, 100.5f, 100.5f});
                   }},
        ChangeCase{"one_of_two_left",
                   [](DrawList& l, const Pictures& p, int t) {
                     Scenery(l, p);
                     // When the card goes, the unmoved glass after it shifts from fifth to fourth
                     // place in the list.
                     if (t == 0) Quad(l, p.card, {40, 60, 80, 80});
                     Quad(l, p.glass, {250, 100, 90, 60});
                   }},
        ChangeCase{"one_came_between_others",
                   [](DrawList& l, const Pictures& p, int t) {
                     Scenery(l, p);
                     Quad(l, p.card, {40, 60, 80, 80});
                     if (t == 1) Quad(l, p.glass, {90, 90, 100, 70});
                     l.AddRect({330, 170, 70, 70}, Color{0.9f, 0.8f, 0.1f, 1});
                   }},
        ChangeCase{"a_wheel_turned",
                   [](DrawList& l, const Pictures& p, int t) {
                     Scenery(l, p);
                     Turned(l, p.card, {200, 80, 90, 90}, 10.0f + 7.5f * t);
                   }},
        ChangeCase{"a_strip_scrolled_across_the_screen_under_a_fixed_picture",
                   [](DrawList& l, const Pictures& p, int t) {
                     Scenery(l, p);
                     // Both ends stay off the screen, so the strip's rows change over the full
                     // width: 480 x 40 = 19200 pixels, well under the limit.
                     Quad(l, p.card, {-300.0f - 2.5f * t, 120, 1200, 40});
                     Quad(l, p.glass, {100, 100, 80, 80});
                   }},
        ChangeCase{"a_bar_shrank_under_a_see_through_banner",
                   [](DrawList& l, const Pictures& p, int t) {
                     Scenery(l, p);
                     // The whole picture is squeezed from 300 to 260 pixels wide, so the change is
                     // not confined to the bar's right end. The banner over it must be blended
                     // once onto fresh pixels, not onto its own earlier result.
                     Quad(l, p.card, {60, 200, 300.0f - 40 * t, 30});
                     l.AddRect({150.5f, 190.5f, 280, 60}, Color{0.1f, 0.1f, 0.2f, 0.85f});
                   }},
        ChangeCase{"a_filling_bar_shrank_under_a_picture_at_its_own_size",
                   [](DrawList& l, const Pictures& p, int t) {
                     Scenery(l, p);
                     // The width and u shrink together, so the scale stays at 300 pixels for the
                     // full picture and what remains does not shift. The right edge goes from 60 +
                     // 240 = 300 to 60 + 210 = 270.
                     const float fill = 0.8f - 0.1f * t;
                     const Vector2 corners[4] = {
                         {60, 200}, {60 + 300 * fill, 200}, {60 + 300 * fill, 230}, {60, 230}};
                     const Vector2 uvs[4] = {{0, 0}, {fill, 0}, {fill, 1}, {0, 1}};
                     l.AddQuad(p.card, corners, uvs, Color::White());
                     // A glyph: part of its atlas at the atlas's own scale.
                     const Vector2 glyph[4] = {{150, 195}, {225, 195}, {225, 270}, {150, 270}};
                     // Half of the 150 texels, 75, on 75 pixels is a scale of one, though the part
                     // starts at texel 37.5.
                     const Vector2 part[4] = {
                         {0.25f, 0.25f}, {0.75f, 0.25f}, {0.75f, 0.75f}, {0.25f, 0.75f}};
                     l.AddQuad(p.card, glyph, part, Color::White());
                     l.AddRect({150.5f, 190.5f, 280, 60}, Color{0.1f, 0.1f, 0.2f, 0.85f});
                     // The same glyph lies below and above the banner, so the redraw has to keep
                     // the list's order where all three overlap.
                     l.AddQuad(p.card, glyph, part, Color::White());
                   }},
        ChangeCase{"a_mirrored_picture_moved",
                   [](DrawList& l, const Pictures& p, int t) {
                     Scenery(l, p);
                     Quad(l, p.card, {40.5f + 5 * t, 60, 90.5f, 70.5f}, Color::White(), true);
                   }},
        ChangeCase{"a_clip_moved",
                   [](DrawList& l, const Pictures& p, int t) {
                     Scenery(l, p);
                     // The picture stays still and only its window slides, from x 50-150 to
                     // 70-170: the strip at 50-70 must go back to the scenery and the one at
                     // 150-170 must appear.
                     l.PushClip({50.0f + 20 * t, 50, 100, 80});
                     Quad(l, p.card, {30, 30, 200, 150});
                     l.PopClip();
                   }}),
    [](const auto& info) { return info.param.name; });

TEST_F(RegionDraw, TheSamePictureChangesNoRegion) {
  DrawList a, b;
  Scenery(a, pictures);
  Scenery(b, pictures);
  // The lists are separate objects filled alike, so equal contents must count as no change.
  EXPECT_TRUE(b.ChangedRegion(a).empty());
}

TEST_F(RegionDraw, ManyChangesMergeIntoAFewRegionsThatStillCoverThem) {
  DrawList before, after;
  for (DrawList* l : {&before, &after}) Scenery(*l, pictures);
  for (int i = 0; i < 40; ++i) {
    // The remainders scatter the squares while keeping them on the screen: x is at most 459, and
    // 459 + 2 + 12 = 473 is still below 480.
    const float x = static_cast<float>((i * 37) % (kWidth - 20)),
                y = static_cast<float>((i * 53) % (kHeight - 20));
    Quad(before, pictures.card, {x, y, 12, 12});
    Quad(after, pictures.card, {x + 2, y, 12, 12});
  }
  // Forty small moves must fit into at most six rectangles. Merging may cover unchanged ground,
  // which the pixel check allows, but a move left out would show as a difference.
  const std::vector<RectF> region = after.ChangedRegion(before, 6);
  EXPECT_LE(region.size(), 6u);
  Target shown(SdlRenderDevice::ScaledCopies::Kept);
  Target whole(SdlRenderDevice::ScaledCopies::Kept);
  shown.DrawWhole(before);
  shown.device->DrawRegion(after, region);
  whole.DrawWhole(after);
  EXPECT_EQ(Compare(shown.Pixels(), whole.Pixels()), "");
}

}  // namespace
