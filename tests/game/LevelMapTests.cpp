// The level map as it ships (content/common/LevelSelection.scene.json),
// opened by a scene change after a headless boot with a player record and a
// level list of the test's own, and played with the finger: node states,
// the book line's layout, the wipe into each game, smoke, the settings
// popup's return, the scroll, the back key and the bad input it survives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/AudioManager.h"
#include "core/GameManager.h"
#include "core/GrownUpGate.h"
#include "core/MapLayout.h"
#include "core/Sound.h"
#include "core/TouchDispatcher.h"
#include "core/WindowManager.h"
#include "engine/anim/Animator.h"
#include "engine/app/Platform.h"
#include "engine/audio/AudioSource.h"
#include "engine/object/RectTransform.h"
#include "engine/object/Scene.h"
#include "engine/object/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderDevice.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "game/SettingsPopup.h"
#include "progress/UserData.h"
#include "progress/UserDataManager.h"
#include "scenes/LevelScene.h"
#include "scenes/ReviewNode.h"
#include "scenes/UnitNode.h"
#include "tests/fixtures/harness/GameHarness.h"

namespace {

namespace fs = std::filesystem;
using game::test::GameHarness;
using game::test::HarnessOptions;
using UnitStates = UnitNode::UnitStates;

constexpr const char* kCourse = "Canvas/Map/Course";
constexpr const char* kContent = "Canvas/Map/Course";

// A level list from a pattern, one letter a node: 'U' a unit (games 1, 2, 3
// in turn), 'R' a review; the last line is always "Final review".
// `types` replaces the game type of the units, in order, where given.
std::vector<std::string> Course(const std::string& pattern, std::vector<int> types = {}) {
  std::vector<std::string> lines = {"index,name,text,type,next,cards"};
  int unit = 0, review = 0;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const bool last = i + 1 == pattern.size();
    const std::string next = last ? "-1" : std::to_string(i + 2);
    if (pattern[i] == 'U') {
      const int type = static_cast<std::size_t>(unit) < types.size() ? types[unit] : unit % 3 + 1;
      ++unit;
      lines.push_back(std::to_string(i) + ",Unit " + std::to_string(unit) + "," +
                      std::to_string(unit) + "," + std::to_string(type) + "," + next + ",cat;dog");
    } else {
      ++review;
      const std::string name = last ? "Final review" : "Review " + std::to_string(review);
      const std::string text = last ? "F" : "R" + std::to_string(review);
      lines.push_back(std::to_string(i) + "," + name + "," + text + ",4," + next + ",cat;dog");
    }
  }
  return lines;
}

// The pattern of a layout's own nodes: a review every 4th (KX), 6th (RV) or
// 5th (RVWelcome), and the last.
std::string Pattern(const std::string& layout, int lines) {
  const int period = layout == "KX" ? 4 : layout == "RV" ? 6 : 5;
  std::string p;
  for (int i = 0; i < lines; ++i) p += (i + 1) % period == 0 || i + 1 == lines ? 'R' : 'U';
  return p;
}

// The demo book's shape: three units and a review, three times.
const std::string kBook = "UUURUUURUUUR";

UserData Record(const std::string& book, int currentUnit, std::vector<std::int32_t> completed,
                int stage = 1) {
  UserData user;
  user.bookId = book;
  user.currentUnit = currentUnit;
  user.currentStage = stage;
  user.completedUnits = std::move(completed);
  return user;
}

// A course of `lines` nodes with the first `done` completed and the next open.
UserData Progress(const std::string& book, std::size_t lines, std::size_t done) {
  std::vector<std::int32_t> completed(lines, 0);
  for (std::size_t i = 0; i < done; ++i) completed[i] = 1;
  return Record(book, static_cast<int>(done) + 1, completed);
}

HarnessOptions Screen(bool screen, int width = 1920, int height = 1080) {
  HarnessOptions o;
  o.screen = screen;
  o.screenWidth = width;
  o.screenHeight = height;
  return o;
}

class LevelMap : public ::testing::Test {
 protected:
  explicit LevelMap(HarnessOptions options = Screen(false)) : game(options) {}

  // Boots, then opens the map for `user` with `levelData` (and the book's
  // settings naming `mapLayout`, where given).
  void Open(const UserData& user, const std::vector<std::string>& levelData,
            const char* mapLayout = nullptr) {
    game.Boot();
    ASSERT_TRUE(game.WaitForScene("Intro"));
    ASSERT_TRUE(SceneChangeDone());
    UserDataManager::Instance()->currentUser = user;
    GameManager::Instance()->SetLevelData(levelData);
    if (mapLayout)
      GameManager::Instance()->settings[std::string(GameManager::MAP_LAYOUT)] =
          SettingValue::Text(mapLayout);
    WindowManager::ChangeScene(WindowManager::GameScenes::levelselection);
    ASSERT_TRUE(game.WaitForScene("LevelSelection"));
    ASSERT_TRUE(SceneChangeDone());
    map = game.Find("LevelScene")->GetComponent<LevelScene>();
    ASSERT_NE(map, nullptr);
  }

  ::testing::AssertionResult SceneChangeDone() {
    return game.WaitUntil([&] { return !game.App().GetTransition().IsRunning(); },
                          "the end of the scene change");
  }

