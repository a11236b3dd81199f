// The four game scenes as the built bundles ship them, opened the way the map
// opens them: the HUD's parts with the components and notification names the
// game controller relies on, tap targets a small finger hits, the blocker and
// the wipe covering what they must, and pictures of every part shown at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/AudioManager.h"
#include "core/CameraFitScreen.h"
#include "core/GameManager.h"
#include "core/TouchDispatcher.h"
#include "core/WindowManager.h"
#include "engine/app/Application.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Matrix4.h"
#include "engine/behaviour/Behaviour.h"
#include "engine/object/RectTransform.h"
#include "engine/object/Scene.h"
#include "engine/object/SceneObject.h"
#include "engine/object/World.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSpace.h"
#include "game/BaseGame.h"
#include "game/Bonus.h"
#include "game/RoundTimer.h"
#include "game/Score.h"
#include "game/Speaker.h"
#include "game/Timer.h"
#include "minigames/DraggingCard.h"
#include "progress/UserDataManager.h"
#include "tests/fixtures/harness/GameHarness.h"

namespace {

using game::test::GameHarness;
using Scenes = WindowManager::GameScenes;

// Counts the notifications of one name.
class HeardCounter : public engine::Behaviour {
  ENGINE_COMPONENT(HeardCounter)

 public:
  // Each post of the name adds one to heard, and nothing sets it back. Listening to a second name
  // would add both into the same count, so the tests below give each new counter a single name.
  void Listen(const std::string& name) {
    Observe(name, [this](const engine::Notification&) { ++heard; });
  }
  int heard = 0;
};

// One row per game, and the flags choose what a test expects. With review set, the scene has a
// round timer in place of the timer, score and bonus meters. With tapGame set, it has girders and
// a speaker. With neither, it has three answers at the paths AnswerPath builds.
struct GameScene {
  Scenes number;
  std::string name;
  // The name of the clip on the main camera's audio source, compared letter for letter.
  std::string music;
  bool review;
  bool tapGame = false;  // robots on girders instead of answer buttons
};

// The list is built on the first call and lives until the program ends, so the references the test
// loops hold into it stay valid. A row that leaves out its last value gets tapGame false.
const std::vector<GameScene>& AllScenes() {
  static const std::vector<GameScene> scenes = {
      {Scenes::game1, "SingleTapGame", "music_game1", false, true},
      {Scenes::game2, "DragAndDropGame", "music_game2", false},
      {Scenes::game3, "DoubleTapGame", "music_game3", false, true},
      {Scenes::game4, "ReviewGame", "music_review_01", true},
  };
  return scenes;
}

// An object's rectangle in canvas units (origin at the centre, y up).
struct Box {
  // The zeros are also what BoxOf gives for an object without a RectTransform: a box of no size at
  // the centre, which fails both the size checks and CoversCanvas.
  float left = 0, bottom = 0, right = 0, top = 0;
  float Width() const { return right - left; }
  float Height() const { return top - bottom; }
  // The canvas is 1920 by 1080 units around its centre, so all four sides must reach or pass 960
  // or 540. A box from -960 to 959 across does not cover it.
  bool CoversCanvas() const { return left <= -960 && right >= 960 && bottom <= -540 && top >= 540; }
  // Lying past one side is enough, and touching counts as past: a box whose top is exactly -540
  // shows nothing and is off the canvas.
  bool OffCanvas() const { return top <= -540 || bottom >= 540 || right <= -960 || left >= 960; }
};

// What a child answers with: the picture buttons, or in the drag-and-drop
// game the shelf cards it drags.
bool Drags(const GameScene& scene) { return scene.name == "DragAndDropGame"; }
// The numbers run from 1 to 3. For n = 2 the drag game gives Canvas/Shelf/Slot2/Card2, since each
// card is the child of its own slot; other scenes give Canvas/Answers/Answer2.
std::string AnswerPath(const GameScene& scene, int n) {
  if (Drags(scene)) return "Canvas/Shelf/Slot" + std::to_string(n) + "/Card" + std::to_string(n);
  return "Canvas/Answers/Answer" + std::to_string(n);
}

// Takes the rectangle's corners through the object's whole transform to the canvas and keeps the
// outermost values. Parents' scale and position therefore count, and a turned object gets the
// upright box around it.
Box BoxOf(const engine::SceneObject& object) {
  const engine::RectTransform* rt = object.GetRectTransform();
  if (!rt) return {};
  const engine::Rect r = rt->LocalRect();
  const engine::Matrix4 toCanvas = engine::UiSpace::ToCanvas(object.GetTransform());
  Box box;
  // The two low bits of i pick the corner: bit 0 chooses right over left, bit 1 top over bottom.
  // So 0 is bottom left, 1 bottom right, 2 top left and 3 top right.
  for (int i = 0; i < 4; ++i) {
    const engine::Vector3 p =
        toCanvas.TransformPoint({i & 1 ? r.Right() : r.x, i & 2 ? r.Top() : r.y, 0});
    // The first corner sets all four sides instead of being compared with the zeros in Box.
    // Otherwise an object lying between x = 100 and x = 300 would get a left side of 0.
    box.left = i == 0 ? p.x : std::min(box.left, p.x);
    box.right = i == 0 ? p.x : std::max(box.right, p.x);
    box.bottom = i == 0 ? p.y : std::min(box.bottom, p.y);
    box.top = i == 0 ? p.y : std::max(box.top, p.y);
  }
  return box;
}

// Boots, waits for the intro and changes to the scene as the map does: the
// fixture course's unit of that game (units 1 to 3, the review 4) at `stage`,
// its tutorials seen so none stands in the way.
::testing::AssertionResult Open(GameHarness& game, const GameScene& scene, int stage = 1) {
  // Returning success means the scene is loaded and the scene change is over, not that play has
  // begun: the opening wipe still covers the screen. A test that needs a running game calls
  // WaitForPlay next, and one that only needs the wipe gone calls WipeAway.
  game.Boot();
  if (auto r = game.WaitForScene("Intro"); !r) return r;
  // The boot's own scene change has to finish before another is asked for. It also keeps the later
  // wait honest, since that one looks at the same IsRunning flag.
  if (auto r = game.WaitUntil([&] { return !game.App().GetTransition().IsRunning(); },
                              "the end of the boot's scene change");
      !r)
    return r;
  // Unit, type, stage and tutorial marks are all written before ChangeScene, so the new scene
  // finds them in place from its first frame.
  GameManager& state = *GameManager::Instance();
  // Counts from game1, so game3 gives 3 - 1 + 1 = 3 if game1 is 1, and the same 3 wherever the run
  // starts. This relies on the four scene numbers following one another. The result serves as both
  // unit and type because the fixture course has one unit of each in that order.
  const int type = static_cast<int>(scene.number) - static_cast<int>(Scenes::game1) + 1;
  state.selectedUnit = type;
  state.currentUnitType = type;
  state.selectedDifficulty = stage;
  state.isReloading = false;
  UserDataManager* users = UserDataManager::Instance();
  if (!users || !users->currentUser) return ::testing::AssertionFailure() << "no player record";
  std::fill(users->currentUser->tutorialStatus->begin(), users->currentUser->tutorialStatus->end(),
            1);
  WindowManager::ChangeScene(scene.number);
  if (auto r = game.WaitForScene(scene.name); !r) return r;
  return game.WaitUntil([&] { return !game.App().GetTransition().IsRunning(); },
                        "the end of the change to " + scene.name);
}

std::string HudPath(const std::string& part) { return "Canvas/Hud/" + part; }

// Gives null both when the path leads nowhere and when the object has no T, so a null result alone
// does not tell which of the two is wrong.
template <class T>
T* Part(GameHarness& game, const std::string& path) {
  engine::SceneObject* object = game.Find(path);
  return object ? object->GetComponent<T>() : nullptr;
}

// Every object of the active scene holding a T, inactive ones included.
template <class T>
std::vector<T*> AllOf(GameHarness& game) {
  // Asking for inactive objects matters to the callers that expect an empty result: a meter that
  // is merely hidden still counts as present.
  std::vector<T*> out;
  for (const auto& root : game.App().GetWorld().ActiveScene()->Roots())
    for (T* t : root->GetComponentsInChildren<T>(true)) out.push_back(t);
  return out;
}

// Waits for the scene's game to run: the wipe has swept off and the answers
// show (in a review, the robots have filled the belt and the first word is asked).
::testing::AssertionResult WaitForPlay(GameHarness& game) {
  // The controller is looked up again at each poll, so no pointer is kept from one frame to the
  // next, and a controller that is not there yet just means waiting on.
  return game.WaitUntil(
      [&] {
        const engine::SceneObject* controller = game.Find("Controller");
        const BaseGame* g = controller ? controller->GetComponent<BaseGame>() : nullptr;
        return g && g->IsRunning();
      },
      "the game to run", 40);
}

// A tap target of the game itself: an answer button, or the speaker where
// robots hold the answers.
std::string AnswerTarget(const GameScene& s) {
  // Only the drag game has neither flag among the four rows, so it answers with its middle shelf
  // card and the other three with the speaker.
  return s.tapGame || s.review ? "Canvas/SpeakerButton" : AnswerPath(s, 2);
}

// Sweeps the opening wipe off the screen, as the scene opening does.
void WipeAway(GameHarness& game) {
  // Puts the wipe at the height where it comes to rest once a game runs, without waiting for the
  // opening. The frame after it lets the move take effect before taps are tried.
  game.Find(HudPath("TransitionIn"))->GetRectTransform()->SetAnchoredPosition({0, -1800});
  game.Frames(1);
}

// Each scene gets a harness of its own, so no state passes from one game to the next. The checks
// go from the parts all scenes share to those that differ, and the review leaves the loop early.
TEST(GameHud, EverySceneHoldsTheObjectsItsControllerNames) {
  for (const GameScene& s : AllScenes()) {
    SCOPED_TRACE(s.name);
    GameHarness game;
    ASSERT_TRUE(Open(game, s));
    // The fixture book has no pictures, so only the intro before may complain.
    for (const std::string& e : game.LogLines(engine::LogLevel::Error))
      if (e.find("P_Arm_01") == std::string::npos && e.find("logo") == std::string::npos)
        ADD_FAILURE() << e;

    engine::SceneObject* camera = game.Find("Main Camera");
    ASSERT_NE(camera, nullptr);
    EXPECT_NE(camera->GetComponent<engine::Camera>(), nullptr);
    EXPECT_NE(camera->GetComponent<CameraFitScreen>(), nullptr);
    EXPECT_NE(camera->GetComponent<AudioManager>(), nullptr);
    auto* music = camera->GetComponent<engine::AudioSource>();
    ASSERT_NE(music, nullptr);
    ASSERT_NE(music->Clip(), nullptr);
    EXPECT_EQ(music->Clip()->Name(), s.music);
    EXPECT_TRUE(music->loop);
    // The controller starts the tune when the player's music switch allows it.
    EXPECT_FALSE(music->playOnAwake);
    EXPECT_NE(game.Find("Controller"), nullptr);

    auto* pause = Part<engine::Button>(game, "Canvas/PauseButton");
    ASSERT_NE(pause, nullptr);
    EXPECT_NE(Part<engine::Image>(game, "Canvas/PauseButton")->sprite, nullptr);
    if (s.tapGame) {
      // Girders are numbered from 0 to 4, unlike the answers, which start at 1.
      for (int i = 0; i < 5; ++i)
        EXPECT_NE(game.Find("Canvas/Girders/Girder" + std::to_string(i)), nullptr) << i;
      EXPECT_NE(game.Find("Canvas/Characters"), nullptr);
      EXPECT_NE(Part<Speaker>(game, "Canvas/SpeakerButton"), nullptr);
    } else if (!s.review) {  // the review's answers are the robots on its belts
      for (int n = 1; n <= 3; ++n) {
        const std::string path = AnswerPath(s, n);
        if (Drags(s)) {
          auto* card = Part<DraggingCard>(game, path);
          ASSERT_NE(card, nullptr) << path;
          // These three references must be filled in by the scene file; the card is checked here
          // as it stands after loading, before any drag.
          EXPECT_TRUE(card->innerCardImage && card->myCanvas && card->shelf) << path;
          continue;
        }
        EXPECT_NE(Part<engine::Button>(game, path), nullptr) << path;
        EXPECT_NE(Part<engine::Image>(game, path + "/Picture"), nullptr) << path;
      }
    }

    auto* tutorial = Part<TouchDispatcher>(game, HudPath("TutorialRenderer"));
    ASSERT_NE(tutorial, nullptr);
    // The name has to match to the letter what the controller listens for, as a notification with
    // another name would reach nobody. The blocker test below taps this same object and counts the
    // posts.
    EXPECT_EQ(tutorial->touchUpEventToDispatch, "OnTutorialTap");
    EXPECT_TRUE(tutorial->trackTapUp);
    EXPECT_NE(Part<engine::Image>(game, HudPath("TutorialRenderer")), nullptr);
    auto* blocker = Part<engine::Image>(game, HudPath("DisablerOverlay"));
    ASSERT_NE(blocker, nullptr);
    // Between 0.4 and 0.6 the game stays visible but dimmed. Being see-through does not let
    // touches past; raycastTarget is what makes the image take them.
    EXPECT_NEAR(blocker->color.a, 0.5f, 0.1f);
    EXPECT_TRUE(blocker->raycastTarget);
    EXPECT_NE(Part<engine::Image>(game, HudPath("TransitionIn")), nullptr);

    if (s.review) {
      auto* bar = Part<RoundTimer>(game, HudPath("RoundTimerBar"));
      ASSERT_NE(bar, nullptr);
      EXPECT_EQ(bar->timerUpNotificationName, "OnRoundTimerUp");
      ASSERT_TRUE(bar->liquid);
      // The timer shows its level through fillAmount, which is meant for an image of the Filled
      // type.
      EXPECT_EQ(bar->liquid->type, engine::ImageType::Filled);
      ASSERT_TRUE(bar->scoreText);
      EXPECT_EQ(bar->scoreText->text, "0");
      // The review must not hold these at all, not even hidden, which is why the search takes in
      // inactive objects.
      EXPECT_TRUE(AllOf<Bonus>(game).empty());
      EXPECT_TRUE(AllOf<Score>(game).empty());
      EXPECT_EQ(game.Find(HudPath("LevelAlert")), nullptr);
      EXPECT_EQ(game.Find(HudPath("TimerBar")), nullptr);
      // What follows looks for the timer, score and bonus meters, which the lines above have just
      // shown the review to be without.
      continue;
    }

    auto* timer = Part<Timer>(game, HudPath("TimerBar"));
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->timerUpNotificationName, "OnTimerUp");
    EXPECT_NE(timer->refillSnd, nullptr);
    ASSERT_TRUE(timer->liquid);
    EXPECT_EQ(timer->liquid->type, engine::ImageType::Filled);
    EXPECT_EQ(timer->liquid->fillMethod, engine::FillMethod::Horizontal);

    auto* score = Part<Score>(game, HudPath("ScoreMeter"));
    ASSERT_NE(score, nullptr);
    EXPECT_EQ(score->scoreAchieveNotificationName, "OnScoreAchieved");
    EXPECT_TRUE(score->baseRenderer && score->currentScoreTxt && score->targetScoreTxt);
    // Every picture is compared with those before it, six pairs in all. They must differ because
    // the picture test at the end tells the score steps apart by the sprite alone.
    const std::vector levels = {score->level1, score->level2, score->level3, score->level4};
    for (std::size_t i = 0; i < levels.size(); ++i) {
      ASSERT_NE(levels[i], nullptr) << "level" << i + 1;
      for (std::size_t j = 0; j < i; ++j) EXPECT_NE(levels[i], levels[j]);
    }

    auto* bonus = Part<Bonus>(game, HudPath("BonusMeter"));
    ASSERT_NE(bonus, nullptr);
    EXPECT_TRUE(bonus->blueBlob && bonus->purpleBlob && bonus->blueBlob != bonus->purpleBlob);
    EXPECT_TRUE(bonus->firstBonus && bonus->secondBonus && bonus->thirdBonus);
    EXPECT_NE(bonus->fillSnd, nullptr);
    ASSERT_TRUE(bonus->liquid);
    EXPECT_EQ(bonus->liquid->type, engine::ImageType::Filled);
    EXPECT_EQ(bonus->liquid->fillMethod, engine::FillMethod::Vertical);
    ASSERT_TRUE(bonus->purpleButton);
    // The meter's reference and the path must lead to the same object, or the meter would show and
    // hide one button while the child taps another.
    EXPECT_EQ(bonus->purpleButton.Get(), game.Find(HudPath("BonusMeter/BonusButton")));
    auto* spend = Part<TouchDispatcher>(game, HudPath("BonusMeter/BonusButton"));
    ASSERT_NE(spend, nullptr);
    EXPECT_EQ(spend->touchUpEventToDispatch, "OnBonusTap");
    EXPECT_TRUE(spend->trackTapUp);
    // No bonus stored yet: the meter hides its button.
    EXPECT_FALSE(bonus->purpleButton->ActiveSelf());

    auto* alert = Part<engine::Image>(game, HudPath("LevelAlert"));
    ASSERT_NE(alert, nullptr);
    EXPECT_NE(alert->sprite, nullptr);
  }
}

