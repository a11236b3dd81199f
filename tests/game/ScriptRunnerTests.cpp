// Play scripts on a small screen built in code: each way a script can end
// has its own status, and the message names the line and what went wrong;
// a script is checked whole before its first command runs. `answer-gate`
// answers the grown-ups' gate by its keys, right or wrong, and says why not.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "core/GrownUpGate.h"
#include "engine/app/Application.h"
#include "engine/object/RectTransform.h"
#include "engine/object/Scene.h"
#include "engine/object/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "play/Script.h"
#include "play/ScriptRunner.h"
#include "tests/fixtures/harness/GameHarness.h"

// Statuses print as their numbers, the program's exit codes.
inline void PrintTo(ScriptResult r, std::ostream* os) { *os << static_cast<int>(r); }

namespace {

using game::test::GameHarness;

// One row of the table below. `name` also becomes the suffix of the test's name, so it must be
// unique and made of letters, digits and underscores only.
struct ScriptCase {
  const char* name;
  const char* script;
  ScriptResult result;
  const char* message;  // a part of the failure; empty for a good run
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ScriptCase. Without it a failing row would be printed as raw bytes.
void PrintTo(const ScriptCase& c, std::ostream* os) { *os << c.name; }

// A canvas with a button "Canvas/Big Button" that logs "clicked", and one
// "Canvas/Leave" that quits a tenth of a second later; Escape quits at once.
class ScriptBoard : public ::testing::Test {
 protected:
  // Builds the whole board before each test, since GoogleTest makes a new fixture object per test.
  // The lambdas below keep `this` and `app` by reference, which holds because `game` is a member
  // and the fixture is never copied.
  ScriptBoard() {
    engine::Scene& scene = game.CreateScene("Board");
    engine::SceneObject& canvas = scene.CreateObject("Canvas", nullptr, true);
    canvas.AddComponent<engine::Canvas>();
    // The space in the name is on purpose: the rows below tap this path both quoted and unquoted.
    engine::SceneObject& button = canvas.CreateChild("Big Button", true);
    // The size fixes the rectangle that the state test expects, so change both together.
    button.GetRectTransform()->sizeDelta = {300, 100};
    button.AddComponent<engine::Image>();
    engine::Application& app = game.App();
    auto& big = button.AddComponent<engine::Button>();
    big.SetOnClick(big, [&app] { app.GetLog().Info("clicked"); });
    engine::SceneObject& leave = canvas.CreateChild("Leave", true);
    // Moved 300 units away from the middle, so that a tap on one button doesn't land on the other.
    leave.GetTransform().SetLocalPosition({0, -300, 0});
    leave.AddComponent<engine::Image>();
    auto& leaveButton = leave.AddComponent<engine::Button>();
    // The click only notes a time; the frame hook below does the quitting. The delay lets a script
    // go on to its next line and be caught there in the middle of a wait.
    leaveButton.SetOnClick(leaveButton, [this, &app] { quitAt = app.GetClock().Time() + 0.1; });
    app.AddFrameHook(engine::FramePhase::Input, [this, &app] {
      if (app.GetInput().KeyReleasedThisFrame(engine::Key::Escape)) app.RequestQuit();
      // The first half of the test matters: with `quitAt` at its resting value of -1, any clock
      // time from 0 up would pass the second half and quit the game on the first frame.
      if (quitAt >= 0 && app.GetClock().Time() >= quitAt) app.RequestQuit();
    });
    // Gives the new scene and the hook one frame before a test body starts.
    game.Frames(1);
  }

  // Parses, then runs, and leaves the reason in `failure` either way. A text that doesn't parse
  // returns before a runner exists, so no frame can pass.
  ScriptResult Run(const std::string& text) {
    std::string error;
    const auto commands = Script::Parse(text, error);
    if (!commands) {
      failure = error;
      return ScriptResult::Unreadable;
    }
    ScriptRunner runner(game.Driver());
    const ScriptResult result = runner.Run(*commands, "play.script");
    // Copied out because the runner is gone when this function returns.
    failure = runner.Failure();
    return result;
  }

