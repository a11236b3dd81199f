// The weighing scale from the built template: the five add animations and
// their reports, the placeholder of a drag, emptying, the sound switch, and a
// frame sheet of every add animation to look at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "assets/AssetLoadingManager.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/audio/AudioSource.h"
#include "engine/behaviour/Behaviour.h"
#include "engine/events/NotificationCenter.h"
#include "engine/object/RectTransform.h"
#include "engine/object/Scene.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/Template.h"
#include "engine/ui/Canvas.h"
#include "minigames/WeightAnimation.h"
#include "progress/UserData.h"
#include "progress/UserDataManager.h"
#include "tests/fixtures/harness/GameHarness.h"

namespace {

using game::test::GameHarness;
using game::test::HarnessOptions;

// Asks the asset manager for a template, as the game does.
class TemplateLoader : public engine::Behaviour {
  ENGINE_COMPONENT(TemplateLoader)

 public:
  void Load(const std::string& name) {
    AssetLoadingManager::Instance()->LoadPrefabVariantAsset(
        *this, name, [this](std::shared_ptr<const engine::Template> t) {
          loaded = std::move(t);
          answered = true;
        });
  }
  std::shared_ptr<const engine::Template> loaded;
  bool answered = false;
};

HarnessOptions Options(bool screen) {
  HarnessOptions options;
  options.screen = screen;
  return options;
}

std::shared_ptr<const engine::Sprite> MakeSprite(const std::string& name) {
  return engine::Sprite::FromTexture(engine::Texture::Solid(320, 320, 0x4d96ffffu, name), name);
}

class WeightTest : public ::testing::Test {
 protected:
  explicit WeightTest(bool screen = false) : game(Options(screen)) {
    game.Boot();
    booted = game.WaitForScene("Intro");
  }

  void SetUp() override {
    ASSERT_TRUE(booted);
    engine::World& world = game.App().GetWorld();
    if (engine::Scene* shown = world.ActiveScene()) world.UnloadScene(*shown);
    game.Frames(1);
    scene = &game.CreateScene("Scale");
    engine::SceneObject& camera = scene->CreateObject("Main Camera");
    camera.AddComponent<engine::Camera>().backgroundColor = {1, 0.957f, 0.878f, 1};
    engine::SceneObject& canvas = scene->CreateObject("Canvas", nullptr, true);
    canvas.AddComponent<engine::Canvas>();
    canvas.GetRectTransform()->sizeDelta = {1920, 1080};
    holder = &canvas.CreateChild("ScaleArea", true);
    holder->GetRectTransform()->sizeDelta = {1920, 1080};
    auto& loader = scene->CreateObject("Loader").AddComponent<TemplateLoader>();
    loader.Load("Weight_Prefab");
    ASSERT_TRUE(game.WaitUntil([&] { return loader.answered; }, "the scale's template", 5));
    ASSERT_NE(loader.loaded, nullptr);
    engine::SceneObject& copy = scene->Instantiate(loader.loaded->Root(), holder);
    scale = copy.GetComponent<WeightAnimation>();
    ASSERT_NE(scale, nullptr);
    scale->ResetCards();
    ear = &scene->CreateObject("Ear");
    game.App().GetNotifications().AddObserver(
        ear->GetTransform(), "OnWeightAnimEnd",
        [this](const engine::Notification& note) { reports.push_back(note.Get("anim")); });
    game.Frames(2);
  }

  engine::Animator& Animator() { return *scale->clip.Get(); }
  engine::AudioSource& Sound() { return *scale->Owner().GetComponent<engine::AudioSource>(); }
  static UserData& Player() { return *UserDataManager::Instance()->currentUser; }
  engine::SceneObject& Part(const std::string& path) {
    engine::SceneObject* object = game.Find(scale->Owner().Path() + "/" + path);
    EXPECT_NE(object, nullptr) << path;
    return *object;
  }
  float NeedleTurn() { return Part("Dial/Needle").GetTransform().LocalEulerAngles().z; }
  bool LampLit(int place) {
    return Part("Lamps/Lamp" + std::to_string(place) + "/On").ActiveSelf();
  }

  // What the game does for a right card at `place`, up to the end report.
  ::testing::AssertionResult Add(int place) {
    scale->ShowBrokenCard(place);
    scale->ShowCard(place);
    scale->SetCard(place, picture);
    scale->playAnimation("add" + std::to_string(place));
    scale->HideBrokenCard(place);
    const std::size_t before = reports.size();
    return game.WaitUntil([&] { return reports.size() > before; },
                          "the end of add" + std::to_string(place), 3);
  }