// Sizes are measured on the canvas with all scaling applied, so a large picture under a shrunken
// parent still fails. Hidden targets, such as the bonus button before a bonus is stored, are
// measured too.
TEST(GameHud, TapTargetsAreBigEnoughForASmallFinger) {
  for (const GameScene& s : AllScenes()) {
    SCOPED_TRACE(s.name);
    GameHarness game;
    ASSERT_TRUE(Open(game, s));
    // The drag game ends up with seven targets, each tap game with four and the review with three.
    std::vector<std::string> targets = {"Canvas/PauseButton", "Canvas/SpeakerButton",
                                        HudPath("TutorialRenderer")};
    if (!s.tapGame && !s.review)
      for (int n = 1; n <= 3; ++n) targets.push_back(AnswerPath(s, n));
    if (!s.review) targets.push_back(HudPath("BonusMeter/BonusButton"));
    std::vector<Box> boxes;
    for (const std::string& path : targets) {
      engine::SceneObject* object = game.Find(path);
      ASSERT_NE(object, nullptr) << path;
      const Box box = BoxOf(*object);
      EXPECT_GE(box.Width(), 172) << path;
      EXPECT_GE(box.Height(), 172) << path;
      EXPECT_FALSE(box.OffCanvas()) << path;
      // A missing target ends the test before this, so boxes[i] belongs to targets[i] in the loops
      // below.
      boxes.push_back(box);
    }
    // The buttons of the game (all but the tutorial) do not overlap.
    for (std::size_t i = 0; i < boxes.size(); ++i)
      for (std::size_t j = 0; j < i; ++j) {
        // The tutorial may lie over other buttons, because it is shown above the blocker, which
        // keeps taps from them meanwhile.
        if (targets[i] == HudPath("TutorialRenderer") || targets[j] == HudPath("TutorialRenderer"))
          continue;
        // Two boxes are apart when one ends before the other begins, across or up. Shared edges
        // are allowed: a button ending at x = 200 and one starting there pass.
        const bool apart = boxes[i].right <= boxes[j].left || boxes[j].right <= boxes[i].left ||
                           boxes[i].top <= boxes[j].bottom || boxes[j].top <= boxes[i].bottom;
        EXPECT_TRUE(apart) << targets[i] << " overlaps " << targets[j];
      }
  }
}

