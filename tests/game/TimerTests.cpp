// The countdown bar and the review's round timer on a small scene: draining,
// the low-time pulse, refills that give seconds back and keep a paused bar
// paused, the run-out said once, the round points by time left and the score
// label's count-up in fifths.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/AudioManager.h"
#include "core/Sound.h"
#include "engine/app/Application.h"
#include "engine/audio/AudioClip.h"
#include "engine/object/Scene.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/RoundTimer.h"
#include "game/Timer.h"
#include "runtime/GameRuntime.h"
#include "tests/fixtures/harness/GameHarness.h"

namespace {

game::test::HarnessOptions Headless() {
  game::test::HarnessOptions options;
  options.screen = false;
  return options;
}

struct TimerTest : ::testing::Test {
  TimerTest() {
    fill.EnsureRectTransform();
    liquid = &fill.AddComponent<engine::Image>();
    liquid->type = engine::ImageType::Filled;
    label.EnsureRectTransform();
    text = &label.AddComponent<engine::Text>();
    timer = &bar.AddComponent<Timer>();
    timer->liquid = liquid;
    timer->timerUpNotificationName = "OnTimerUp";
    round = &roundBar.AddComponent<RoundTimer>();
    round->liquid = &roundFill.AddComponent<engine::Image>();
    round->scoreText = text;
    round->timerUpNotificationName = "OnRoundTimerUp";
    game.Frames(2);  // the bars' own start
    game.App().GetNotifications().AddObserver(*timer, "OnTimerUp",
                                              [this](const auto&) { ++runOuts; });
  }

  float Scale() const { return bar.GetTransform().LocalScale().x; }
  // Runs frames until the refill is over, watching the pulse stop on the way.
  void RunRefill() {
    for (int frame = 0; timer->tweening && frame < 600; ++frame) {
      const float before = timer->liquidLevel;
      const bool pulsed = timer->isPulsing;
      game.Frames(1);
      if (pulsed && !timer->isPulsing) {
        levelBeforePulseStopped = before;
        levelWhenPulseStopped = timer->liquidLevel;
      }
    }
    ASSERT_FALSE(timer->tweening);
  }