  GameHarness game;
  std::string failure;
  // The clock time in seconds at which the game quits; negative while no quit is planned.
  double quitAt = -1;
};

// Joins the board with the parameter that TEST_P needs. As a struct it inherits both publicly,
// which GoogleTest requires of the parameter interface.
struct ScriptRunnerTest : ScriptBoard, ::testing::WithParamInterface<ScriptCase> {};

TEST_P(ScriptRunnerTest, EndsWithItsStatusAndNamesTheLine) {
  const ScriptCase& c = GetParam();
  // Taken after the constructor's own frame, so any difference later comes from the script.
  const auto frameBefore = game.App().GetClock().FrameCount();
  EXPECT_EQ(Run(c.script), c.result) << failure;
  if (*c.message) {
    // A substring is enough, so a row can give just the telling part of a long message.
    EXPECT_NE(failure.find(c.message), std::string::npos) << failure;
  } else {
    // A good run must leave no message at all, not merely one that goes unread.
    EXPECT_EQ(failure, "");
  }
  // A script refused as a whole runs none of its commands.
  if (c.result == ScriptResult::Unreadable) {
    EXPECT_EQ(game.App().GetClock().FrameCount(), frameBefore);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, ScriptRunnerTest,
    ::testing::Values(
        ScriptCase{"CommentsBlankLinesAndAQuotedPath",
                   "# a comment\n\n  tap \"Canvas/Big Button\"  # trailing comment\n"
                   "expect-log clicked\nexpect-scene Board\nwait-log clicked 1\nquit\n",
                   ScriptResult::Done, ""},
        ScriptCase{"AnUnquotedPathWithASpace", "tap Canvas/Big Button\nexpect-log clicked\n",
                   ScriptResult::Done, ""},
        ScriptCase{"UnknownCommandIsRefusedBeforeAnythingRuns", "wait 1\ntapp Canvas\n",
                   ScriptResult::Unreadable, "line 2: unknown command \"tapp\""},
        ScriptCase{"ANumberThatIsNot", "wait soon\n", ScriptResult::Unreadable,
                   "line 1: wait must be a number of seconds, not \"soon\""},
        ScriptCase{"AWaitTooLongToBeMeant", "wait 1e9\n", ScriptResult::Unreadable,
                   "line 1: wait of 1e9 s is more than the 3600 s"},
        ScriptCase{"AnOpenQuote", "tap \"Canvas/Big\n", ScriptResult::Unreadable,
                   "line 1: a quote is not closed"},
        ScriptCase{"AMissingArgument", "\ndrag Canvas\n", ScriptResult::Unreadable,
                   "line 2: drag needs two paths"},
        ScriptCase{"AnUnknownKey", "key delete\n", ScriptResult::Unreadable,
                   "line 1: key needs escape, space, enter or f11"},
        ScriptCase{"AnAnswerThatIsNeitherRightNorWrong", "answer-gate 7 2 9\n",
                   ScriptResult::Unreadable,
                   "line 1: answer-gate takes nothing, or \"wrong\" for a wrong answer, not "
                   "\"7 2 9\""},
        ScriptCase{"AnswerAGateThatIsNotAsked", "answer-gate\n", ScriptResult::ActionFailed,
                   "play.script:1: answer-gate: no grown-ups' gate is open in the scene "
                   "\"Board\""},
        ScriptCase{"AWaitThatTimesOut", "wait 0.1\nwait-scene Map 0.5\n",
                   ScriptResult::WaitTimedOut,
                   "play.script:2: wait-scene Map 0.5: waited 0.5 s for the scene \"Map\" in vain "
                   "(the active scene is \"Board\")"},
        ScriptCase{"AWaitForAnObjectThatNeverComes", "wait-object Canvas/Popup 0.2\n",
                   ScriptResult::WaitTimedOut, "there is no such object"},
        ScriptCase{"AnExpectedLogLineThatIsNotThere", "expect-log \"User loaded\"\n",
                   ScriptResult::ExpectFailed,
                   "play.script:1: expect-log \"User loaded\": no log line so far contains"},
        ScriptCase{"AnotherScene", "expect-scene Intro\n", ScriptResult::ExpectFailed,
                   "expected the scene \"Intro\", the active one is \"Board\""},
        ScriptCase{"ATapOnNothing", "tap Canvas/Nothing\n", ScriptResult::ActionFailed,
                   "play.script:1: tap Canvas/Nothing: there is no object"},
        ScriptCase{"AScreenshotThatCannotBeWritten", "screenshot /nonexistent/folder/shot.png\n",
                   ScriptResult::ActionFailed, "cannot write the screenshot"},
        ScriptCase{"MoreLinesAfterTheGameQuit", "key escape\nwait 1\n", ScriptResult::GameQuit,
                   "play.script:2: wait 1: the game had quit before this line"},
        ScriptCase{"AWaitCutShortByTheGameQuitting", "tap Canvas/Leave\nwait-log never 5\n",
                   ScriptResult::GameQuit,
                   "play.script:2: wait-log never 5: the game quit while waiting for a log line"},
        ScriptCase{"QuittingOnTheLastLineIsFine", "key escape\n", ScriptResult::Done, ""}),
    [](const ::testing::TestParamInfo<ScriptCase>& info) { return std::string(info.param.name); });

using ScriptFiles = ScriptBoard;

TEST_F(ScriptFiles, StateAndScreenshotAreWrittenWhereTheScriptSays) {
  engine::SceneObject& title = game.Find("Canvas")->CreateChild("Title", true);
  // Placed 300 units from the middle, clear of the button, whose half height is 50; otherwise the
  // title might take the tap that `tapReaches` reports on.
  title.GetTransform().SetLocalPosition({0, 300, 0});
  title.AddComponent<engine::Text>().text = "Who is playing?";
  const std::filesystem::path dir = game.DataFolder();
  // Both paths are quoted, since the data folder's path may hold a space.
  const std::string script = "tap \"Canvas/Big Button\"\nstate \"" + (dir / "state.json").string() +
                             "\"\nscreenshot \"" + (dir / "shot.png").string() + "\"\n";
  ASSERT_EQ(Run(script), ScriptResult::Done) << failure;
  // The parse throws on a missing or broken file, which fails the test here.
  const nlohmann::json state = nlohmann::json::parse(std::ifstream(dir / "state.json"));
  EXPECT_EQ(state["scene"], "Board");
  nlohmann::json button;
  // The objects are a list, not keyed by path, so the button has to be searched for. If it isn't
  // found, `button` stays null and the assertion below stops the test before its fields are read.
  for (const auto& o : state["objects"])
    if (o["path"] == "Canvas/Big Button") button = o;
  ASSERT_TRUE(button.is_object()) << state["objects"].dump();
  EXPECT_EQ(button["name"], "Big Button");
  EXPECT_EQ(button["tapReaches"], true);
  EXPECT_FALSE(button.contains("text")) << "a button without a label says nothing";
  bool titleSeen = false;
  for (const auto& o : state["objects"])
    if (o["path"] == "Canvas/Title") {
      EXPECT_EQ(o["text"], "Who is playing?");
      titleSeen = true;
    }
  // Without this the loop above would pass unnoticed when the title isn't in the list.
  EXPECT_TRUE(titleSeen) << state["objects"].dump();
  // The button sits in the middle of a 1920 by 1080 screen: x is (1920 - 300) / 2 = 810 and y is
  // (1080 - 100) / 2 = 490.
  EXPECT_EQ(button["rect"],
            (nlohmann::json{{"x", 810.0}, {"y", 490.0}, {"width", 300.0}, {"height", 100.0}}));
  // No boot ran: no managers and no player to report, and none made by asking.
  EXPECT_TRUE(state["interaction"].is_null());
  // `state` is const, and a const lookup in this JSON library requires the key to exist. These
  // entries must therefore be written as null, not left out.
  EXPECT_TRUE(state["player"].is_null());
  EXPECT_TRUE(state["profile"].is_null());
  std::ifstream png(dir / "shot.png", std::ios::binary);
  // Zeroed, so that a missing or short file gives a plain mismatch below instead of a read of
  // unset bytes.
  char magic[4] = {};
  png.read(magic, 4);
  // The first four bytes of the PNG signature. The length is passed because the array has no
  // closing zero.
  EXPECT_EQ(std::string(magic, 4), "\x89PNG");
}

TEST_F(ScriptFiles, AScriptThatCannotBeReadIsSaidSo) {
  const std::filesystem::path dir = game.DataFolder();
  // The second path is the folder itself. It exists, and on some platforms a stream opens a folder
  // without complaint and fails only when read, so checking the open alone isn't enough.
  for (const std::filesystem::path& path : {dir / "missing.script", dir}) {
    ScriptRunner runner(game.Driver());
    EXPECT_EQ(runner.RunFile(path.string()), ScriptResult::Unreadable) << path;
    EXPECT_NE(runner.Failure().find("cannot read the script"), std::string::npos)
        << runner.Failure();
  }
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before RunFile reads it.
  std::ofstream(dir / "bad.script") << "wait 1\nwait-scene\n";
  ScriptRunner runner(game.Driver());
  EXPECT_EQ(runner.RunFile((dir / "bad.script").string()), ScriptResult::Unreadable);
  // RunFile puts the file in front of the parser's message, which Run above doesn't do.
  EXPECT_NE(runner.Failure().find("bad.script: line 2: wait-scene needs a scene name"),
            std::string::npos)
      << runner.Failure();
}

// The gate asked over the board, as the settings popup or the back key asks
// it; what waited behind it counts how often it ran.
struct GateCase {
  const char* name;
  const char* script;
  // A plain function pointer, called for every row without a null check; rows with nothing to
  // prepare pass `Nothing`.
  void (*before)(GrownUpGate& gate, GameHarness& game);  // after the gate is asked
  ScriptResult result;
  const char* message;  // a part of the failure; empty for a good run
  int opened;           // how often what waited behind the gate ran
  // True also for a gate that is shut after too many wrong answers: it is still on the screen,
  // though it takes no answer.
  bool openAfter;       // the gate still up when the script ended
};

void PrintTo(const GateCase& c, std::ostream* os) { *os << c.name; }

class ScriptGateTest : public ScriptBoard, public ::testing::WithParamInterface<GateCase> {
 protected:
  // Puts the question up, gives it a frame, and returns the gate of the same world, so the test
  // can ask it about its state after the script.
  GrownUpGate& Ask() {
    GrownUpGate::Ask(game.App().GetWorld(), "test", [this] { ++opened; });
    game.Frames(1);
    return GrownUpGate::Ensure(game.App().GetWorld());
  }
  // Raised only by the callback given to the gate, so 1 means the answer let it through exactly
  // once.
  int opened = 0;
};

void Nothing(GrownUpGate&, GameHarness&) {}

// Three wrong answers through the keys, then asked again at once: the gate is shut.
void ShutIt(GrownUpGate& gate, GameHarness& game) {
  // Follows the constant, while the rows below spell out "of 3" and "after 3 wrong answers"; a
  // change to the number of tries needs those texts changed too.
  for (int i = 0; i < GrownUpGate::kTries; ++i) {
    std::string error;
    ASSERT_TRUE(game.Driver().AnswerGate(false, error)) << error;
  }
  // The last wrong answer closes the gate. It comes back up only with the next Ask, this time
  // without keys.
  ASSERT_FALSE(gate.IsOpen());
  // The empty callback keeps `opened` at 0 whatever becomes of this second question.
  GrownUpGate::Ask(game.App().GetWorld(), "again", [] {});
  game.Frames(1);
}

// A notice above the gate, as the no-sound notice stands above everything.
void CoverIt(GrownUpGate&, GameHarness& game) {
  engine::SceneObject& notice =
      game.App().GetWorld().ActiveScene()->CreateObject("Notice", nullptr, true);
  // One above the gate's own order, so the notice is what a tap meets first.
  notice.AddComponent<engine::Canvas>().sortingOrder = GrownUpGate::kSortingOrder + 1;
  engine::SceneObject& cover = notice.CreateChild("Cover", true);
  // As large as the screen, so no key of the gate is left uncovered.
  cover.GetRectTransform()->sizeDelta = {1920, 1080};
  cover.AddComponent<engine::Image>();
  game.Frames(1);
}

// What the screen says is not what the gate asks: the answer read from it misses.
void ShowAnotherQuestion(GrownUpGate& gate, GameHarness& game) {
  // The replacement must differ from the real question, whatever that is. A question starting with
  // "zero," is replaced by ones; any other can't equal "zero, zero, zero".
  const std::string other =
      gate.QuestionWords().starts_with("zero,") ? "one, one, one" : "zero, zero, zero";
  // Only the shown text changes; the gate still holds its own question and judges the answer by
  // that.
  game.Find("GrownUpGate/Cover/Panel/Question")->GetComponent<engine::Text>()->text = other;
}

TEST_P(ScriptGateTest, AnswersTheOpenGateByItsKeys) {
  const GateCase& c = GetParam();
  GrownUpGate& gate = Ask();
  // An ASSERT inside a helper leaves only that helper. This wrapper stops the test as well, so no
  // script runs on a gate that wasn't prepared properly.
  ASSERT_NO_FATAL_FAILURE(c.before(gate, game));
  EXPECT_EQ(Run(c.script), c.result) << failure;
  if (*c.message) {
    EXPECT_NE(failure.find(c.message), std::string::npos) << failure;
  } else {
    EXPECT_EQ(failure, "");
  }
  EXPECT_EQ(opened, c.opened);
  // The gate object is still asked after it has closed, so closing must not destroy it.
  EXPECT_EQ(gate.IsOpen(), c.openAfter);
}

INSTANTIATE_TEST_SUITE_P(
    AnswerGate, ScriptGateTest,
    ::testing::Values(
        GateCase{"TheRightAnswerOpensIt",
                 "answer-gate\nexpect-log \"Grown-up gate: opened (test)\"\n", Nothing,
                 ScriptResult::Done, "", 1, false},
        GateCase{"AWrongAnswerGetsANewQuestionThenTheRightOneOpens",
                 "answer-gate wrong\nexpect-log \"wrong answer 1 of 3\"\n"
                 "expect-object GrownUpGate/Cover/Panel/Keypad\nanswer-gate\n",
                 Nothing, ScriptResult::Done, "", 1, false},
        GateCase{"ThreeWrongAnswersCloseItAndTheNextAnswerFindsNoGate",
                 "answer-gate wrong\nanswer-gate wrong\nanswer-gate wrong\n"
                 "expect-log \"wrong answer 3 of 3\"\nanswer-gate\n",
                 Nothing, ScriptResult::ActionFailed,
                 "play.script:5: answer-gate: no grown-ups' gate is open", 0, false},
        GateCase{"AShutGateIsSaidSo", "answer-gate\n", ShutIt, ScriptResult::ActionFailed,
                 "the grown-ups' gate is shut after 3 wrong answers: it shows \"Please wait a "
                 "moment\" and no keys",
                 0, true},
        GateCase{"ACoveredKeyIsNotTappedBlindly", "answer-gate\n", CoverIt,
                 ScriptResult::ActionFailed,
                 "cannot be tapped: a tap there reaches \"Notice/Cover\"", 0, true},
        GateCase{"AnAnswerThatDoesNotOpenItFails", "answer-gate\n", ShowAnotherQuestion,
                 ScriptResult::ActionFailed, "did not open the grown-ups' gate", 0, true}),
    [](const ::testing::TestParamInfo<GateCase>& info) { return std::string(info.param.name); });

}  // namespace