// A meter pops (or pulses) to its own scale; at the top of the pop it is
// still whole on the screen.
TEST(GameHud, TheMetersStayOnTheScreenAtTheTopOfTheirPop) {
  // Sets each meter to its largest scale by hand instead of catching the animation at its peak, so
  // the result does not depend on timing.
  for (const GameScene& s : AllScenes()) {
    SCOPED_TRACE(s.name);
    GameHarness game;
    ASSERT_TRUE(Open(game, s));
    std::vector<std::pair<std::string, float>> meters;
    if (s.review) {
      meters.emplace_back("RoundTimerBar",
                          Part<RoundTimer>(game, HudPath("RoundTimerBar"))->scaleValue);
    } else {
      meters.emplace_back("TimerBar", Part<Timer>(game, HudPath("TimerBar"))->scaleValue);
      meters.emplace_back("ScoreMeter", Part<Score>(game, HudPath("ScoreMeter"))->scaleSize);
      meters.emplace_back("BonusMeter", Part<Bonus>(game, HudPath("BonusMeter"))->scaleSize);
    }
    for (const auto& [name, scale] : meters) {
      engine::SceneObject* meter = game.Find(HudPath(name));
      ASSERT_NE(meter, nullptr) << name;
      // With a scale of 1 or less the box would be no larger than at rest, and the limits below
      // would say nothing about the pop.
      EXPECT_GT(scale, 1.0f) << name;
      // The meter grows about its pivot. A bar 300 wide with the pivot in its middle and a scale
      // of 1.2 becomes 360 wide, 30 more on each side, and that extra must still fit.
      meter->GetTransform().SetLocalScale({scale, scale, 1});
      const Box box = BoxOf(*meter);
      EXPECT_GE(box.left, -960) << name;
      EXPECT_LE(box.right, 960) << name;
      EXPECT_GE(box.bottom, -540) << name;
      EXPECT_LE(box.top, 540) << name;
      meter->GetTransform().SetLocalScale({1, 1, 1});
    }
  }
}

