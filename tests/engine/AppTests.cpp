// The application's frame loop, the command line, and the log and random
// services every part of the game leans on.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "engine/app/Application.h"
#include "engine/audio/AudioDevice.h"
#include "engine/base/CaptureLogSink.h"
#include "engine/base/FileLogSink.h"
#include "engine/base/Random.h"
#include "engine/behaviour/Behaviour.h"
#include "engine/object/World.h"
#include "engine/time/Clock.h"
#include "engine/tween/TweenEngine.h"

namespace {

using engine::FramePhase;

// Records every call it gets into a shared journal.
class Recorder : public engine::Behaviour {
  ENGINE_COMPONENT(Recorder)

 public:
  // Borrowed, not owned. It has to be set before the first frame, because the callbacks write
  // through it without a null check, and the vector has to outlive the world, because OnDestroy
  // writes to it during teardown.
  std::vector<std::string>* journal = nullptr;
  bool quiet = false;  // only reports its destruction
  // Checked outside the quiet test in Update, so a quiet recorder can still destroy its owner.
  bool destroyInUpdate = false;

 protected:
  // Sets up one timed call, one routine and one tween, so that each of these engine services
  // leaves its own mark in the journal beside the plain callbacks.
  void Start() override {
    if (quiet) return;
    journal->push_back("start");
    // With both timing arguments at zero the call is due again in every frame; the phase order
    // test expects exactly one entry from it in its second frame.
    InvokeRepeating("timed", 0, 0, [this] { journal->push_back("timed call"); });
    StartRoutine(Waiting());
    engine::TweenOptions o;
    // Far longer than the two 0.02 s frames of the phase order test, so the tween is still
    // running, and still reporting, in the second one.
    o.time = 10;
    o.onUpdate = [this](float) { journal->push_back("tween"); };
    ValueTo(Owner(), 0, 1, o);
  }
  void FixedUpdate() override {
    if (!quiet) journal->push_back("fixed");
  }
  void Update() override {
    if (!quiet) journal->push_back("update");
    if (destroyInUpdate) Owner().Destroy();
  }
  // Ignores quiet on purpose: for a quiet recorder this is the single entry it writes.
  void OnDestroy() override { journal->push_back("destroyed"); }