  GameHarness game;
  bool booted = false;
  engine::Scene* scene = nullptr;
  engine::SceneObject* holder = nullptr;
  engine::SceneObject* ear = nullptr;
  WeightAnimation* scale = nullptr;
  std::vector<std::string> reports;
  std::shared_ptr<const engine::Sprite> picture = MakeSprite("apple");
};

TEST_F(WeightTest, TheTemplateHoldsFivePlacesAndStartsEmpty) {
  EXPECT_EQ(scale->Owner().Name(), "Weight_Prefab");
  EXPECT_EQ(scale->animEndEventToDispatch, "OnWeightAnimEnd");
  ASSERT_TRUE(scale->clip);
  EXPECT_EQ(scale->clip.Get(), scale->Owner().GetComponent<engine::Animator>());
  EXPECT_EQ(Animator().GetController()->Name(), "WeightScale");
  EXPECT_EQ(Animator().CurrentStateName(), "idle");
  ASSERT_NE(scale->cardBrokenFrame, nullptr);
  EXPECT_NE(scale->cardFrame, nullptr);
  EXPECT_NE(scale->Owner().GetComponent<engine::AudioSource>(), nullptr);
  for (int place = 1; place <= WeightAnimation::kPlaces; ++place) {
    SCOPED_TRACE(place);
    ASSERT_NE(scale->CardAt(place), nullptr);
    ASSERT_NE(scale->FrameAt(place), nullptr);
    EXPECT_NE(scale->CardAt(place), scale->FrameAt(place));
    EXPECT_FALSE(scale->CardAt(place)->Owner().ActiveSelf());
    EXPECT_FALSE(scale->FrameAt(place)->Owner().ActiveSelf());
    EXPECT_FALSE(LampLit(place));
  }
  EXPECT_EQ(scale->CardAt(0), nullptr);
  EXPECT_EQ(scale->CardAt(6), nullptr);
}

// Each place in turn, as five right cards fill the scale: the card grows from
// 0.01 to its size, the needle turns one tick on, the lamp of the place lights,
// the tray sits lower, and the end is reported once with the place's name.
TEST_F(WeightTest, EachAddGrowsItsCardTurnsTheNeedleAndReportsOnce) {
  float needle = NeedleTurn();
  float tray = Part("Tray").GetTransform().LocalPosition().y;
  for (int place = 1; place <= WeightAnimation::kPlaces; ++place) {
    SCOPED_TRACE(place);
    reports.clear();
    const std::string name = "add" + std::to_string(place);
    scale->ShowCard(place);
    scale->SetCard(place, picture);
    EXPECT_FLOAT_EQ(scale->CardAt(place)->Owner().GetTransform().LocalScale().x, 0.01f);
    EXPECT_TRUE(scale->FrameAt(place)->Owner().ActiveSelf());
    scale->playAnimation(name);
    EXPECT_TRUE(Animator().IsTriggerSet(name + "On"));
    EXPECT_EQ(scale->namedAnimPlaying, name);
    EXPECT_FALSE(scale->IsIdleing());
    game.Frames(2);
    EXPECT_EQ(Animator().CurrentStateName(), name);
    ASSERT_TRUE(game.WaitUntil([&] { return !reports.empty(); }, "the report of " + name, 3));
    EXPECT_EQ(reports, std::vector<std::string>{name});
    EXPECT_TRUE(game.LogContains("Playing " + name));
    EXPECT_TRUE(scale->namedAnimPlaying.empty());
    game.Seconds(1);
    EXPECT_EQ(reports.size(), 1u) << "reported twice";
    engine::SceneObject& card = scale->CardAt(place)->Owner();
    EXPECT_TRUE(card.ActiveSelf());
    EXPECT_NEAR(card.GetTransform().LocalScale().x, 1, 0.01);
    EXPECT_EQ(scale->CardAt(place)->sprite, picture);
    if (place < WeightAnimation::kPlaces) {
      EXPECT_LT(NeedleTurn(), needle - 30) << "the needle did not move on";
      EXPECT_LT(Part("Tray").GetTransform().LocalPosition().y, tray);
      for (int lamp = 1; lamp <= WeightAnimation::kPlaces; ++lamp)
        EXPECT_EQ(LampLit(lamp), lamp <= place) << "lamp " << lamp;
    }
    needle = NeedleTurn();
    tray = Part("Tray").GetTransform().LocalPosition().y;
  }
  // After the fifth the scale empties itself: lamps off, needle and tray back.
  EXPECT_EQ(Animator().CurrentStateName(), "idle");
  for (int lamp = 1; lamp <= WeightAnimation::kPlaces; ++lamp) EXPECT_FALSE(LampLit(lamp));
  scale->animStage = 5;
  scale->ResetCards();
  EXPECT_EQ(scale->animStage, 0);
  for (int place = 1; place <= WeightAnimation::kPlaces; ++place) {
    EXPECT_FALSE(scale->CardAt(place)->Owner().ActiveSelf());
    EXPECT_FALSE(scale->FrameAt(place)->Owner().ActiveSelf());
  }
  // And place 1 takes the next card with "add1" again.
  reports.clear();
  ASSERT_TRUE(Add(1));
  EXPECT_EQ(reports, std::vector<std::string>{"add1"});
  EXPECT_TRUE(LampLit(1));
  EXPECT_FALSE(LampLit(2));
}

TEST_F(WeightTest, NamesOtherThanAnAddSetNoTrigger) {
  struct Case {
    std::string anim;
    bool idleing;
  };
  for (const Case& c : {Case{"idle", true}, Case{"add0", false}, Case{"add6", false},
                        Case{"wobble", false}, Case{"", false}}) {
    SCOPED_TRACE(c.anim);
    scale->playAnimation(c.anim);
    EXPECT_EQ(scale->IsIdleing(), c.idleing);
    EXPECT_EQ(scale->namedAnimPlaying, c.anim);
    for (int place = 1; place <= WeightAnimation::kPlaces; ++place)
      EXPECT_FALSE(Animator().IsTriggerSet("add" + std::to_string(place) + "On"));
    game.Seconds(1.2);
    EXPECT_EQ(Animator().CurrentStateName(), "idle");
    EXPECT_TRUE(reports.empty()) << "idle reported " << reports.size();
  }
  // A new request forgets an older trigger that has not been taken yet.
  scale->playAnimation("add2");
  scale->playAnimation("add3");
  EXPECT_FALSE(Animator().IsTriggerSet("add2On"));
  EXPECT_TRUE(Animator().IsTriggerSet("add3On"));
}

// The placeholder of a drag: shown at full size, and on the drag's end gone
// unless the place has taken the right card meanwhile.
TEST_F(WeightTest, ThePlaceholderGoesUnlessTheRightCardTookItsPlace) {
  engine::SpriteRenderer& card = *scale->CardAt(2);
  // A wrong card: placeholder, then drag end.
  scale->ShowBrokenCard(2);
  EXPECT_TRUE(card.Owner().ActiveSelf());
  EXPECT_EQ(card.sprite, scale->cardBrokenFrame);
  EXPECT_FLOAT_EQ(card.Owner().GetTransform().LocalScale().x, 1);
  EXPECT_FALSE(scale->FrameAt(2)->Owner().ActiveSelf());
  scale->HideBrokenCard(2);
  EXPECT_FALSE(card.Owner().ActiveSelf());
  // A right card: the drop shows it, and the drag end leaves it.
  ASSERT_TRUE(Add(2));
  EXPECT_TRUE(card.Owner().ActiveSelf());
  EXPECT_EQ(card.sprite, picture);
  // Over a card (which the game never does) the placeholder replaces it at full size.
  scale->ShowBrokenCard(2);
  EXPECT_EQ(card.sprite, scale->cardBrokenFrame);
  EXPECT_FLOAT_EQ(card.Owner().GetTransform().LocalScale().x, 1);
  // Places outside 1 to 5 change nothing and do not fail.
  for (int place : {-1, 0, 6}) {
    scale->ShowCard(place);
    scale->ShowBrokenCard(place);
    scale->HideBrokenCard(place);
    scale->SetCard(place, picture);
  }
  for (int place : {1, 3, 4, 5}) EXPECT_FALSE(scale->CardAt(place)->Owner().ActiveSelf());
}

TEST_F(WeightTest, TheCuesFollowThePlayersSoundSwitch) {
  Player().isSoundEnabled = true;
  ASSERT_TRUE(Add(1));
  EXPECT_TRUE(Animator().GetBool("isSoundEnabled"));
  EXPECT_GE(Sound().OneShotCount(), 1) << "the drop's cue";
  game.Seconds(2);  // the cues have finished
  // Switched off before the next drop, whatever set the bool before.
  Player().isSoundEnabled = false;
  Animator().SetBool("isSoundEnabled", true);
  game.Frames(1);
  EXPECT_FALSE(Animator().GetBool("isSoundEnabled"));
  ASSERT_TRUE(Add(2));
  EXPECT_EQ(Sound().OneShotCount(), 0) << "a cue played with sound off";
  Player().isSoundEnabled = true;
  game.Frames(1);
  EXPECT_TRUE(Animator().GetBool("isSoundEnabled"));
}

// ---------------------------------------------------------------- pictures

class WeightLook : public WeightTest {
 protected:
  WeightLook() : WeightTest(true) {}
};

// A frame sheet of the five add animations for a person to look at, written
// only when WW_GAME_SCENE_SHOTS names a folder: one row per place.
TEST_F(WeightLook, FramesOfEveryAddAnimation) {
  const char* folder = std::getenv("WW_GAME_SCENE_SHOTS");
  if (!folder) GTEST_SKIP() << "set WW_GAME_SCENE_SHOTS to a folder for the pictures";
  const std::filesystem::path out = std::filesystem::path(folder) / "weight_frames";
  std::filesystem::create_directories(out);
  for (int place = 1; place <= WeightAnimation::kPlaces; ++place) {
    scale->ShowCard(place);
    scale->SetCard(place, MakeSprite("card" + std::to_string(place)));
    scale->playAnimation("add" + std::to_string(place));
    game.Frames(1);
    for (int frame = 0; frame < 6; ++frame) {
      game.Seconds(frame == 0 ? 0.02 : 0.2);
      ASSERT_TRUE(game.Screenshot(
          (out / ("add" + std::to_string(place) + "_" + std::to_string(frame) + ".png")).string()));
    }
    ASSERT_TRUE(game.WaitUntil([&] { return Animator().CurrentStateName() == "idle"; }, "idle", 3));
  }
}

}  // namespace