TEST(GameHud, TheWipeCoversTheScreenAtTheTopAndHasSlidOffBelow) {
  for (const GameScene& s : AllScenes()) {
    SCOPED_TRACE(s.name);
    GameHarness game;
    ASSERT_TRUE(Open(game, s));
    engine::SceneObject* wipe = game.Find(HudPath("TransitionIn"));
    ASSERT_NE(wipe, nullptr);
    // The scene opens covered, where the game places the wipe.
    EXPECT_FLOAT_EQ(wipe->GetTransform().LocalPosition().y, 1800);
    // If the Hud sits unscaled at the canvas centre, covering from y = 1800 means the wipe reaches
    // at least 2340 below its pivot. To be off at -1800 it may reach at most 1260 above it. A
    // change to its height or pivot has to keep both.
    EXPECT_TRUE(BoxOf(*wipe).CoversCanvas());
    EXPECT_FALSE(game.Driver().TapReaches(*game.Find(AnswerTarget(s))));
    EXPECT_FALSE(game.Driver().TapReaches(*game.Find("Canvas/PauseButton")));

    // The game moves the wipe here by itself; WipeAway would set the very position that is checked
    // next.
    ASSERT_TRUE(WaitForPlay(game));
    EXPECT_FLOAT_EQ(wipe->GetTransform().LocalPosition().y, -1800);
    EXPECT_TRUE(BoxOf(*wipe).OffCanvas());
    EXPECT_TRUE(game.Driver().TapReaches(*game.Find(AnswerTarget(s))));
    EXPECT_TRUE(game.Driver().TapReaches(*game.Find("Canvas/PauseButton")));
  }
}