  static std::string NodePath(const std::string& layout, int i) {
    char name[8];
    std::snprintf(name, sizeof name, "%02d", i);
    return std::string(kCourse) + "/" + layout + "/Nodes/Node" + name;
  }
  UnitNode* Node(const std::string& layout, int i) const {
    engine::SceneObject* o = game.Find(NodePath(layout, i));
    return o ? o->GetComponent<UnitNode>() : nullptr;
  }
  bool Shown(const std::string& path) const {
    engine::SceneObject* o = game.Find(path);
    return o && o->ActiveInHierarchy();
  }
  engine::SceneObject* Object(const std::string& path) const { return game.Find(path); }
  float WipeY() const { return Object("Canvas/Wipe")->GetTransform().LocalPosition().y; }
  engine::RectTransform* Content() const { return Object(kContent)->GetRectTransform(); }
  engine::Animator* Smoke() const {
    return Object(std::string(kCourse) + "/Works/Smoke")->GetComponent<engine::Animator>();
  }
  std::vector<bool> Flags() const {
    const WindowManager* w = WindowManager::Instance();
    return {w->gameInteractionEnabled, w->gameUIInteractionEnabled, w->gamePopupInteractionEnabled};
  }
  // The centre of a node in canvas units, as it is drawn now.
  engine::Vector2 CanvasPoint(const std::string& path) const {
    const engine::RectTransform* node = Object(path)->GetRectTransform();
    const engine::RectTransform* content = Content();
    const engine::Vector2 at = content->AnchoredPosition();
    // The course's left edge sits at the canvas's left edge plus its position.
    return {-960 + at.x + node->AnchoredPosition().x, node->AnchoredPosition().y};
  }
  // Scrolls the course so the object at `path` is in the middle, then taps it.
  ::testing::AssertionResult TapOnCourse(const std::string& path) {
    engine::SceneObject* object = Object(path);
    if (!object) return ::testing::AssertionFailure() << "no " << path;
    engine::SceneObject* node = object;
    while (node && !node->GetComponent<UnitNode>()) node = node->Parent();
    const float x = (node ? node : object)->GetRectTransform()->AnchoredPosition().x;
    engine::Vector2 at = Content()->AnchoredPosition();
    at.x = 960 - x;
    Content()->SetAnchoredPosition(at);
    auto* scroll = Object("Canvas/Map")->GetComponent<engine::ScrollRect>();
    scroll->StopMovement();
    scroll->ClampContent();
    game.Frames(1);
    return game.Tap(path);
  }
  ::testing::AssertionResult TapNode(const std::string& layout, int i) {
    return TapOnCourse(NodePath(layout, i));
  }
  // A tap on the map between the stops, under the girder, where nothing stands.
  void TapBackground() {
    game.PressAt({0, 430});
    game.ReleaseAt({0, 430});
  }
  // Whether the wipe has left its place above the screen.
  bool WipeFalling() const { return WipeY() < 1800; }

  GameHarness game;
  LevelScene* map = nullptr;
};

// ---------------------------------------------------------------- node states

struct StateCase {
  const char* name;
  UserData user;
  std::vector<UnitStates> states;  // of the first nodes of the course, in course order
  bool water;
};

void PrintTo(const StateCase& c, std::ostream* os) { *os << c.name; }

class NodeStates : public LevelMap, public ::testing::WithParamInterface<StateCase> {};

constexpr UnitStates L = UnitStates::locked;
constexpr UnitStates O = UnitStates::unlocked;
constexpr UnitStates D = UnitStates::completed;

TEST_P(NodeStates, FollowTheRecordAndShowIt) {
  const StateCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(Open(c.user, Course(kBook)));
  for (std::size_t i = 0; i < c.states.size(); ++i) {
    SCOPED_TRACE("node " + std::to_string(i));
    const UnitNode* node = Node("KX", static_cast<int>(i));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->CurrentState(), c.states[i]);
    EXPECT_EQ(node->UnitId(), static_cast<int>(i) + 1);
    // What the child sees: a padlock, a tick, or the glow of the next stop.
    const std::string path = NodePath("KX", static_cast<int>(i));
    EXPECT_EQ(Shown(path + "/Lock"), c.states[i] == L);
    EXPECT_EQ(Shown(path + "/Tick"), c.states[i] == D);
    EXPECT_EQ(Shown(path + "/Halo"), c.states[i] == O);
    const engine::Color colour = node->unitStateImg->color;
    const bool review = dynamic_cast<const ReviewNode*>(node) != nullptr;
    const std::size_t expected = c.states[i] == L   ? 0
                                 : c.states[i] == D ? 1
                                 : review           ? 2
                                          : static_cast<std::size_t>(node->UnitType()) + 1;
    EXPECT_EQ(colour, node->stateColors[expected]);
    // The pipe into an open or completed node is filled.
    const bool filled =
        node->prevPipeImg->sprite && node->prevPipeImg->sprite->Name() == "PipeFull";
    EXPECT_EQ(filled, c.states[i] != L);
    if (node->handleImg) {
      const bool on = node->handleImg->sprite && node->handleImg->sprite->Name() == "HandleOn";
      EXPECT_EQ(on, c.states[i] == D);
    }
  }
  EXPECT_EQ(Shown(std::string(kCourse) + "/WaterFlow"), c.water);
  EXPECT_EQ(Shown(std::string(kCourse) + "/WaterInside"), c.water);
  // The map never writes the record.
  EXPECT_EQ(*game.Player(), c.user);
}

