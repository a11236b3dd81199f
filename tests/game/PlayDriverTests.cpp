// The play driver on a small screen built in code: taps by path land where
// the object shows in windows of any shape, a covered object gives the
// finger to what is on top, a drag carries from one object to another,
// and a wait that never ends fails in time naming what it waited for.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/app/Application.h"
#include "engine/object/RectTransform.h"
#include "engine/object/Scene.h"
#include "engine/object/Transform.h"
#include "engine/render/Camera.h"
#include "engine/ui/BoxHitArea.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerHandlers.h"
#include "tests/fixtures/harness/GameHarness.h"

namespace {

using game::test::GameHarness;
using game::test::HarnessOptions;

// Writes each pointer event it gets as "<object>.<event>".
class Journal : public engine::Component,
                public engine::PointerClickHandler,
                public engine::BeginDragHandler,
                public engine::DragHandler,
                public engine::EndDragHandler,
                public engine::DropHandler {
  ENGINE_COMPONENT(Journal)

 public:
  explicit Journal(std::vector<std::string>* out = nullptr) : out(out) {}
  void OnPointerClick(const engine::PointerEventData&) override { Note("click"); }
  void OnBeginDrag(const engine::PointerEventData&) override { Note("begin"); }
  void OnDrag(const engine::PointerEventData&) override {
    if (!out->empty() && out->back() == Owner().Name() + ".drag") return;  // once is enough
    Note("drag");
  }
  void OnEndDrag(const engine::PointerEventData&) override { Note("end"); }
  void OnDrop(const engine::PointerEventData&) override { Note("drop"); }
  std::vector<std::string>* out;

 private:
  void Note(const char* what) { out->push_back(Owner().Name() + "." + what); }
};

struct Screen {
  int width, height;
};

void PrintTo(const Screen& s, std::ostream* os) { *os << s.width << "x" << s.height; }

// A canvas with two hittable boxes, left and right of the centre, and a
// world object with a hit area seen through the main camera.
struct Board {
  explicit Board(Screen screen)
      : game([screen] {
          HarnessOptions o;
          o.screenWidth = screen.width;
          o.screenHeight = screen.height;
          return o;
        }()) {
    engine::Scene& scene = game.CreateScene("Board");
    scene.CreateObject("Main Camera").AddComponent<engine::Camera>();
    canvas = &scene.CreateObject("Canvas", nullptr, true);
    canvas->AddComponent<engine::Canvas>();
    canvas->GetRectTransform()->sizeDelta = {1920, 1080};
    Box("Left", {-600, 300});
    Box("Right", {700, -350});
    engine::SceneObject& ball = scene.CreateObject("Ball");
    ball.GetTransform().SetLocalPosition({-200, -300, 0});
    ball.AddComponent<engine::BoxHitArea>().size = {120, 120};
    ball.AddComponent<Journal>(&heard);
    game.Frames(1);
  }

  engine::SceneObject& Box(const char* name, engine::Vector2 at) {
    engine::SceneObject& o = canvas->CreateChild(name, true);
    o.GetRectTransform()->sizeDelta = {200, 120};
    o.GetTransform().SetLocalPosition({at.x, at.y, 0});
    o.AddComponent<engine::Image>();
    o.AddComponent<Journal>(&heard);
    return o;
  }