TEST(GameHud, TheBlockerStopsTapsAndTheTutorialAboveItPostsItsTap) {
  for (const GameScene& s : AllScenes()) {
    SCOPED_TRACE(s.name);
    GameHarness game;
    ASSERT_TRUE(Open(game, s));
    WipeAway(game);
    // The counter has to listen before the tap, as it hears only what is posted from then on.
    auto& counter = game.Find("Controller")->AddComponent<HeardCounter>();
    counter.Listen("OnTutorialTap");

    engine::SceneObject* blocker = game.Find(HudPath("DisablerOverlay"));
    // Activating the blocker by hand leaves the game out of it, so the layers alone decide which
    // object a tap meets.
    blocker->SetActive(true);
    game.Frames(1);
    EXPECT_TRUE(BoxOf(*blocker).CoversCanvas());
    std::vector<std::string> covered = {"Canvas/PauseButton", AnswerTarget(s)};
    // The drag game has no speaker in this check; its two outer cards stand for the whole shelf.
    if (!s.tapGame && !s.review)
      covered = {"Canvas/PauseButton", AnswerPath(s, 1), AnswerPath(s, 3)};
    for (const std::string& path : covered)
      EXPECT_FALSE(game.Driver().TapReaches(*game.Find(path))) << path;

    engine::SceneObject* tutorial = game.Find(HudPath("TutorialRenderer"));
    tutorial->SetActive(true);
    game.Frames(1);
    EXPECT_TRUE(game.Driver().TapReaches(*tutorial));
    ASSERT_TRUE(game.Tap(HudPath("TutorialRenderer")));
    // Exactly one, so a tap that posted on both press and release would fail.
    EXPECT_EQ(counter.heard, 1);

    if (!s.review) {
      engine::SceneObject* alert = game.Find(HudPath("LevelAlert"));
      // The tutorial goes first, so that only the blocker, still on, is left to compete with the
      // announcement.
      tutorial->SetActive(false);
      alert->SetActive(true);
      game.Frames(1);
      EXPECT_TRUE(game.Driver().TapReaches(*alert)) << "the announcement shows over the blocker";
    }
  }
}

