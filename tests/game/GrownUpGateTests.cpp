// The grown-ups' gate: the right answer opens it and runs what waited behind it
// once; wrong answers get a new question, three of them close it and keep it
// shut a while; the back key closes it; and a child tapping at random all over
// the screen for a minute never gets through.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "core/GrownUpGate.h"
#include "engine/app/HeadlessPlatform.h"
#include "engine/base/Random.h"
#include "engine/object/RectTransform.h"
#include "engine/object/SceneObject.h"
#include "engine/ui/Text.h"
#include "tests/fixtures/harness/GameHarness.h"

namespace {

using game::test::GameHarness;

constexpr const char* kPanel = "GrownUpGate/Cover/Panel/";

struct GrownUpGateTest : ::testing::Test {
  GrownUpGateTest() { game.CreateScene("Test"); }

  GrownUpGate& Gate() { return GrownUpGate::Ensure(game.App().GetWorld()); }
  void Ask() {
    GrownUpGate::Ask(game.App().GetWorld(), "test", [this] { ++opened; });
    game.Frames(1);
  }
  // A wrong answer: the first digit that is not the question's first.
  ::testing::AssertionResult AnswerWrong() {
    const std::string words = Gate().QuestionWords();
    const std::string first = words.substr(0, words.find(','));
    const std::string key = first == "zero" ? "Key1" : "Key0";
    for (int i = 0; i < 3; ++i)
      if (auto tap = game.Tap(std::string(kPanel) + "Keypad/" + key); !tap) return tap;
    return ::testing::AssertionSuccess();
  }