 private:
  // Started in Start, it gives up the first frame at the co_await, writes its one entry in the
  // next frame and ends.
  engine::Routine Waiting() {
    co_await engine::WaitFrames{1};
    journal->push_back("routine");
  }
};

// Runs one frame to get the start-up work out of the way, then compares the journal of the second
// frame, entry by entry, with the expected order. Hooks mark the input, animator and render
// phases; the recorder's callbacks mark the rest.
TEST(Application, OneFrameRunsThePhasesInOrder) {
  std::vector<std::string> journal;  // outlives the application, whose teardown still writes
  engine::Application app;
  app.AddFrameHook(FramePhase::Input, [&] { journal.push_back("input"); });
  app.AddFrameHook(FramePhase::Animators, [&] { journal.push_back("animators"); });
  app.AddFrameHook(FramePhase::Render, [&] { journal.push_back("render"); });
  auto& scene = app.GetWorld().CreateScene("S");
  // The journal is assigned after AddComponent returns. This works because Start waits for the
  // first frame; if it ran inside AddComponent it would write through a null pointer.
  scene.CreateObject("R").AddComponent<Recorder>().journal = &journal;
  // Quiet, so it adds nothing but "destroyed" and the other entries all come from the first
  // recorder or the hooks.
  auto& doomed = scene.CreateObject("Doomed").AddComponent<Recorder>();
  doomed.journal = &journal;
  doomed.quiet = true;

  app.RunFrame(0.02);  // starts everything; exactly one fixed step
  // Drops the first frame's entries, among them "start", which comes just once.
  journal.clear();
  // Set only now, so that the destruction falls within the frame being measured.
  doomed.destroyInUpdate = true;
  app.RunFrame(0.02);

  // Destroy is called during the update, yet "destroyed" comes after the animators and before
  // render: destruction is put off to late in the frame, and a destroyed object is gone before
  // drawing. "routine" appears here because its one-frame wait began in the frame before.
  const std::vector<std::string> expected = {"input",      "fixed",     "update",
                                             "timed call", "routine",   "tween",
                                             "animators",  "destroyed", "render"};
  EXPECT_EQ(journal, expected);
}

TEST(Application, FirstFrameStartsBeforeTheFirstFixedStep) {
  std::vector<std::string> journal;
  engine::Application app;
  auto& rec = app.GetWorld().CreateScene("S").CreateObject("R").AddComponent<Recorder>();
  rec.journal = &journal;

  app.RunFrame(0.02);

  // Guards the indexing below. Only the first three entries matter; the timed call and the tween
  // may add more after them.
  ASSERT_GE(journal.size(), 3u);
  EXPECT_EQ(journal[0], "start");
  EXPECT_EQ(journal[1], "fixed");
  EXPECT_EQ(journal[2], "update");
}

// Checks how a length in seconds becomes a number of frames, and that both clocks then show frames
// divided by frame rate rather than the seconds asked for.
TEST(Application, AdvanceRunsWholeFramesAtTheFrameRate) {
  struct Case {
    double fps, seconds;
    std::int64_t frames;
  };
  // Most rows multiply out evenly, such as 0.5 s at 60 fps giving 30 frames. The odd one is 0.01 s
  // at 60 fps: that is 0.6 of a frame, yet one whole frame runs and the clock reads 1/60 s.
  for (const Case c : {Case{60, 0.5, 30}, Case{60, 1.0, 60}, Case{30, 1.0, 30}, Case{60, 0.01, 1},
                       Case{50, 2.0, 100}}) {
    engine::ApplicationOptions options;
    options.frameRate = c.fps;
    // A new application for each row, so the frame count and the clocks start from zero.
    engine::Application app(options);
    app.Advance(c.seconds);
    EXPECT_EQ(app.GetClock().FrameCount(), c.frames) << c.fps << " fps for " << c.seconds << " s";
    EXPECT_NEAR(app.GetClock().Time(), static_cast<double>(c.frames) / c.fps, 1e-9);
    // Headless real time follows the frames, so timings logged are repeatable.
    EXPECT_NEAR(app.GetClock().RealTimeSinceStartup(), app.GetClock().Time(), 1e-9);
  }
}

// A run far longer than int frames (1e9 s at 60 fps) once wrapped round to
// no frames at all; it must run until something ends it.
TEST(Application, ALongAdvanceRunsUntilQuit) {
  engine::Application app;
  app.AddFrameHook(FramePhase::Update, [&app] {
    // The count already includes the frame in progress, so the quit is requested in frame 25. That
    // frame runs to its end and no other starts, which leaves the count at exactly 25.
    if (app.GetClock().FrameCount() >= 25) app.RequestQuit();
  });
  app.Advance(1e9);
  EXPECT_EQ(app.GetClock().FrameCount(), 25);
}

// A quit requested between steps holds for later ones too: the second Step runs none of its ten
// frames and the count stays at 3, not 13.
TEST(Application, QuitStopsStepping) {
  engine::Application app;
  app.Step(3);
  app.RequestQuit();
  app.Step(10);
  EXPECT_EQ(app.GetClock().FrameCount(), 3);
}

TEST(Application, TwoApplicationsAreIndependent) {
  // Declared before the applications and so destroyed after them, since the recorders still write
  // "destroyed" while their worlds are torn down.
  std::vector<std::string> ja, jb;
  engine::Application a, b;
  a.GetWorld().CreateScene("S").CreateObject("R").AddComponent<Recorder>().journal = &ja;
  b.GetWorld().CreateScene("S").CreateObject("R").AddComponent<Recorder>().journal = &jb;
  a.Step(5);
  b.Step(1);
  // Counts one kind of entry and ignores the rest. Five steps against one would show up at once if
  // stepping one application also moved the other.
  EXPECT_EQ(std::count(ja.begin(), ja.end(), "update"), 5);
  EXPECT_EQ(std::count(jb.begin(), jb.end(), "update"), 1);
}

// Works in two parts: the table checks which argument lists are accepted and what the refusals
// say, then a few accepted lists are parsed again to check the values and defaults they yield.
TEST(CommandLine, ParsesOptionsAndRefusesBadOnes) {
  struct Case {
    std::vector<std::string> args;
    bool ok;
    // A piece of text the message must contain; not looked at for rows that are accepted.
    std::string errorPart;
  };
  // Many rows sit on either side of a limit. 86400 seconds passes and 1e9 is refused, although it
  // is a valid number; accuracy takes 0 and 1 themselves but not 1.01 or nan; courses stop at
  // 10000; think times may be equal, as in 0-0, but not reversed, as in 6-4. Other rows pair
  // options that exclude each other or that need --autoplay.
  const std::vector<Case> cases = {
      {{}, true, ""},
      {{"--headless", "--run-for", "5", "--seed", "42", "--log", "x.log"}, true, ""},
      {{"--run-for", "2.5"}, true, ""},
      {{"--run-for"}, false, "--run-for needs"},
      {{"--run-for", "soon"}, false, "\"soon\""},
      {{"--run-for", "-1"}, false, "\"-1\""},
      {{"--run-for", "86400"}, true, ""},
      {{"--run-for", "1e9"}, false, "at most 86400 seconds"},
      {{"--seed", "4x"}, false, "\"4x\""},
      {{"--fly"}, false, "unknown option \"--fly\""},
      {{"--window", "1000x750"}, true, ""},
      {{"--window", "640x"}, false, "\"640x\""},
      {{"--window", "50x600"}, false, "out of range"},
      {{"--headless", "--window", "800x600"}, false, "--headless"},
      {{"--headless", "--script", "boot.script"}, true, ""},
      {{"--script"}, false, "--script needs"},
      {{"--frame-times", "frames.tsv"}, true, ""},
      {{"--frame-times"}, false, "--frame-times needs"},
      {{"--script", "boot.script", "--run-for", "3"},
       false,
       "--run-for cannot be used with --script"},
      {{"--headless", "--autoplay", "--accuracy", "0", "--seed", "7"}, true, ""},
      {{"--autoplay", "--accuracy", "1", "--courses", "10000"}, true, ""},
      {{"--autoplay", "--accuracy", "1.01"}, false, "from 0 to 1, not \"1.01\""},
      {{"--autoplay", "--accuracy", "-0.2"}, false, "\"-0.2\""},
      {{"--autoplay", "--accuracy", "nan"}, false, "\"nan\""},
      {{"--autoplay", "--accuracy", "most"}, false, "\"most\""},
      {{"--autoplay", "--accuracy"}, false, "--accuracy needs"},
      {{"--autoplay", "--courses", "0"}, false, "from 1 to 10000, not \"0\""},
      {{"--autoplay", "--courses", "10001"}, false, "\"10001\""},
      {{"--accuracy", "0.5"}, false, "--accuracy is for --autoplay"},
      {{"--courses", "3"}, false, "--courses is for --autoplay"},
      {{"--autoplay", "--script", "boot.script"}, false, "choose one"},
      {{"--autoplay", "--run-for", "3"}, false, "the bot ends the run"},
      {{"--autoplay", "--demo"}, false, "not the engine demo"},
      {{"--autoplay", "--think", "4-6"}, true, ""},
      {{"--autoplay", "--think", "0-0"}, true, ""},
      {{"--autoplay", "--think", "0.5-20"}, true, ""},
      {{"--autoplay", "--think", "6-4"}, false, "MIN not above MAX"},
      {{"--autoplay", "--think", "4"}, false, "not \"4\""},
      {{"--autoplay", "--think", "-4-6"}, false, "not \"-4-6\""},
      {{"--autoplay", "--think", "4-"}, false, "not \"4-\""},
      {{"--autoplay", "--think", "1-21"}, false, "at most 20"},
      {{"--autoplay", "--think", "a-b"}, false, "\"a-b\""},
      {{"--autoplay", "--think"}, false, "--think needs"},
      {{"--think", "4-6"}, false, "--think is for --autoplay"},
      {{"--pace", "untimed"}, true, ""},
      {{"--autoplay", "--pace", "Book"}, true, ""},
      {{"--pace", "slow"}, false, "--pace needs book, adaptive or untimed, not \"slow\""},
      {{"--pace"}, false, "--pace needs book, adaptive or untimed"},
      {{"--version"}, true, ""},
      {{"--kiosk"}, true, ""},
      {{"--kiosk", "--headless"}, false, "a --headless run has none"},
      {{"--kiosk", "--window", "800x600"}, false, "--kiosk runs full screen"},
      {{"--install-book", "zz1.wwbook", "--data-dir", "d", "--content", "c"}, true, ""},
      {{"--install-book"}, false, "--install-book needs a book file"},
      {{"--install-book", "zz1.wwbook", "--headless"},
       false,
       "takes only --data-dir and --content"},
      {{"--install-book", "zz1.wwbook", "--book", "zz1"}, false, "not --book"},
      {{"--list-books", "--data-dir", "d"}, true, ""},
      {{"--list-books", "--autoplay"}, false, "--list-books takes only"},
      {{"--list-books", "--install-book", "a.wwbook"}, false, "choose one"},
      {{"--exit-when-interactive", "--run-for", "20"}, true, ""},
      {{"--headless", "--exit-when-interactive"}, true, ""},
      {{"--exit-when-interactive", "--autoplay"}, false, "the bot plays past it"},
      {{"--exit-when-interactive", "--script", "boot.script"}, false, "a script"},
      {{"--exit-when-interactive", "--demo"}, false, "--demo has none"},
  };
  for (const auto& c : cases) {
    std::string error;
    const auto cl = CommandLine::Parse(c.args, error);
    EXPECT_EQ(cl.has_value(), c.ok) << error;
    if (!c.ok) {
      // A substring match, so the wording around the quoted part may change without breaking the
      // row.
      EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
    }
  }
  std::string error;
  const auto cl = CommandLine::Parse({"--headless", "--run-for", "5", "--seed", "42"}, error);
  // Stops the test here on a failed parse, before the empty optional is dereferenced.
  ASSERT_TRUE(cl);
  EXPECT_TRUE(cl->headless);
  EXPECT_DOUBLE_EQ(*cl->runFor, 5.0);
  EXPECT_EQ(cl->seed, 42u);
  EXPECT_FALSE(cl->autoplay);
  const auto bot =
      CommandLine::Parse({"--autoplay", "--accuracy", "0.25", "--courses", "3"}, error);
  ASSERT_TRUE(bot) << error;
  EXPECT_TRUE(bot->autoplay);
  EXPECT_DOUBLE_EQ(bot->accuracy, 0.25);
  EXPECT_EQ(bot->courses, 3);
  // No value options given, so the fields checked next hold their defaults.
  const auto plain = CommandLine::Parse({"--autoplay"}, error);
  ASSERT_TRUE(plain) << error;
  EXPECT_DOUBLE_EQ(plain->accuracy, 0.8);
  EXPECT_EQ(plain->courses, 1);
  EXPECT_DOUBLE_EQ(plain->thinkMin, 0.3);
  EXPECT_DOUBLE_EQ(plain->thinkMax, 0.6);
  // The text splits at the dash into 4 and 6.5; whole and fractional numbers may be mixed.
  const auto slow = CommandLine::Parse({"--autoplay", "--think", "4-6.5"}, error);
  ASSERT_TRUE(slow) << error;
  EXPECT_DOUBLE_EQ(slow->thinkMin, 4);
  EXPECT_DOUBLE_EQ(slow->thinkMax, 6.5);
  // Without --pace the run takes the child's own pace.
  EXPECT_EQ(plain->pace, std::nullopt);
  const auto untimed = CommandLine::Parse({"--pace", "untimed"}, error);
  ASSERT_TRUE(untimed) << error;
  EXPECT_EQ(untimed->pace, Pace::Untimed);
}

// The book id names files; the rule the message states is the one applied.
TEST(CommandLine, BookIdsAreFileNamesOnEverySystem) {
  // Exactly 64 characters, the longest id accepted; the table adds one more to get a refusal at
  // 65.
  const std::string longest(64, 'k');
  struct Case {
    std::string id;
    bool ok;
  };
  // The first character must be a letter or digit: "-rv1" and "_rv1" are refused, while the same
  // signs inside "Rv-1_b" are fine. Separators, dots, spaces and bytes outside ASCII are refused
  // wherever they stand.
  const std::vector<Case> cases = {
      {"fixture", true},      {"kx1", true},  {"Rv-1_b", true}, {"9a", true},    {longest, true},
      {longest + "k", false}, {"", false},    {"-rv1", false},  {"_rv1", false}, {"rv 1", false},
      {"rv*", false},         {"a/b", false}, {"..", false},    {"a.b", false},  {"a\\b", false},
      {"r\xC3\xA9", false},   {"c:", false},  {"a\tb", false},
  };
  for (const auto& c : cases) {
    // Each id goes through the rule directly and then through --book, so the two cannot drift
    // apart unnoticed.
    EXPECT_EQ(CommandLine::IsBookId(c.id), c.ok) << c.id;
    std::string error;
    const auto cl = CommandLine::Parse({"--book", c.id}, error);
    EXPECT_EQ(cl.has_value(), c.ok) << c.id << ": " << error;
    if (cl) {
      EXPECT_EQ(cl->book, c.id);
    }
    if (!c.ok) {
      EXPECT_NE(error.find("letters (a-z, A-Z), digits, '-' and '_'"), std::string::npos) << error;
    }
  }
}

// The sound device starts while the application is made: a sink given with the
// options must hear why there is no sound, which a sink added after never could.
TEST(Log, SinksGivenToTheApplicationHearTheSoundDevicesStart) {
  const char* before = std::getenv("SDL_AUDIODRIVER");
  // Copied at once, because changing the environment may invalidate the pointer from getenv.
  // Afterwards that pointer is only compared with null.
  const std::string kept = before ? before : "";
  ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  // The test keeps its own share of the sink, so the messages can still be read after the
  // application is gone.
  auto capture = std::make_shared<engine::CaptureLogSink>();
  {
    engine::ApplicationOptions options;
    // Makes the application try for a real device; with the driver name set above, that attempt
    // has to fail.
    options.headlessAudio = false;
    options.logSinks = {capture};
    engine::Application app(options);
    EXPECT_TRUE(app.GetAudioDevice().IsNull());
  }
  // A variable that was not set is removed again rather than set to an empty string, so later
  // tests see the environment as it was.
  if (before)
    ::setenv("SDL_AUDIODRIVER", kept.c_str(), 1);
  else
    ::unsetenv("SDL_AUDIODRIVER");
  const std::vector<std::string> lines = capture->Messages(engine::LogLevel::Warning);
  ASSERT_GE(lines.size(), 2u);
  // rfind with position 0 tests for a prefix; whatever follows it in the line is left unchecked.
  EXPECT_EQ(lines[0].rfind("Audio: SDL audio is unavailable", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1], "Audio: no sound device; continuing without sound");
}

TEST(Log, SinksReceiveEntriesInOrderWithTheirLevels) {
  engine::Log log;
  auto capture = std::make_shared<engine::CaptureLogSink>();
  const auto path = std::filesystem::temp_directory_path() / "wordworks-log-test.log";
  // The file sink appends, so a file left by an earlier run that stopped at a failed assertion
  // would add lines and upset the count below.
  std::filesystem::remove(path);
  auto file = std::make_shared<engine::FileLogSink>(path.string());
  ASSERT_TRUE(file->IsOpen());
  log.AddSink(capture);
  log.AddSink(file);

  log.Info("Settings Loaded");
  log.Warning("Found special colour");
  log.Error("Late load cat");

  EXPECT_EQ(capture->Messages(),
            (std::vector<std::string>{"Settings Loaded", "Found special colour", "Late load cat"}));
  // The level picks out exact matches, not a minimum: the error entry is missing from the result.
  EXPECT_EQ(capture->Messages(engine::LogLevel::Warning),
            (std::vector<std::string>{"Found special colour"}));
  // A second run appends its own section below the first.
  engine::Log second;
  // Opens the same path while the first sink still has it open, and must add to the file rather
  // than empty it.
  second.AddSink(std::make_shared<engine::FileLogSink>(path.string()));
  second.Info("User loaded");

  // Both sinks are still alive here, so the test passes only if entries reach the file without
  // waiting for the sink to close.
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  const std::string header = R"(==== run started \d{4}-\d\d-\d\d \d\d:\d\d:\d\d \(process \d+\))";
  const std::string stamp = R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} )";
  // Each string is used as a regular expression, since times and process ids differ from run to
  // run. The empty one matches only an empty line, the gap between the two runs.
  const std::vector<std::string> expected = {header,
                                             stamp + R"(\[info\] Settings Loaded)",
                                             stamp + R"(\[warning\] Found special colour)",
                                             stamp + R"(\[error\] Late load cat)",
                                             "",
                                             header,
                                             stamp + R"(\[info\] User loaded)"};
  ASSERT_EQ(lines.size(), expected.size()) << ::testing::PrintToString(lines);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // regex_match has to cover the whole line, so stray text before or after an entry fails too.
    EXPECT_TRUE(std::regex_match(lines[i], std::regex(expected[i])))
        << "line " << i << ": " << lines[i];
  }
  std::filesystem::remove(path);
}