TEST(GameHud, TheBonusButtonPostsItsTapOnceABonusIsStored) {
  for (const GameScene& s : AllScenes()) {
    if (s.review) continue;
    SCOPED_TRACE(s.name);
    GameHarness game;
    // The bonus meter shows from stage 2.
    ASSERT_TRUE(Open(game, s, 2));
    // The meter must have been set up with its player record, which is written to below, and the
    // wipe must be gone or it would take the tap.
    ASSERT_TRUE(WaitForPlay(game));
    auto& counter = game.Find("Controller")->AddComponent<HeardCounter>();
    counter.Listen("OnBonusTap");
    auto* bonus = Part<Bonus>(game, HudPath("BonusMeter"));
    ASSERT_NE(bonus->currentUser, nullptr);
    bonus->currentUser->currentBonus = 1;
    // Changing the count alone does not bring the button out; the meter shows it when it redraws.
    bonus->UpdateDisplay();
    game.Frames(1);
    EXPECT_TRUE(game.Driver().TapReaches(*game.Find(HudPath("BonusMeter/BonusButton"))));
    ASSERT_TRUE(game.Tap(HudPath("BonusMeter/BonusButton")));
    EXPECT_EQ(counter.heard, 1);
  }
}

// Pictures of every part, for a person to look at; each shows the state it
// was set to.
TEST(GameHud, PicturesOfEveryPartAsTheGameShowsThem) {
  // File names are made of the scene and the state, such as SingleTapGame-score1.png, so a later
  // run writes over the pictures of an earlier one.
  const auto folder = std::filesystem::temp_directory_path() / "wordworks-hud";
  std::filesystem::create_directories(folder);
  for (const GameScene& s : AllScenes()) {
    SCOPED_TRACE(s.name);
    GameHarness game;
    // At stage 2, once the game has set its parts up, so each part shows.
    ASSERT_TRUE(Open(game, s, 2));
    ASSERT_TRUE(WaitForPlay(game));
    auto shot = [&](const std::string& what) {
      const auto file = folder / (s.name + "-" + what + ".png");
      EXPECT_TRUE(game.Screenshot(file.string())) << file;
    };

    if (s.review) {
      auto* bar = Part<RoundTimer>(game, HudPath("RoundTimerBar"));
      bar->InitialiseTimerGUI(8);
      // Levels run from 0 to 100 and fillAmount from 0 to 1, so 50 must come out as 0.5.
      bar->liquidLevel = 50;
      bar->UpdateDisplay();
      bar->AnimateScore(140);
      // The score is animated to its new value, so the text is read only after the animation has
      // had its time.
      game.Seconds(1);
      EXPECT_FLOAT_EQ(bar->liquid->fillAmount, 0.5f);
      EXPECT_EQ(bar->scoreText->text, "140");
      shot("playing");
    } else {
      auto* timer = Part<Timer>(game, HudPath("TimerBar"));
      timer->InitialiseTimerGUI(60);
      timer->liquidLevel = 50;
      timer->UpdateDisplay();
      EXPECT_FLOAT_EQ(timer->liquid->fillAmount, 0.5f);
      auto* bonus = Part<Bonus>(game, HudPath("BonusMeter"));
      // With two bonuses stored the second blob must be purple and the third blue, which checks
      // both sides of the border between filled and empty.
      bonus->currentUser->currentBonus = 2;
      bonus->liquidLevel = 60;
      bonus->UpdateDisplay();
      EXPECT_EQ(bonus->secondBonus->sprite, bonus->purpleBlob);
      EXPECT_EQ(bonus->thirdBonus->sprite, bonus->blueBlob);
      auto* score = Part<Score>(game, HudPath("ScoreMeter"));
      score->InitialiseScoreGUI(20);
      // Scores rising to the target of 20, at 15, 40, 75 and 100 percent of it, each with the
      // picture it must bring.
      const std::vector<std::pair<int, std::shared_ptr<const engine::Sprite>>> steps = {
          {3, score->level1}, {8, score->level2}, {15, score->level3}, {20, score->level4}};
      for (std::size_t i = 0; i < steps.size(); ++i) {
        score->UpdateScore(steps[i].first);
        // Gives the meter time to change its picture and finish its pop before the sprite is read
        // and the screen is saved.
        game.Seconds(1.2);
        EXPECT_EQ(score->baseRenderer->sprite, steps[i].second) << steps[i].first;
        shot("score" + std::to_string(i + 1));
      }
      game.Find(HudPath("DisablerOverlay"))->SetActive(true);
      auto* alert = game.Find(HudPath("LevelAlert"));
      alert->SetActive(true);
      game.Frames(1);
      shot("announcement");
      // Hidden again so that it does not stand in the tutorial picture taken below.
      alert->SetActive(false);
    }
    // For the review this turns the blocker on for the first time; in the other scenes it is on
    // already and the call changes nothing.
    game.Find(HudPath("DisablerOverlay"))->SetActive(true);
    game.Find(HudPath("TutorialRenderer"))->SetActive(true);
    game.Frames(1);
    shot("tutorial");
  }
}

}  // namespace