  GameHarness game;
  int opened = 0;
};

TEST_F(GrownUpGateTest, TheRightAnswerOpensItOnce) {
  Ask();
  EXPECT_TRUE(Gate().IsOpen());
  EXPECT_EQ(opened, 0);
  ASSERT_TRUE(game.AnswerGate());
  EXPECT_EQ(opened, 1);
  EXPECT_FALSE(Gate().IsOpen());
  EXPECT_TRUE(game.LogContains("Grown-up gate: opened (test)"));
  // The keys of a closed gate do nothing.
  Gate().PressDigit(1);
  EXPECT_EQ(opened, 1);
}

TEST_F(GrownUpGateTest, EveryKeyIsABigTargetAndTheQuestionIsThreeNumberWords) {
  Ask();
  for (int digit = 0; digit <= 9; ++digit) {
    const engine::SceneObject* key =
        game.Find(kPanel + std::string("Keypad/Key") + std::to_string(digit));
    ASSERT_NE(key, nullptr);
    EXPECT_GE(key->GetRectTransform()->Size().x, 130);
    EXPECT_GE(key->GetRectTransform()->Size().y, 130);
    EXPECT_TRUE(game.Driver().TapReaches(*key));
  }
  const std::string words = Gate().QuestionWords();
  EXPECT_EQ(std::count(words.begin(), words.end(), ','), 2) << words;
  EXPECT_EQ(words.find_first_of("0123456789"), std::string::npos) << words;
}

TEST_F(GrownUpGateTest, EachAskingIsANewQuestion) {
  std::set<std::string> questions;
  for (int i = 0; i < 10; ++i) {
    Ask();
    questions.insert(Gate().QuestionWords());
    Gate().Close();
  }
  EXPECT_GE(questions.size(), 9u) << "of a thousand questions, ten in a row nearly never repeat";
}

TEST_F(GrownUpGateTest, ThreeWrongAnswersCloseItAndItStaysShutAWhile) {
  Ask();
  std::string before = Gate().QuestionWords();
  for (int wrong = 1; wrong <= 2; ++wrong) {
    ASSERT_TRUE(AnswerWrong());
    EXPECT_TRUE(Gate().IsOpen());
    EXPECT_EQ(Gate().WrongAnswers(), wrong);
    before = Gate().QuestionWords();
  }
  ASSERT_TRUE(AnswerWrong());
  EXPECT_FALSE(Gate().IsOpen());
  EXPECT_EQ(opened, 0);

  // Asked again at once: no keypad, only the wait.
  Ask();
  EXPECT_TRUE(Gate().IsOpen());
  EXPECT_FALSE(game.Find(std::string(kPanel) + "Keypad")->ActiveSelf());
  EXPECT_FALSE(game.AnswerGate());
  Gate().PressDigit(0);
  EXPECT_EQ(opened, 0);
  // Once the wait is over the open gate asks again, and the right answer opens it.
  game.Seconds(GrownUpGate::kShutSeconds);
  EXPECT_TRUE(game.Find(std::string(kPanel) + "Keypad")->ActiveSelf());
  ASSERT_TRUE(game.AnswerGate());
  EXPECT_EQ(opened, 1);
}

TEST_F(GrownUpGateTest, TheBackKeyAndItsBackButtonCloseIt) {
  Ask();
  game.TapKey(engine::Key::Escape);
  EXPECT_FALSE(Gate().IsOpen());
  Ask();
  ASSERT_TRUE(game.Tap(std::string(kPanel) + "Close"));
  EXPECT_FALSE(Gate().IsOpen());
  EXPECT_EQ(opened, 0);
}

// A child let loose on the map with the settings popup open: a minute of taps
// (anywhere, mostly on the gate while it is up; now and then the back key)
// reaches the gate's keypad often and never gets through it — no page opens
// and the game does not quit. WW_RANDOM_TAP_SEED tries another child.
TEST(GrownUpGateRandomTaps, AMinuteOfRandomTapsNeverGetsThrough) {
  GameHarness game;
  game.Boot();
  ASSERT_TRUE(game.WaitForObject("Canvas/EnterButton", 30));
  ASSERT_TRUE(game.Tap("Canvas/EnterButton"));
  ASSERT_TRUE(game.WaitForScene("LevelSelection"));
  ASSERT_TRUE(game.WaitUntil([&] { return !game.App().GetTransition().IsRunning(); }, "the map"));
  ASSERT_TRUE(game.Tap("Canvas/Hud/SettingsButton"));
  game.Seconds(0.6);
  ASSERT_TRUE(game.Tap("Canvas/SettingsPopup/LicenceButton"));
  ASSERT_TRUE(GrownUpGate::IsOpenIn(game.App().GetWorld()));

  const char* seed = std::getenv("WW_RANDOM_TAP_SEED");
  engine::Random random(seed ? std::strtoull(seed, nullptr, 10) : 7);
  const double end = game.App().GetClock().Time() + 60;
  int taps = 0;
  while (game.App().GetClock().Time() < end && !game.App().QuitRequested()) {
    if (random.Value() < 0.03) {
      game.TapKey(engine::Key::Escape);
    } else {
      // A child goes for the bright keys: with the gate up, most taps land on its panel.
      const bool onPanel = GrownUpGate::IsOpenIn(game.App().GetWorld()) && random.Value() < 0.8;
      const engine::Vector2 half = onPanel ? engine::Vector2{780, 450} : engine::Vector2{960, 540};
      const engine::Vector2 at{(random.Value() * 2 - 1) * half.x,
                               (random.Value() * 2 - 1) * half.y};
      game.PressAt(at);
      game.ReleaseAt(at);
      ++taps;
    }
    game.Seconds(0.1 + 0.2 * random.Value());
  }
  int wrong = 0;
  int asked = 0;
  for (const std::string& line : game.LogLines()) {
    wrong += line.starts_with("Grown-up gate: wrong answer");
    asked += line.starts_with("Grown-up gate: asked");
  }
  std::printf("random taps: %d taps, the gate asked %d times, %d wrong answers\n", taps, asked,
              wrong);
  EXPECT_GT(taps, 150);
  // This child (the default seed) gets to the keypad and answers wrong more than once.
  if (!seed) {
    EXPECT_GT(wrong, 3) << "the taps reached the keypad";
  }
  EXPECT_FALSE(game.LogContains("Grown-up gate: opened"));
  EXPECT_FALSE(game.App().QuitRequested());
  const auto* platform = dynamic_cast<engine::HeadlessPlatform*>(game.App().GetPlatform());
  ASSERT_NE(platform, nullptr);
  EXPECT_TRUE(platform->OpenedUrls().empty());
}

}  // namespace