TEST(Random, SameSeedSameSequenceAndValuesStayInRange) {
  // Two equal seeds and one different. The seeds are fixed, so the comparisons come out the same
  // on every run.
  engine::Random a(7), b(7), c(8);
  std::vector<int> sa, sb, sc;
  for (int i = 0; i < 50; ++i) {
    sa.push_back(a.Range(0, 5));
    sb.push_back(b.Range(0, 5));
    sc.push_back(c.Range(0, 5));
  }
  EXPECT_EQ(sa, sb);
  EXPECT_NE(sa, sc);

  engine::Random r(1);
  std::set<int> seen;
  // Five possible values over 2000 draws is about 400 each, enough for every one of them to turn
  // up.
  for (int i = 0; i < 2000; ++i) {
    // The lower end is included and the upper is not: -2 to 3 yields -2, -1, 0, 1 and 2.
    const int v = r.Range(-2, 3);
    ASSERT_GE(v, -2);
    ASSERT_LT(v, 3);
    seen.insert(v);
  }
  EXPECT_EQ(seen, (std::set<int>{-2, -1, 0, 1, 2}));
  EXPECT_EQ(r.Range(4, 4), 4);  // an empty range gives its lower end
  // A reversed range is treated like an empty one and gives its first argument.
  EXPECT_EQ(r.Range(4, 1), 4);
}

}  // namespace