  game::test::GameHarness game{Headless()};
  engine::Scene& scene = game.CreateScene("Game");
  engine::SceneObject& bar = scene.CreateObject("Bar");
  engine::SceneObject& fill = scene.CreateObject("Liquid");
  engine::SceneObject& roundBar = scene.CreateObject("RoundBar");
  engine::SceneObject& roundFill = scene.CreateObject("RoundLiquid");
  engine::SceneObject& label = scene.CreateObject("Score");
  engine::Image* liquid = nullptr;
  engine::Text* text = nullptr;
  Timer* timer = nullptr;
  RoundTimer* round = nullptr;
  int runOuts = 0;
  float levelBeforePulseStopped = -1;
  float levelWhenPulseStopped = -1;
};

TEST_F(TimerTest, OwnStartGivesAFullIdleThirtySecondBar) {
  EXPECT_FLOAT_EQ(timer->totalTime, 30);
  EXPECT_FALSE(timer->timerStarted);
  EXPECT_FLOAT_EQ(liquid->FillAmount(), 1);
  EXPECT_EQ(round->kPercentageLowThreshold, 25);
  EXPECT_EQ(timer->kPercentageLowThreshold, 30);
  game.Seconds(1);
  EXPECT_FLOAT_EQ(timer->elapsedTime, 0);  // not started: no draining
}

TEST_F(TimerTest, ADurationArmedBeforeTheBarStartsIsTheOneThatCounts) {
  engine::SceneObject& late = scene.CreateObject("LateBar");
  Timer& armed = late.AddComponent<Timer>();
  armed.InitialiseTimerGUI(90);
  armed.StartTimer();
  game.Frames(2);
  EXPECT_FLOAT_EQ(armed.totalTime, 90);
  EXPECT_TRUE(armed.timerStarted);
}

TEST_F(TimerTest, DrainingKeepsTheFillAtTheTimeLeft) {
  timer->InitialiseTimerGUI(60);
  timer->StartTimer();
  game.Seconds(15);
  EXPECT_NEAR(timer->elapsedTime, 15, 0.02);
  EXPECT_NEAR(timer->liquidLevel, 75, 0.05);
  EXPECT_FLOAT_EQ(liquid->FillAmount(), timer->liquidLevel / 100);
  EXPECT_FALSE(timer->isPulsing);
}

TEST_F(TimerTest, RefillOfThirtySecondsOnASixtySecondBarAtAQuarterEndsAtThreeQuarters) {
  timer->InitialiseTimerGUI(60);
  timer->StartTimer();
  game.Seconds(45);
  ASSERT_NEAR(timer->liquidLevel, 25, 0.05);
  ASSERT_TRUE(timer->isPulsing);
  timer->AddLiquid(30);
  const float used = timer->elapsedTime;
  RunRefill();
  // Draining resumes on the frame the refill ends, so allow one frame.
  EXPECT_NEAR(timer->elapsedTime, used - 30, 1.0 / 50);
  EXPECT_NEAR(liquid->FillAmount(), 0.75, 0.001);
  EXPECT_TRUE(timer->timerStarted);
  // The pulse stopped as soon as the level rose above 30 %, not at the end.
  EXPECT_LE(levelBeforePulseStopped, 30);
  EXPECT_GT(levelWhenPulseStopped, 30);
  EXPECT_LT(levelWhenPulseStopped, 75);
  game.Seconds(1);  // the pop is over and no pulse moves the bar
  EXPECT_FALSE(timer->isPulsing);
  EXPECT_FLOAT_EQ(Scale(), 1);
}

TEST_F(TimerTest, ARefillLargerThanTheTimeUsedFillsTheBar) {
  timer->InitialiseTimerGUI(60);
  timer->StartTimer();
  game.Seconds(10);
  timer->PauseTimer();
  timer->AddLiquid(30);
  RunRefill();
  EXPECT_FLOAT_EQ(timer->elapsedTime, 0);
  EXPECT_FLOAT_EQ(liquid->FillAmount(), 1);
}

// Two spent bonuses in quick succession: the second refill starts while the
// first is half way and must add its seconds to the first's, not to the
// half-way level, and the bar ends where both together put it.
TEST_F(TimerTest, TwoRefillsWithinOneRefillTimeAddUp) {
  timer->InitialiseTimerGUI(100);
  timer->StartTimer();
  game.Seconds(80);
  ASSERT_NEAR(timer->elapsedTime, 80, 0.05);
  timer->AddLiquid(20);
  game.Seconds(Timer::kRefillTime / 2);
  ASSERT_TRUE(timer->tweening);
  const float midway = timer->elapsedTime;
  ASSERT_GT(midway, 60.5f);
  ASSERT_LT(midway, 79.5f);
  timer->AddLiquid(20);
  // The level moves on from where it is: no jump back to the first's start.
  game.Frames(1);
  EXPECT_LE(timer->elapsedTime, midway + 0.05f);
  RunRefill();
  EXPECT_NEAR(timer->elapsedTime, 40, 1.0 / 50);
  EXPECT_NEAR(liquid->FillAmount(), 0.60, 0.001);
  EXPECT_TRUE(timer->timerStarted);
  // The bar drains again, steadily, once the one refill is over.
  game.Seconds(10);
  EXPECT_NEAR(timer->elapsedTime, 50, 0.05);
}

TEST_F(TimerTest, AtExactlyTheThresholdThePulseNeitherStartsNorStops) {
  struct Case {
    float before;  // the level that set the pulse's state
    bool pulsing;
  };
  for (const Case c : {Case{50, false}, Case{20, true}}) {
    SCOPED_TRACE(c.before);
    timer->liquidLevel = c.before;
    timer->DeductTime();
    ASSERT_EQ(timer->isPulsing, c.pulsing);
    timer->liquidLevel = 30;
    timer->DeductTime();
    EXPECT_EQ(timer->isPulsing, c.pulsing);
    timer->liquidLevel = 50;
    timer->DeductTime();
  }
}

TEST_F(TimerTest, ThePulseIsAPingPongOnTheBarAndColoursTheFillWhenAsked) {
  timer->changeColorOnLow = true;
  timer->liquidLevel = 10;
  timer->DeductTime();
  EXPECT_EQ(liquid->color.g, 0);
  game.Seconds(Timer::kPulseHalfPeriod);
  EXPECT_NEAR(Scale(), timer->scaleValue, 0.02);
  game.Seconds(Timer::kPulseHalfPeriod);
  EXPECT_NEAR(Scale(), 1, 0.02);
  timer->liquidLevel = 60;
  timer->DeductTime();
  EXPECT_EQ(liquid->color.g, 1);
  game.Seconds(0.1);
  EXPECT_FLOAT_EQ(Scale(), 1);
}

TEST_F(TimerTest, APausedBarDoesNotDrainAndARefillKeepsItPausedAtItsNewLevel) {
  timer->InitialiseTimerGUI(60);
  timer->StartTimer();
  game.Seconds(20);
  timer->PauseTimer();
  const float used = timer->elapsedTime;
  game.Seconds(5);
  EXPECT_FLOAT_EQ(timer->elapsedTime, used);
  timer->AddLiquid(5);
  RunRefill();
  EXPECT_FLOAT_EQ(timer->elapsedTime, used - 5);
  EXPECT_FALSE(timer->timerStarted);
  game.Seconds(3);
  EXPECT_FLOAT_EQ(timer->elapsedTime, used - 5);
  EXPECT_FLOAT_EQ(liquid->FillAmount(), (60 - (used - 5)) / 60);
}

TEST_F(TimerTest, HalfTimeLeftCountsExactlyHalf) {
  struct Case {
    float level;
    bool half;
  };
  for (const Case c : {Case{100, true}, Case{50, true}, Case{49.9f, false}, Case{0, false}}) {
    timer->liquidLevel = c.level;
    timer->UpdateDisplay();
    EXPECT_EQ(timer->HasHalfTimeLeft(), c.half) << c.level;
  }
}

TEST_F(TimerTest, RunningDryIsToldOnceAndStopsTheBar) {
  timer->InitialiseTimerGUI(2);
  timer->StartTimer();
  game.Seconds(3);
  EXPECT_EQ(runOuts, 1);
  EXPECT_FALSE(timer->timerStarted);
  EXPECT_FLOAT_EQ(liquid->FillAmount(), 0);
  // A dry bar refilled by nothing passes through empty again: still once.
  timer->AddLiquid(0);
  RunRefill();
  EXPECT_EQ(runOuts, 1);
  // Started again, it runs out again and says so again.
  timer->InitialiseTimerGUI(1);
  timer->StartTimer();
  game.Seconds(2);
  EXPECT_EQ(runOuts, 2);
}

TEST_F(TimerTest, ARefillWithoutASoundOrAudioManagerLogsAndStillRefills) {
  timer->InitialiseTimerGUI(10);
  timer->StartTimer();
  game.Seconds(5);
  timer->AddLiquid(2);
  RunRefill();
  EXPECT_TRUE(game.LogContains("no refill sound"));
  EXPECT_NEAR(timer->elapsedTime, 3, 0.05);
}

TEST_F(TimerTest, ARefillPlaysItsSoundOnceThroughTheAudioManager) {
  engine::SceneObject& cameraObject = scene.CreateObject("Main Camera");
  cameraObject.AddComponent<engine::Camera>();
  AudioManager& audio = cameraObject.AddComponent<AudioManager>();
  GameRuntime::Answers().overrides.soundEnabledForPlayer = [] { return true; };
  const int rate = game.App().GetMixer().Rate();
  timer->refillSnd = engine::AudioClip::Create("refill", 1, rate, std::vector<float>(rate, 0.25f));
  timer->AddLiquid(5);
  ASSERT_EQ(audio.sounds.size(), 1u);
  EXPECT_EQ(audio.sounds.front()->clip, timer->refillSnd);
  EXPECT_FALSE(audio.sounds.front()->loop);
  EXPECT_TRUE(audio.sounds.front()->playing());
  RunRefill();
  EXPECT_FALSE(game.LogContains("refill sound"));
}

TEST_F(TimerTest, RoundPointsFollowTheTimeLeft) {
  struct Case {
    float level;
    int points;
  };
  for (const Case c : {Case{100, 140}, Case{76, 140}, Case{75.9f, 70}, Case{75, 70}, Case{50, 70},
                       Case{49, 40}, Case{25, 40}, Case{24, 20}, Case{0, 20}}) {
    round->liquidLevel = c.level;
    round->UpdateDisplay();
    EXPECT_EQ(round->PercentageBasedScore(), c.points) << c.level;
  }
}

TEST_F(TimerTest, TheCountUpStepsInFifthsThenShowsTheExactTotal) {
  struct Case {
    int points;
    std::vector<int> shown;  // at 0.1, 0.3, 0.5, 0.7 and 0.9 of the way, then at the end
  };
  for (const Case& c : {Case{140, {28, 56, 84, 112, 112, 140}}, Case{4, {0, 0, 0, 0, 0, 4}},
                        Case{7, {1, 2, 3, 4, 4, 7}}}) {
    SCOPED_TRACE(c.points);
    game.Seconds(1);
    round->currentScore = 1000;
    round->AnimateScore(c.points);
    std::vector<int> shown;
    for (const float v : {0.1f, 0.3f, 0.5f, 0.7f, 0.9f}) {
      round->AnimScoreUpdate(v);
      ASSERT_EQ(text->text, std::to_string(round->currentScore));
      shown.push_back(round->currentScore - 1000);
    }
    round->AnimScoreComplete();
    shown.push_back(round->currentScore - 1000);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(text->text, std::to_string(1000 + c.points));
  }
}

TEST_F(TimerTest, TheLabelCountsAGainUpFrameByFrame) {
  ASSERT_EQ(text->text, "0");  // the bar's own start shows the empty score
  round->AnimateScore(140);
  std::vector<std::string> shown{text->text};
  for (int frame = 0; frame < 120; ++frame) {
    game.Frames(1);
    if (shown.empty() || shown.back() != text->text) shown.push_back(text->text);
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"0", "28", "56", "84", "112", "140"}));
}

TEST_F(TimerTest, AGainWhileTheLastStillCountsLosesNoPoints) {
  round->AnimateScore(140);
  game.Frames(3);
  round->AnimateScore(70);
  game.Seconds(1);
  EXPECT_EQ(round->currentScore, 210);
  EXPECT_EQ(text->text, "210");
}

TEST_F(TimerTest, BothBarsAreSceneComponentsWithTheirFields) {
  const engine::ComponentType& type = round->Type();
  for (const char* field : {"liquid", "timerUpNotificationName", "scaleValue", "pulseTime",
                            "lowLevelColor", "changeColorOnLow", "refillSnd", "scoreText"})
    EXPECT_NE(type.FindField(field), nullptr) << field;
  EXPECT_NE(timer->Type().FindOperation("StartTimer"), nullptr);
}

}  // namespace