  GameHarness game;
  engine::SceneObject* canvas = nullptr;
  std::vector<std::string> heard;
};

class PlayDriverWindows : public ::testing::TestWithParam<Screen> {
 protected:
  Board board{GetParam()};
  GameHarness& game = board.game;
};

TEST_P(PlayDriverWindows, ATapByPathLandsOnTheObjectThroughTheLetterbox) {
  ASSERT_TRUE(game.Tap("Canvas/Right"));
  ASSERT_TRUE(game.Tap("Ball"));  // a world object, through the camera
  ASSERT_TRUE(game.Tap("Canvas/Left"));
  EXPECT_EQ(board.heard, (std::vector<std::string>{"Right.click", "Ball.click", "Left.click"}));
  // The rectangle is where the platform's pointer would find it.
  const auto rect = game.Driver().ScreenRect(*game.Find("Canvas/Right"));
  ASSERT_TRUE(rect);
  const engine::Vector2 centre = game.Driver().CanvasToScreen({700, -350});
  EXPECT_NEAR(rect->x + rect->width / 2, centre.x, 0.5);
  EXPECT_NEAR(rect->y + rect->height / 2, centre.y, 0.5);
  EXPECT_NEAR(rect->width, 200 * game.App().GetLetterbox().Scale(), 0.5);
}

TEST_P(PlayDriverWindows, ADragCarriesFromOneObjectToTheDropTarget) {
  ASSERT_TRUE(game.Drag("Canvas/Left", "Canvas/Right"));
  EXPECT_EQ(board.heard,
            (std::vector<std::string>{"Left.begin", "Left.drag", "Right.drop", "Left.end"}));
}

INSTANTIATE_TEST_SUITE_P(Sizes, PlayDriverWindows,
                         ::testing::Values(Screen{1920, 1080}, Screen{1000, 750},
                                           Screen{800, 1200}),
                         [](const ::testing::TestParamInfo<Screen>& info) {
                           return std::to_string(info.param.width) + "x" +
                                  std::to_string(info.param.height);
                         });

class PlayDriverTest : public ::testing::Test {
 protected:
  Board board{{1920, 1080}};
  GameHarness& game = board.game;
};

TEST_F(PlayDriverTest, ACoveredObjectGivesTheFingerToWhatIsOnTopAndTheStateSaysSo) {
  board.Box("Cover", {700, -350});  // later in the canvas: drawn and hit above Right
  game.Frames(1);
  EXPECT_FALSE(game.Driver().TapReaches(*game.Find("Canvas/Right")));
  ASSERT_TRUE(game.Tap("Canvas/Right"));
  EXPECT_EQ(board.heard, (std::vector<std::string>{"Cover.click"}));

  const nlohmann::json state = game.State();
  EXPECT_EQ(state["scene"], "Board");
  std::map<std::string, bool> reaches;
  for (const auto& o : state["objects"]) reaches[o["path"]] = o["tapReaches"];
  EXPECT_EQ(reaches, (std::map<std::string, bool>{{"Main Camera", false},
                                                  {"Canvas", false},  // nothing at its centre
                                                  {"Canvas/Left", true},
                                                  {"Canvas/Right", false},
                                                  {"Canvas/Cover", true},
                                                  {"Ball", true}}));
}

TEST_F(PlayDriverTest, PressAndReleaseAreTwoHalvesOfATapWhereverTheyLand) {
  ASSERT_TRUE(game.Press("Canvas/Left"));
  EXPECT_TRUE(board.heard.empty());  // nothing yet: a press alone is no click
  ASSERT_TRUE(game.Release("Canvas/Left"));
  ASSERT_TRUE(game.Press("Canvas/Left"));
  ASSERT_TRUE(game.Release("Canvas/Right"));  // lifted elsewhere: a drag that ends there
  EXPECT_EQ(board.heard, (std::vector<std::string>{"Left.click", "Left.begin", "Left.drag",
                                                   "Right.drop", "Left.end"}));
  const auto notDown = game.Release();
  EXPECT_FALSE(notDown);
  EXPECT_NE(std::string(notDown.message()).find("the pointer is not down"), std::string::npos);
}

TEST_F(PlayDriverTest, WhatCannotBeTappedIsRefusedWithTheReason) {
  board.Box("Hidden", {0, 0}).SetActive(false);
  board.Box("Away", {1500, 0});  // beyond the right edge of the picture
  const struct {
    const char* path;
    const char* reason;
  } cases[] = {{"Canvas/Nothing", "there is no object \"Canvas/Nothing\" in the scene \"Board\""},
               {"Canvas/Hidden", "is not active"},
               {"Main Camera", "is not on screen"},
               {"Canvas/Away", "lies outside the picture"}};
  for (const auto& c : cases) {
    const auto result = game.Tap(c.path);
    EXPECT_FALSE(result) << c.path;
    EXPECT_NE(std::string(result.message()).find(c.reason), std::string::npos) << result.message();
  }
  EXPECT_TRUE(board.heard.empty());
}

TEST_F(PlayDriverTest, AWaitEndsAsSoonAsItHoldsOrFailsInTimeNamingWhatItWaitedFor) {
  const auto frame = [this] { return game.App().GetClock().FrameCount(); };
  const auto start = frame();
  EXPECT_TRUE(game.WaitUntil([&] { return frame() >= start + 5; }, "five frames"));
  EXPECT_EQ(frame(), start + 5);

  const auto failed = game.WaitForScene("Nowhere", 0.5);
  EXPECT_FALSE(failed);
  EXPECT_EQ(std::string(failed.message()),
            "waited 0.5 s for the scene \"Nowhere\" in vain (the active scene is \"Board\")");
  EXPECT_EQ(frame(), start + 5 + 30);  // 0.5 s at 60 frames a second, not a frame more

  board.Box("Later", {0, 0}).SetActive(false);
  const auto inactive = game.WaitForObject("Canvas/Later", 0.1);
  EXPECT_FALSE(inactive);
  EXPECT_NE(std::string(inactive.message()).find("inactive"), std::string::npos);
  EXPECT_FALSE(game.WaitForLog("never written", 0.1));

  // A wait stops when the game quits rather than running out its time.
  game.App().RequestQuit();
  const auto quit = game.WaitForLog("never written", 100);
  EXPECT_NE(std::string(quit.message()).find("the game quit while waiting for"), std::string::npos);
}

}  // namespace