INSTANTIATE_TEST_SUITE_P(
    Records, NodeStates,
    ::testing::Values(
        StateCase{"NewPlayer",
                  Record("kx1", 1, std::vector<std::int32_t>(12, 0)),
                  {O, L, L, L, L, L, L, L, L, L, L, L},
                  false},
        StateCase{"Halfway", Progress("kx1", 12, 5), {D, D, D, D, D, O, L, L, L, L, L, L}, false},
        StateCase{"AllDonePastTheLastNode",
                  Record("kx1", 13, std::vector<std::int32_t>(12, 1)),
                  {D, D, D, D, D, D, D, D, D, D, D, D},
                  true},
        StateCase{"OneZeroHidesTheWater",
                  Record("kx1", 13, {1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1}),
                  {D, D, D, D, D, D, O, D, D, D, D, D},
                  false},
        StateCase{
            "LastNodeOpen", Progress("kx1", 12, 11), {D, D, D, D, D, D, D, D, D, D, D, O}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LevelMap, NodesPastTheCourseAreHiddenAndTheScrollEndsAtTheLast) {
  ASSERT_NO_FATAL_FAILURE(Open(Progress("kx1", 12, 0), Course(kBook)));
  for (int i = 0; i < 40; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Shown(NodePath("KX", i)), i < 12);
    char pipe[64];
    std::snprintf(pipe, sizeof pipe, "%s/KX/Pipes/Pipe%02d", kCourse, i);
    EXPECT_EQ(Shown(pipe), i < 12);
  }
  // The course ends a little after node 11, and the water stands just past it.
  const float last = Object(NodePath("KX", 11))->GetRectTransform()->AnchoredPosition().x;
  EXPECT_NEAR(Content()->sizeDelta.x, last + 460, 1);
  EXPECT_NEAR(Object(std::string(kCourse) + "/WaterFlow")->GetRectTransform()->AnchoredPosition().x,
              last + 260, 1);
}

TEST_F(LevelMap, TheWaterRunsOnlyAlongTheCourse) {
  ASSERT_NO_FATAL_FAILURE(Open(Record("kx1", 13, std::vector<std::int32_t>(12, 1)), Course(kBook)));
  const engine::SceneObject* water = Object(std::string(kCourse) + "/WaterInside");
  ASSERT_GE(water->ChildCount(), 40u);
  for (std::size_t i = 0; i < water->ChildCount(); ++i)
    EXPECT_EQ(water->Children()[i]->ActiveInHierarchy(), i < 12) << i;
}

TEST_F(LevelMap, TheNodeToPlayNextIsBiggerAndBreathesTheOthersStayStill) {
  ASSERT_NO_FATAL_FAILURE(Open(Progress("kx1", 12, 2), Course(kBook)));
  auto scale = [&](int i) { return Object(NodePath("KX", i))->GetTransform().LocalScale().x; };
  float smallest = 10, largest = 0;
  for (int f = 0; f < 40; ++f) {
    game.Seconds(0.05);
    smallest = std::min(smallest, scale(2));
    largest = std::max(largest, scale(2));
    ASSERT_FLOAT_EQ(scale(1), 1);  // done
    ASSERT_FLOAT_EQ(scale(3), 1);  // locked
  }
  EXPECT_GT(smallest, 1.05f);
  EXPECT_LT(largest, 1.25f);
  EXPECT_GT(largest - smallest, 0.05f);
}

// ---------------------------------------------------------------- nextUnitType and reviews

TEST_F(LevelMap, AReviewIsAlwaysType4AndItsLineStillNamesThePreviousNodesNext) {
  // A review line saying type 9: the review is 4, the unit before it hears 9.
  std::vector<std::string> lines = Course(kBook);
  lines[4] = "3,Review 1,R1,9,5,cat";
  ASSERT_NO_FATAL_FAILURE(Open(Progress("kx1", 12, 4), lines));
  const auto* review = dynamic_cast<const ReviewNode*>(Node("KX", 3));
  ASSERT_NE(review, nullptr);
  EXPECT_EQ(review->UnitType(), 4);
  EXPECT_EQ(review->stageText->text, "R1");
  EXPECT_EQ(review->stageText->color, engine::Color::Black());
  EXPECT_EQ(Node("KX", 2)->NextUnitType(), 9);
  EXPECT_EQ(Node("KX", 0)->NextUnitType(), 2);
  EXPECT_EQ(Node("KX", 3)->NextUnitType(), 1);
  EXPECT_EQ(Node("KX", 0)->unitText->text, "1");
  EXPECT_EQ(Node("KX", 4)->unitText->text, "4");
}

// ---------------------------------------------------------------- book line

struct BookCase {
  const char* name;
  const char* book;
  const char* layout;
  float tapEndX;
  bool welcomeLogged;
  const char* mapLayout = nullptr;  // the settings' choice; none: the book id's
  bool badChoiceLogged = false;
};

void PrintTo(const BookCase& c, std::ostream* os) { *os << c.name; }

class BookLine : public LevelMap, public ::testing::WithParamInterface<BookCase> {};

TEST_P(BookLine, ChoosesOneLayoutAndFillsOnlyThat) {
  const BookCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(Open(Progress(c.book, 12, 2), Course(kBook), c.mapLayout));
  for (const char* layout : {"KX", "RV", "RVWelcome"})
    EXPECT_EQ(Shown(std::string(kCourse) + "/" + layout), std::string(layout) == c.layout)
        << layout;
  EXPECT_EQ(Object(std::string(kCourse) + "/TapEnd")->GetTransform().LocalPosition().x, c.tapEndX);
  EXPECT_EQ(game.LogContains("This is RV1"), c.welcomeLogged);
  EXPECT_EQ(game.LogContains("\"mapLayout\" is"), c.badChoiceLogged);
  // The chosen layout is filled, the others keep the scene's look.
  EXPECT_EQ(Node(c.layout, 0)->CurrentState(), UnitStates::completed);
  EXPECT_EQ(Node(c.layout, 2)->CurrentState(), UnitStates::unlocked);
  for (const char* layout : {"KX", "RV", "RVWelcome"})
    if (std::string(layout) != c.layout) {
      EXPECT_EQ(Node(layout, 0)->CurrentState(), L) << layout;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Books, BookLine,
    ::testing::Values(
        BookCase{"kx1", "kx1", "KX", 0, false}, BookCase{"UpperKx", "KX2", "KX", 0, false},
        BookCase{"KxInside", "myKxBook", "KX", 0, false},
        BookCase{"rv1", "rv1", "RVWelcome", 56, true},
        BookCase{"RV1", "Rv1", "RVWelcome", 56, true}, BookCase{"rv2", "rv2", "RV", 56, false},
        BookCase{"rv1WithMore", "rv10", "RV", 56, false}, BookCase{"Empty", "", "RV", 56, false},
        // The book's settings choose over its id.
        BookCase{"NamedKx", "zz1", "KX", 0, false, "kx"},
        BookCase{"NamedRv", "kx1", "RV", 56, false, "rv"},
        BookCase{"NamedRv1", "zz1", "RVWelcome", 56, true, "rv1"},
        BookCase{"NamedNone", "kx1", "KX", 0, false, "zigzag", true},
        BookCase{"NamedInUpperCase", "kx1", "RV", 56, false, "RV"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LevelMap, AOneLineCourseLeavesTheSceneAsItIsAndStillTakesTaps) {
  ASSERT_NO_FATAL_FAILURE(Open(Record("kx1", 1, {}), {"index,name,text,type,next,cards"}));
  for (int i = 0; i < 40; ++i) {
    EXPECT_TRUE(Shown(NodePath("KX", i))) << i;
    EXPECT_EQ(Node("KX", i)->CurrentState(), L) << i;
  }
  EXPECT_TRUE(Shown(NodePath("KX", 0) + "/Lock"));
  EXPECT_TRUE(Shown(std::string(kCourse) + "/WaterFlow"));  // untouched
  // "OnUnitTap" is heard: a node opened by hand opens its game.
  UnitNode* node = Node("KX", 0);
  node->InitUnit("1", 1, 2, UnitStates::unlocked, false);
  ASSERT_TRUE(game.Tap(NodePath("KX", 0)));
  EXPECT_EQ(Flags(), (std::vector<bool>{false, false, false}));
  EXPECT_EQ(GameManager::Instance()->currentUnitType, 2);
}

// ---------------------------------------------------------------- into a game

struct GameCase {
  const char* name;
  int node;  // tapped, on the KX map
  int type;  // the game it opens
  const char* scene;
  int stage;  // the difficulty it starts at
};

void PrintTo(const GameCase& c, std::ostream* os) { *os << c.name; }

class IntoAGame : public LevelMap, public ::testing::WithParamInterface<GameCase> {};

TEST_P(IntoAGame, TheWipeFallsThenTheGamesSceneIsAskedFor) {
  const GameCase& c = GetParam();
  // Nodes 0 to 8 done, node 9 (unit 10) the furthest; the player is at stage 3.
  UserData user = Progress("kx1", 12, 9);
  user.currentStage = 3;
  ASSERT_NO_FATAL_FAILURE(Open(user, Course(kBook)));
  GameManager* gm = GameManager::Instance();
  gm->isReloading = true;
  ASSERT_TRUE(TapNode("KX", c.node));
  EXPECT_EQ(Flags(), (std::vector<bool>{false, false, false}));  // nothing reacts any more
  EXPECT_EQ(gm->selectedUnit, c.node + 1);
  EXPECT_EQ(gm->currentUnitType, c.type);
  EXPECT_EQ(gm->selectedDifficulty, c.stage);
  // Linear, 0.6 s, from 1800 to -1800.
  game.Seconds(0.3);
  EXPECT_NEAR(WipeY(), 0, 200);
  ASSERT_TRUE(game.WaitUntil([&] { return game.App().GetTransition().IsRunning(); },
                             "the scene change after the wipe", 1));
  EXPECT_FLOAT_EQ(WipeY(), -1800);
  EXPECT_FALSE(gm->isReloading);
  const std::string scene = c.scene;
  ASSERT_TRUE(game.WaitUntil(
      [&] {
        return game.App().GetScenes().ActiveSceneName() == scene ||
               game.LogContains("the scene \"" + scene + "\"");
      },
      "the scene " + scene + " asked for"));
}

INSTANTIATE_TEST_SUITE_P(Games, IntoAGame,
                         ::testing::Values(GameCase{"SingleTapFirstNode", 0, 1, "SingleTapGame", 1},
                                           GameCase{"DragAndDrop", 1, 2, "DragAndDropGame", 1},
                                           GameCase{"DoubleTap", 2, 3, "DoubleTapGame", 1},
                                           GameCase{"Review", 3, 4, "ReviewGame", 1},
                                           GameCase{"FurthestAtThePlayersStage", 9, 2,
                                                    "DragAndDropGame", 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LevelMap, LockedNodesAndTapsWithTheGameOffDoNothing) {
  ASSERT_NO_FATAL_FAILURE(Open(Progress("kx1", 12, 2), Course(kBook)));
  GameManager* gm = GameManager::Instance();
  gm->selectedUnit = 77;
  ASSERT_TRUE(TapNode("KX", 5));  // locked
  WindowManager::Instance()->gameInteractionEnabled = false;
  ASSERT_TRUE(TapNode("KX", 1));  // open, but the game takes no taps
  WindowManager::Instance()->gameInteractionEnabled = true;
  game.Seconds(1);
  EXPECT_EQ(gm->selectedUnit, 77);
  EXPECT_FALSE(WipeFalling());
  EXPECT_FALSE(game.App().GetTransition().IsRunning());
}

struct LockedTapCase {
  const char* name;
  bool sound;  // the player's sound switch
};

void PrintTo(const LockedTapCase& c, std::ostream* os) { *os << c.name; }

class LockedTap : public LevelMap, public ::testing::WithParamInterface<LockedTapCase> {};

TEST_P(LockedTap, TheNodeRocksBackToRestWithTheClickAndOpensNothing) {
  const LockedTapCase& c = GetParam();
  UserData user = Progress("kx1", 12, 2);
  user.isSoundEnabled = c.sound;
  ASSERT_NO_FATAL_FAILURE(Open(user, Course(kBook)));
  GameManager* gm = GameManager::Instance();
  gm->selectedUnit = 77;
  UnitNode* node = Node("KX", 5);
  ASSERT_NE(node, nullptr);
  ASSERT_EQ(node->CurrentState(), UnitStates::locked);
  engine::Transform& transform = node->Owner().GetTransform();
  const engine::Vector3 rest = transform.LocalEulerAngles();
  auto clicks = [] {
    int n = 0;
    for (const auto& sound : AudioManager::Main()->sounds)
      if (sound->clip && sound->clip->Name() == "click") ++n;
    return n;
  };
  const int clicksBefore = clicks();

  ASSERT_TRUE(TapNode("KX", 5));
  EXPECT_EQ(clicks() - clicksBefore, c.sound ? 1 : 0);
  game.Seconds(0.05);
  EXPECT_TRUE(node->IsWobbling());
  EXPECT_GT(std::abs(transform.LocalEulerAngles().z - rest.z), 1) << "the node does not rock";

  // A second tap mid-rock must not rock it from the tilted angle.
  ASSERT_TRUE(TapNode("KX", 5));
  game.Seconds(1);
  EXPECT_FALSE(node->IsWobbling());
  EXPECT_EQ(transform.LocalEulerAngles().x, rest.x);
  EXPECT_EQ(transform.LocalEulerAngles().y, rest.y);
  EXPECT_EQ(transform.LocalEulerAngles().z, rest.z);
  EXPECT_EQ(gm->selectedUnit, 77);
  EXPECT_FALSE(WipeFalling());
  EXPECT_FALSE(game.App().GetTransition().IsRunning());
}

INSTANTIATE_TEST_SUITE_P(LevelMap, LockedTap,
                         ::testing::Values(LockedTapCase{"SoundOn", true},
                                           LockedTapCase{"SoundOff", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- smoke

TEST_F(LevelMap, SmokePuffsAtOnceEvery8SecondsAndOnABackgroundTapButNeverTwiceAtOnce) {
  game.Boot();
  ASSERT_TRUE(game.WaitForScene("Intro"));
  ASSERT_TRUE(SceneChangeDone());
  UserDataManager::Instance()->currentUser = Progress("kx1", 12, 0);
  GameManager::Instance()->SetLevelData(Course(kBook));
  WindowManager::ChangeScene(WindowManager::GameScenes::levelselection);
  ASSERT_TRUE(game.WaitForScene("LevelSelection"));
  game.Frames(2);
  engine::Animator* smoke = Smoke();
  EXPECT_TRUE(smoke->GetBool("showSmoke")) << "the first puff comes as the map starts";
  ASSERT_TRUE(SceneChangeDone());
  // The boot's scene change took a while: find where in the 8 s the map is.
  auto waitFor = [&](bool on, double timeout) {
    return game.WaitUntil([&] { return smoke->GetBool("showSmoke") == on; },
                          on ? "a puff" : "the end of the puff", timeout);
  };
  ASSERT_TRUE(waitFor(true, 8.5));
  ASSERT_TRUE(game.WaitUntil([&] { return smoke->CurrentStateName() == "puff"; }, "puff", 1));
  // A tap on the background in the middle of the puff adds nothing: it still
  // ends 0.5 s after it began.
  game.Seconds(0.2);
  TapBackground();
  EXPECT_TRUE(smoke->GetBool("showSmoke"));
  ASSERT_TRUE(waitFor(false, 0.4));
  // After the puff, a background tap starts one.
  game.Seconds(1.5);
  EXPECT_EQ(smoke->CurrentStateName(), "idle");
  TapBackground();
  EXPECT_TRUE(smoke->GetBool("showSmoke"));
  ASSERT_TRUE(waitFor(false, 0.6));
  // With the game's taps off, a background tap does nothing.
  game.Seconds(1.5);
  WindowManager::Instance()->gameInteractionEnabled = false;
  TapBackground();
  EXPECT_FALSE(smoke->GetBool("showSmoke"));
  WindowManager::Instance()->gameInteractionEnabled = true;
  // And the repeat comes round again by itself.
  ASSERT_TRUE(waitFor(true, 8.1));
}

// ---------------------------------------------------------------- settings

TEST_F(LevelMap, TheSettingsPopupTakesTheTapsAndGivesThemBack0_6sAfterItCloses) {
  ASSERT_NO_FATAL_FAILURE(Open(Progress("kx1", 12, 0), Course(kBook)));
  // The shipped popup, hidden as the map starts.
  engine::SceneObject* popupObject = Object("Canvas/SettingsPopup");
  ASSERT_NE(popupObject, nullptr);
  ASSERT_NE(popupObject->GetComponent<SettingsPopup>(), nullptr);
  EXPECT_EQ(map->settingsPopup.Get(), popupObject->GetComponent<SettingsPopup>());
  EXPECT_FALSE(popupObject->ActiveSelf());

  WindowManager::Instance()->gameUIInteractionEnabled = false;
  ASSERT_TRUE(game.Tap("Canvas/Hud/SettingsButton"));
  EXPECT_FALSE(popupObject->ActiveSelf());  // the UI takes no taps: ignored
  WindowManager::Instance()->gameUIInteractionEnabled = true;

  ASSERT_TRUE(game.Tap("Canvas/Hud/SettingsButton"));
  EXPECT_TRUE(popupObject->ActiveSelf());
  EXPECT_EQ(Flags(), (std::vector<bool>{false, false, true}));
  // A node tap now is ignored.
  ASSERT_TRUE(TapNode("KX", 0));
  EXPECT_FALSE(WipeFalling());

  game.Seconds(0.6);  // the popup has opened
  ASSERT_TRUE(game.Tap("Canvas/SettingsPopup/ResumeButton"));
  game.Seconds(0.5);
  EXPECT_EQ(Flags(), (std::vector<bool>{false, false, false}));
  game.Seconds(0.15);
  EXPECT_EQ(Flags(), (std::vector<bool>{true, true, false}));
  EXPECT_FALSE(popupObject->ActiveSelf());
}

// ---------------------------------------------------------------- scroll, back key, music

TEST_F(LevelMap, ALongCourseScrollsByDragClampedAtBothEnds) {
  ASSERT_NO_FATAL_FAILURE(Open(Progress("kx1", 40, 0), Course(Pattern("KX", 40))));
  EXPECT_FLOAT_EQ(Content()->AnchoredPosition().x, 0);  // the first node is next: the start
  // Drag right at the start: clamped, nothing moves.
  game.PressAt({0, -480});
  for (int i = 1; i <= 6; ++i) game.MoveTo({i * 80.0f, -480});
  game.ReleaseAt({480, -480});
  game.Seconds(1);
  EXPECT_FLOAT_EQ(Content()->AnchoredPosition().x, 0);
  // Drag left across the floor: the course follows the finger.
  game.PressAt({600, -480});
  for (int i = 1; i <= 6; ++i) game.MoveTo({600 - i * 150.0f, -480});
  game.ReleaseAt({-300, -480});
  EXPECT_LT(Content()->AnchoredPosition().x, -700);
  // Fling far past the end: it stops with the last node on screen.
  for (int n = 0; n < 12; ++n) {
    game.PressAt({800, -480});
    for (int i = 1; i <= 4; ++i) game.MoveTo({800 - i * 400.0f, -480});
    game.ReleaseAt({-800, -480});
  }
  game.Seconds(2);
  const float width = Content()->sizeDelta.x;
  EXPECT_NEAR(Content()->AnchoredPosition().x, 1920 - width, 1);
  EXPECT_TRUE(game.Driver().TapReaches(*Object(NodePath("KX", 39))));
}

TEST_F(LevelMap, OpensWithTheNextNodeOnScreen) {
  ASSERT_NO_FATAL_FAILURE(Open(Progress("kx1", 40, 25), Course(Pattern("KX", 40))));
  const engine::Vector2 at = CanvasPoint(NodePath("KX", 25));
  EXPECT_GT(at.x, -760);
  EXPECT_LT(at.x, 760);
}

TEST_F(LevelMap, TheBackKeyQuitsOnceAGrownUpAnswersTheGate) {
  ASSERT_NO_FATAL_FAILURE(Open(Progress("kx1", 12, 0), Course(kBook)));
  game.TapKey(engine::Key::Escape);
  EXPECT_FALSE(game.App().QuitRequested());
  ASSERT_TRUE(GrownUpGate::IsOpenIn(game.App().GetWorld()));
  // The back key again closes the gate, and the map stays.
  game.TapKey(engine::Key::Escape);
  game.Frames(2);
  EXPECT_FALSE(GrownUpGate::IsOpenIn(game.App().GetWorld()));
  EXPECT_FALSE(game.App().QuitRequested());
  game.TapKey(engine::Key::Escape);
  ASSERT_TRUE(game.AnswerGate());
  EXPECT_TRUE(game.App().QuitRequested());
}

TEST_F(LevelMap, TheMapsMusicPlaysOnlyWhenThePlayerHasMusicOn) {
  for (const bool music : {true, false}) {
    SCOPED_TRACE(music);
    GameHarness fresh{Screen(false)};
    fresh.Boot();
    ASSERT_TRUE(fresh.WaitForScene("Intro"));
    ASSERT_TRUE(fresh.WaitUntil([&] { return !fresh.App().GetTransition().IsRunning(); }, "boot"));
    UserData user = Progress("kx1", 12, 0);
    user.isMusicEnabled = music;
    UserDataManager::Instance()->currentUser = user;
    GameManager::Instance()->SetLevelData(Course(kBook));
    WindowManager::ChangeScene(WindowManager::GameScenes::levelselection);
    ASSERT_TRUE(fresh.WaitForScene("LevelSelection"));
    fresh.Frames(3);
    const engine::Camera* camera = engine::Camera::Main(fresh.App().GetWorld());
    ASSERT_NE(camera, nullptr);
    const auto* source = camera->Owner().GetComponent<engine::AudioSource>();
    ASSERT_NE(source, nullptr);
    ASSERT_TRUE(source->Clip());
    EXPECT_EQ(source->Clip()->Name(), "music_map");
    EXPECT_EQ(source->IsPlaying(), music);
  }
}

// ---------------------------------------------------------------- bad input the map survives

TEST_F(LevelMap, MoreLinesOfAKindThanNodesFillWhatThereIsAndSayBothCounts) {
  // 48 lines: 36 units and 12 reviews, for 30 unit and 10 review nodes.
  std::string pattern;
  for (int i = 0; i < 12; ++i) pattern += "UUUR";
  ASSERT_NO_FATAL_FAILURE(
      Open(Record("kx1", 49, std::vector<std::int32_t>(48, 1)), Course(pattern)));
  EXPECT_TRUE(game.LogContains(
      "LevelScene: the level list has 36 unit lines but the map has 30 unit nodes"));
  EXPECT_TRUE(game.LogContains(
      "LevelScene: the level list has 12 review lines but the map has 10 review nodes"));
  std::size_t errors = 0;
  for (const auto& e : game.LogLines(engine::LogLevel::Error))
    if (e.find("LevelScene") != std::string::npos) ++errors;
  EXPECT_EQ(errors, 2u);
  for (int i = 0; i < 40; ++i) EXPECT_EQ(Node("KX", i)->CurrentState(), D) << i;
  EXPECT_EQ(Node("KX", 39)->UnitId(), 40);
  // Otherwise the map runs: a node opens its game.
  ASSERT_TRUE(TapNode("KX", 4));
  EXPECT_EQ(GameManager::Instance()->selectedUnit, 5);
  game.Seconds(0.2);
  EXPECT_TRUE(WipeFalling());
}

TEST_F(LevelMap, ACompletedListShorterThanCurrentUnitReadsTheMissingEntriesAsNotDone) {
  ASSERT_NO_FATAL_FAILURE(Open(Record("kx1", 6, {1, 1}), Course(kBook)));
  const std::vector<UnitStates> expected = {D, D, O, O, O, O, L, L};
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(Node("KX", static_cast<int>(i))->CurrentState(), expected[i]) << i;
  EXPECT_FALSE(Shown(std::string(kCourse) + "/WaterFlow"));
}

TEST_F(LevelMap, ALineWhoseNumbersAreNotNumbersIsSaidOnceAndTheRestIsFilled) {
  std::vector<std::string> lines = Course(kBook);
  lines[2] = "1,Unit 2,2,two,3,cat";  // its game type is a word
  ASSERT_NO_FATAL_FAILURE(Open(Record("kx1", 13, std::vector<std::int32_t>(12, 1)), lines));
  // Said when the course was read, and not again by the map that fills it.
  std::size_t said = 0;
  for (const auto& e : game.LogLines(engine::LogLevel::Error))
    if (e.find("(node 2)") != std::string::npos) ++said;
  EXPECT_EQ(said, 1u);
  EXPECT_EQ(Node("KX", 1)->CurrentState(), L);  // as the scene shows it
  EXPECT_EQ(Node("KX", 0)->CurrentState(), D);
  EXPECT_EQ(Node("KX", 2)->CurrentState(), D);
  EXPECT_EQ(Node("KX", 2)->UnitId(), 3);
  // The course is not all done while a node could not be read.
  EXPECT_FALSE(Shown(std::string(kCourse) + "/WaterFlow"));
}

// The boot and the book check hold a course against the stops of its layout:
// those counts are the shipped scene's.
TEST_F(LevelMap, EachLayoutHasTheStopsTheCourseChecksCount) {
  ASSERT_NO_FATAL_FAILURE(Open(Progress("kx1", 12, 0), Course(kBook)));
  struct Case {
    const MapLayout& layout;
    std::size_t all, units, reviews;
  };
  for (const Case& c : {Case{MapLayout::kFirstLine, map->allNodes.size(), map->unitNodes.size(),
                             map->reviewNodes.size()},
                        Case{MapLayout::kSecondLine, map->allNodesRV.size(),
                             map->unitNodesRV.size(), map->reviewNodesRV.size()},
                        Case{MapLayout::kWelcome, map->allNodesRVWelcome.size(),
                             map->unitNodesRVWelcome.size(), map->reviewNodesRVWelcome.size()}}) {
    SCOPED_TRACE(std::string(c.layout.holder));
    EXPECT_EQ(c.units, c.layout.unitNodes);
    EXPECT_EQ(c.reviews, c.layout.reviewNodes);
    EXPECT_EQ(c.all, c.layout.Nodes());
    EXPECT_NE(Object(std::string(kCourse) + "/" + std::string(c.layout.holder)), nullptr);
  }
  EXPECT_EQ(&map->AllNodesShown(), &map->allNodes);
}

// The index of the largest int once made the map add 1 past the top of int32:
// the node's id comes from its place in the list, the map opens on it and a
// tap on it opens its own unit.
TEST_F(LevelMap, AnIndexAtTheTopOfInt32NamesNoOtherNode) {
  std::vector<std::string> lines = Course(kBook);
  lines[1] = "2147483647,Unit 1,1,1,2,cat;dog";
  ASSERT_NO_FATAL_FAILURE(Open(Progress("kx1", 12, 0), lines));
  EXPECT_EQ(Node("KX", 0)->UnitId(), 1);
  EXPECT_EQ(Node("KX", 0)->CurrentState(), O);
  const engine::Vector2 at = CanvasPoint(NodePath("KX", 0));
  EXPECT_GT(at.x, -960);
  EXPECT_LT(at.x, 960);
  ASSERT_TRUE(game.Tap(NodePath("KX", 0)));
  EXPECT_EQ(GameManager::Instance()->selectedUnit, 1);
  EXPECT_TRUE(game.LogContains("Level list line 2 (node 1): the index is 2147483647"));
}

TEST_F(LevelMap, ANodeWithAnUnknownGameTypeGivesTheMapBack) {
  ASSERT_NO_FATAL_FAILURE(Open(Progress("kx1", 12, 3), Course(kBook, {1, 7, 3})));
  ASSERT_TRUE(TapNode("KX", 1));
  EXPECT_EQ(Flags(), (std::vector<bool>{false, false, false}));
  game.Seconds(1);
  EXPECT_TRUE(
      game.LogContains("LevelScene: unit 2 has game type 7, not 1 to 4; no game is opened"));
  EXPECT_FLOAT_EQ(WipeY(), 1800);  // off screen again
  EXPECT_EQ(Flags(), (std::vector<bool>{true, true, false}));
  EXPECT_FALSE(game.App().GetTransition().IsRunning());
  // And the map still works.
  ASSERT_TRUE(TapNode("KX", 0));
  EXPECT_EQ(GameManager::Instance()->currentUnitType, 1);
  EXPECT_EQ(Flags(), (std::vector<bool>{false, false, false}));
}

TEST_F(LevelMap, ADispatcherOnAPartOfTheNodeFindsTheNodeAbove) {
  ASSERT_NO_FATAL_FAILURE(Open(Progress("kx1", 12, 3), Course(kBook)));
  engine::SceneObject* gear = Object(NodePath("KX", 2) + "/Gear");
  gear->AddComponent<TouchDispatcher>().touchUpEventToDispatch = "OnUnitTap";
  ASSERT_TRUE(TapOnCourse(NodePath("KX", 2) + "/Gear"));
  EXPECT_EQ(GameManager::Instance()->selectedUnit, 3);
  EXPECT_EQ(Flags(), (std::vector<bool>{false, false, false}));
}

TEST_F(LevelMap, AnOnUnitTapFromOutsideANodeIsWarnedAboutAndIgnored) {
  ASSERT_NO_FATAL_FAILURE(Open(Progress("kx1", 12, 3), Course(kBook)));
  GameManager::Instance()->selectedUnit = 77;
  Object(std::string(kCourse) + "/TapEnd")
      ->GetComponent<TouchDispatcher>()
      ->touchUpEventToDispatch = "OnUnitTap";
  TapBackground();
  EXPECT_TRUE(game.LogContains(
      "LevelScene: OnUnitTap from TapEnd with no UnitNode on it or above it; ignored"));
  EXPECT_EQ(GameManager::Instance()->selectedUnit, 77);
  EXPECT_EQ(Flags(), (std::vector<bool>{true, true, false}));
}

TEST_F(LevelMap, ADragThatStartsOnANodeScrollsAndDoesNotOpenIt) {
  ASSERT_NO_FATAL_FAILURE(Open(Progress("kx1", 40, 2), Course(Pattern("KX", 40))));
  GameManager::Instance()->selectedUnit = 77;
  const engine::Vector2 start = CanvasPoint(NodePath("KX", 1));
  const float before = Content()->AnchoredPosition().x;
  game.PressAt(start);
  for (int i = 1; i <= 6; ++i) game.MoveTo({start.x - i * 60.0f, start.y});
  game.ReleaseAt({start.x - 360, start.y});
  EXPECT_LT(Content()->AnchoredPosition().x, before - 200);
  EXPECT_EQ(GameManager::Instance()->selectedUnit, 77);
  EXPECT_EQ(Flags(), (std::vector<bool>{true, true, false}));
  // A plain tap on it still opens it.
  game.Seconds(2);
  ASSERT_TRUE(TapNode("KX", 1));
  EXPECT_EQ(GameManager::Instance()->selectedUnit, 2);
}

// ---------------------------------------------------------------- the look

struct LookCase {
  const char* name;
  const char* book;
  const char* layout;
  int lines;
  int done;  // nodes completed; == lines: the whole course, water running
  int width, height;
};

void PrintTo(const LookCase& c, std::ostream* os) { *os << c.name; }

class MapLook : public LevelMap, public ::testing::WithParamInterface<LookCase> {
 protected:
  MapLook() : LevelMap(Screen(true, GetParam().width, GetParam().height)) {}
};

// Draws the map and checks at its pixels that the next node is sunny and a
// done one leaf green: the colours a small child goes by. The pictures stay
// in WW_LOOK_DIR when it is set, to be looked at.
TEST_P(MapLook, TheNextNodeIsSunnyAndDoneNodesGreen) {
  const LookCase& c = GetParam();
  const int lines = c.lines;
  ASSERT_NO_FATAL_FAILURE(
      Open(Progress(c.book, static_cast<std::size_t>(lines), static_cast<std::size_t>(c.done)),
           Course(Pattern(c.layout, lines))));
  game.Seconds(0.9);  // a moment into the pulse, as a child would see it
  const char* dir = std::getenv("WW_LOOK_DIR");
  const fs::path file =
      dir ? fs::path(dir) / (std::string(c.name) + ".png")
          : fs::temp_directory_path() / ("ww_map_" + std::to_string(::getpid()) + ".png");
  ASSERT_TRUE(game.Screenshot(file.string()));
  if (!dir) fs::remove(file);
  std::vector<std::uint8_t> rgba;
  int w = 0, h = 0;
  ASSERT_TRUE(game.App().GetPlatform()->Device().ReadPixels(rgba, w, h));
  // The pixel on a gear's ring, a little above its face.
  auto colourAt = [&](const std::string& path) {
    const engine::Vector2 centre = CanvasPoint(path);
    const float scale = Object(path)->GetTransform().LocalScale().x;
    const bool review =
        dynamic_cast<const ReviewNode*>(Object(path)->GetComponent<UnitNode>()) != nullptr;
    const float ring = review ? 88 : 72;
    const engine::Vector2 screen =
        game.Driver().CanvasToScreen({centre.x, centre.y + ring * scale});
    const std::size_t i = (static_cast<std::size_t>(screen.y) * static_cast<std::size_t>(w) +
                           static_cast<std::size_t>(screen.x)) *
                          4;
    return std::vector<int>{rgba[i], rgba[i + 1], rgba[i + 2], static_cast<int>(screen.x),
                            static_cast<int>(screen.y)};
  };
  auto near = [](const std::vector<int>& got, const std::vector<int>& want) {
    for (int k = 0; k < 3; ++k)
      if (std::abs(got[k] - want[k]) > 24) return false;
    return true;
  };
  const std::vector<int> sunny{255, 201, 60}, leaf{107, 203, 119};
  if (c.done < lines) {
    const std::string next = NodePath(c.layout, c.done);
    const auto got = colourAt(next);
    EXPECT_TRUE(near(got, sunny)) << got[0] << "," << got[1] << "," << got[2] << " at " << got[3]
                                  << "," << got[4] << " of " << w << "x" << h;
  }
  if (c.done > 0) {
    const std::string done = NodePath(c.layout, c.done - 1);
    const auto got = colourAt(done);
    EXPECT_TRUE(near(got, leaf)) << got[0] << "," << got[1] << "," << got[2] << " at " << got[3]
                                 << "," << got[4];
  }
  EXPECT_EQ(Shown(std::string(kCourse) + "/WaterFlow"), c.done == lines);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, MapLook,
    ::testing::Values(LookCase{"kx_fresh", "kx1", "KX", 40, 0, 1920, 1080},
                      LookCase{"kx_half", "kx1", "KX", 40, 18, 1920, 1080},
                      LookCase{"kx_end", "kx1", "KX", 40, 40, 1920, 1080},
                      LookCase{"rv_fresh", "rv2", "RV", 42, 0, 1920, 1080},
                      LookCase{"rv_half", "rv2", "RV", 42, 20, 1920, 1080},
                      LookCase{"rv_end", "rv2", "RV", 42, 42, 1920, 1080},
                      LookCase{"rv1_fresh", "rv1", "RVWelcome", 40, 0, 1920, 1080},
                      LookCase{"rv1_half", "rv1", "RVWelcome", 40, 21, 1920, 1080},
                      LookCase{"rv1_end", "rv1", "RVWelcome", 40, 40, 1920, 1080},
                      LookCase{"kx_fresh_4x3", "kx1", "KX", 40, 0, 1440, 1080},
                      LookCase{"kx_half_4x3", "kx1", "KX", 40, 18, 1440, 1080},
                      LookCase{"kx_end_4x3", "kx1", "KX", 40, 40, 1440, 1080},
                      LookCase{"rv_fresh_4x3", "rv2", "RV", 42, 0, 1440, 1080},
                      LookCase{"rv_half_4x3", "rv2", "RV", 42, 20, 1440, 1080},
                      LookCase{"rv_end_4x3", "rv2", "RV", 42, 42, 1440, 1080},
                      LookCase{"rv1_fresh_4x3", "rv1", "RVWelcome", 40, 0, 1440, 1080},
                      LookCase{"rv1_half_4x3", "rv1", "RVWelcome", 40, 21, 1440, 1080},
                      LookCase{"rv1_end_4x3", "rv1", "RVWelcome", 40, 40, 1440, 1080}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
