// Sound cues on animator states: a real application on its virtual clock, an
// animated "Hero" with an audio source, and the one-shots it was asked to
// play counted through the clips the mixer still holds (every test clip
// lasts longer than the test, so a play is never forgotten).
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/AnimatorControllerLoader.h"
#include "engine/anim/StateBehaviourRegistry.h"
#include "engine/app/Application.h"
#include "engine/app/HeadlessPlatform.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/Mixer.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Clock.h"
#include "soundcues/BaseTimer.h"
#include "soundcues/FrameTimer.h"
#include "soundcues/PlayAudioClip.h"
#include "soundcues/SoundCues.h"
#include "soundcues/Timer.h"
#include "tests/engine/TestSupport.h"
#include "tests/fixtures/bundles/BundleFixtures.h"

namespace Tessel::Animation::Runtime {
namespace {

using engine::AudioClip;
using engine::FieldValue;
using Fields = std::vector<std::pair<std::string, FieldValue>>;

// Drives PlayAudioClip, a sound cue on an animator state, together with its timers and its loading
// from files. The fixture builds a hero with two states, idle and cue; triggers move it between
// them, and time goes in frames of a quarter second, so a delay of 0.5 s is exactly two frames.
// Plays are read from the source's one-shot count or from the references held on a clip. Later
// tests set the same fields from controller JSON, find sounds by bundle and name, and at last load
// a whole scene from bundles.
FieldValue Text(const char* s) { return FieldValue{std::string(s)}; }
FieldValue Number(double d) { return FieldValue{d}; }
// Frame counts go in as integers and seconds as doubles; a frame count of 1.5 is refused, as the
// test of broken files shows.
FieldValue Whole(std::int64_t i) { return FieldValue{i}; }
FieldValue Flag(bool b) { return FieldValue{b}; }

class SoundCueTest : public engine::test::EngineTest {
 protected:
  static constexpr double kStep = 0.25;  // exact in binary: delays land on a frame

  SoundCueTest() {
    // The instances get their clips here, as the game's own code gives them.
    registry->Register(PlayAudioClip::MakeType([this] {
      // Runs when an animator makes its behaviours, not when the type is registered, so a test can
      // still change single and list before it calls MakeHero.
      auto cue = std::make_unique<PlayAudioClip>();
      cue->clip = single;
      cue->clips = list;
      // Ownership leaves with the returned pointer. This raw one is for looking at the cue and
      // holds as long as the animator keeps it.
      made.push_back(cue.get());
      return std::unique_ptr<engine::StateBehaviour>(std::move(cue));
    }));
  }

  // Twenty seconds of silence in one channel. The length matters because a voice that ended would
  // drop its reference, and PlaysOf would then miss that play.
  std::shared_ptr<const AudioClip> LongClip(const std::string& name) {
    const int rate = app.GetMixer().Rate();
    return AudioClip::Create(name, 1, rate,
                             std::vector<float>(static_cast<std::size_t>(rate) * 20));
  }

  // "idle" first; "go" enters "cue" (which carries the cue), "back" leaves it.
  engine::Animator& MakeHero(Fields fields, bool withSource = true) {
    auto c = std::make_shared<engine::AnimatorController>("Hero");
    // The switch the cue looks at before it plays; it is on unless a test turns it off.
    c->AddBool("isSoundEnabled", true);
    c->AddTrigger("go");
    c->AddTrigger("back");
    c->AddState({"idle", nullptr, 1, {}});
    c->AddState({"cue", nullptr, 1, {{PlayAudioClip::kTypeName, std::move(fields)}}});
    engine::AnimatorTransition go;
    go.from = "idle";
    go.to = "cue";
    go.conditions = {{engine::TransitionCondition::Kind::Trigger, "go", true, -1}};
    engine::AnimatorTransition back;
    back.from = "cue";
    back.to = "idle";
    back.conditions = {{engine::TransitionCondition::Kind::Trigger, "back", true, -1}};
    c->AddTransition(go);
    c->AddTransition(back);
    std::string error;
    // EXPECT and not ASSERT, because ASSERT can be used only in functions that return void.
    EXPECT_TRUE(c->Build(error)) << error;
    engine::SceneObject& hero = scene.CreateObject("Hero");
    // Without a source the pointer stays null, and Plays then answers 0.
    if (withSource) source = &hero.AddComponent<engine::AudioSource>();
    auto& animator = hero.AddComponent<engine::Animator>();
    // Registry and controller both have to be set before the Step below, which makes the
    // behaviours from them.
    animator.SetBehaviourRegistry(registry);
    animator.SetController(c);
    Step();  // enters "idle" and makes the behaviours
    return animator;
  }

  void Step() { Frame(kStep); }
  // The frame after the trigger makes the change, so on return the state has been entered and has
  // had its first update. A cue without delay has already played by then.
  void Enter(engine::Animator& animator) {
    animator.SetTrigger("go");
    Step();
  }
  void Leave(engine::Animator& animator) {
    animator.SetTrigger("back");
    Step();
  }

  // One-shots the hero's source was asked to play so far.
  int Plays() const { return source ? source->OneShotCount() : 0; }
  // Plays of one clip so far: each live voice holds one reference to it.
  long PlaysOf(const std::shared_ptr<const AudioClip>& clip, long held) const {
    // The baseline must cover all other owners, such as the test's own pointers and the cue's
    // copy: with held at 3 and a use count of 4, one play is live. Take it when those owners
    // exist, or they count as plays.
    return clip.use_count() - held;
  }

  std::size_t WarningsSaying(const std::string& text) const {
    std::size_t n = 0;
    // Adds 1 for a message that matches in full, so a change of wording in a warning brings the
    // count to 0.
    for (const auto& m : sink->Messages(engine::LogLevel::Warning)) n += m == text;
    return n;
  }

  std::shared_ptr<engine::StateBehaviourRegistry> registry =
      std::make_shared<engine::StateBehaviourRegistry>();
  // Needs the mixer of the base class's application, which is there because bases are built before
  // members.
  std::shared_ptr<const AudioClip> single = LongClip("whistle");
  std::vector<std::shared_ptr<const AudioClip>> list;
  std::vector<PlayAudioClip*> made;
  engine::AudioSource* source = nullptr;
};

// ---------------------------------------------------------------- entry cues

struct EnterCase {
  const char* name;
  Fields fields;
  int framesBeforePlay;  // updates in the state after the entry frame
};

class SoundCueEnterTest : public SoundCueTest, public ::testing::WithParamInterface<EnterCase> {};

TEST_P(SoundCueEnterTest, PlaysOnceWhenTheDelayRunsOutAndNotIfLeftBefore) {
  const EnterCase& c = GetParam();
  engine::Animator& hero = MakeHero(c.fields);
  Enter(hero);  // the entry frame: its update sees no time gone yet
  // With 2 frames: nothing after the entry, nothing at 0.25 s, and the play at 0.5 s, checked
  // right after the loop. With 0 the loop is skipped and the entry frame itself must have played.
  for (int i = 0; i < c.framesBeforePlay; ++i) {
    EXPECT_EQ(Plays(), 0) << "update " << i << " after the entry";
    Step();
  }
  EXPECT_EQ(Plays(), 1);
  for (int i = 0; i < 8; ++i) Step();
  EXPECT_EQ(Plays(), 1) << "once per visit";

  // A second visit left one frame before the delay ends plays nothing.
  Leave(hero);
  // Without a delay the sound plays in the entry frame, so there is no earlier frame in which to
  // leave.
  if (c.framesBeforePlay > 0) {
    Enter(hero);
    // One update fewer than the delay needs, so two steps for a delay of 3 frames. The delay would
    // run out in the very frame in which Leave takes the hero away, and still nothing may play.
    for (int i = 0; i + 1 < c.framesBeforePlay; ++i) Step();
    Leave(hero);
    // Two seconds in idle, long enough for a delay that went on counting after the exit to show
    // itself.
    for (int i = 0; i < 8; ++i) Step();
    EXPECT_EQ(Plays(), 1);
  }
}

// The case names become part of the test names, so they may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Delays, SoundCueEnterTest,
    ::testing::Values(EnterCase{"HalfASecond", {{"delayer.timer.time", Number(0.5)}}, 2},
                      EnterCase{"ThreeFrames",
                                {{"delayer.delayType", Text("Frame")},
                                 {"delayer.frameTimer.frame", Whole(3)}},
                                3},
                      // The frame count decides, not the seconds timer beside it.
                      EnterCase{"FramesIgnoreTheSecondsTimer",
                                {{"delayer.delayType", Text("Frame")},
                                 {"delayer.frameTimer.frame", Whole(1)},
                                 {"delayer.timer.time", Number(100)}},
                                1},
                      EnterCase{"NoDelay", {}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SoundCueTest, ACueWithoutDelayPlaysAtTheFirstUpdateNotAtTheEntry) {
  engine::Animator& hero = MakeHero({});
  // This cue is driven by hand. The hero stays in idle, so its own cue keeps quiet and it just
  // lends its source and parameters.
  PlayAudioClip cue;
  cue.clip = single;
  const engine::AnimatorStateInfo state{"cue", 1, 0, false};
  // Entering arms the delay; the play waits for an update, even with a delay of 0 and no time
  // passing.
  cue.OnStateEnter(hero, state, 0);
  EXPECT_EQ(Plays(), 0);
  cue.OnStateUpdate(hero, state, 0);
  EXPECT_EQ(Plays(), 1);
  // The delay has fired for this visit and is not set to loop, so a further update adds nothing.
  cue.OnStateUpdate(hero, state, 0);
  EXPECT_EQ(Plays(), 1);
}

TEST_F(SoundCueTest, ALoopingDelayPlaysAgainEachPeriod) {
  engine::Animator& hero =
      MakeHero({{"delayer.timer.time", Number(0.5)}, {"delayer.timer.loops", Flag(true)}});
  Enter(hero);
  std::vector<int> plays;
  for (int i = 0; i < 6; ++i) {
    Step();
    plays.push_back(Plays());
  }
  // Counts after each step past the entry: 0 at 0.25 s, 1 at 0.5 s, 2 at 1.0 s and 3 at 1.5 s.
  EXPECT_EQ(plays, (std::vector<int>{0, 1, 1, 2, 2, 3}));
}

// ---------------------------------------------------------------- running and exit cues

TEST_F(SoundCueTest, AnUpdateCuePlaysEveryPeriodFirstAfterOneFullPeriod) {
  // The loops field of frequencyTimer is not given, yet the play comes back every 0.5 s while the
  // state runs.
  engine::Animator& hero =
      MakeHero({{"condition", Text("OnUpdate")}, {"frequencyTimer.time", Number(0.5)}});
  Enter(hero);
  // Starts with the count of the entry frame, so the list has seven entries for six steps, and a
  // play at the entry would show as a leading 1.
  std::vector<int> plays{Plays()};
  for (int i = 0; i < 6; ++i) {
    Step();
    plays.push_back(Plays());
  }
  EXPECT_EQ(plays, (std::vector<int>{0, 0, 1, 1, 2, 2, 3}));
  Leave(hero);
  for (int i = 0; i < 4; ++i) Step();
  EXPECT_EQ(Plays(), 3) << "nothing once the state is left";
  // A new visit starts a full period over.
  Enter(hero);
  // At 0.25 s into the new visit nothing is due; the step after it reaches 0.5 s and brings the
  // fourth play.
  Step();
  EXPECT_EQ(Plays(), 3);
  Step();
  EXPECT_EQ(Plays(), 4);
}

TEST_F(SoundCueTest, AnExitCuePlaysOnceWhenTheStateIsLeft) {
  engine::Animator& hero = MakeHero({{"condition", Text("OnExit")}});
  Enter(hero);
  for (int i = 0; i < 4; ++i) Step();
  EXPECT_EQ(Plays(), 0);
  Leave(hero);
  // The play belongs to the frame that leaves the state and does not wait for a later one.
  EXPECT_EQ(Plays(), 1);
  for (int i = 0; i < 4; ++i) Step();
  EXPECT_EQ(Plays(), 1);
}

// ---------------------------------------------------------------- the sound switch

class SoundCueSilentTest : public SoundCueTest,
                           public ::testing::WithParamInterface<const char*> {};

TEST_P(SoundCueSilentTest, NothingPlaysWhileSoundIsSwitchedOff) {
  // A period of 0.25 s is one frame, so an OnUpdate cue would be due at every step of the stay.
  engine::Animator& hero =
      MakeHero({{"condition", Text(GetParam())}, {"frequencyTimer.time", Number(0.25)}});
  hero.SetBool("isSoundEnabled", false);
  for (int visit = 0; visit < 3; ++visit) {
    Enter(hero);
    for (int i = 0; i < 4; ++i) Step();
    Leave(hero);
  }
  EXPECT_EQ(Plays(), 0);
  // Switched back on, the same cue is heard again.
  hero.SetBool("isSoundEnabled", true);
  Enter(hero);
  for (int i = 0; i < 4; ++i) Step();
  Leave(hero);
  // Greater than 0 and not an exact number, because an OnUpdate cue plays several times in this
  // visit and the other two once.
  EXPECT_GT(Plays(), 0);
}

INSTANTIATE_TEST_SUITE_P(Conditions, SoundCueSilentTest,
                         ::testing::Values("OnEnter", "OnUpdate", "OnExit"),
                         [](const auto& info) { return std::string(info.param); });

// ---------------------------------------------------------------- lists of clips

TEST_F(SoundCueTest, AListCueTakesItsClipsInTurnAcrossVisits) {
  // Filled before MakeHero, because the cue copies the list when it is made.
  list = {LongClip("one"), LongClip("two"), LongClip("three")};
  engine::Animator& hero = MakeHero({{"useMultiple", Flag(true)}});
  // One cue instance serves all visits, which is how its place in the list carries over from one
  // to the next.
  ASSERT_EQ(made.size(), 1u);
  std::vector<long> held;
  // Taken after MakeHero, so the list and the cue's copy are already in the baseline and later
  // increases are voices. The loop variable is a reference and adds no owner of its own.
  for (const auto& clip : list) held.push_back(clip.use_count());
  std::vector<int> order;
  for (int visit = 0; visit < 5; ++visit) {
    Enter(hero);
    Step();
    Leave(hero);
    int played = -1;
    for (std::size_t i = 0; i < list.size(); ++i) {
      const long n = PlaysOf(list[i], held[i]);
      if (n > 0 && played < 0) played = static_cast<int>(i);
      // Raises the baseline by the play just seen, since that voice lives on. In the fourth visit
      // the first clip then shows one new play and not two.
      held[i] += n;
    }
    order.push_back(played);
  }
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 0, 1}));
  // Rules out a second clip in the same visit, which the loop above would pass over because it
  // keeps the first index it finds.
  EXPECT_EQ(Plays(), 5);
}

TEST_F(SoundCueTest, AMissingClipInTheListIsSkippedWithAWarning) {
  list = {LongClip("one"), nullptr, LongClip("three")};
  engine::Animator& hero = MakeHero({{"useMultiple", Flag(true)}});
  for (int visit = 0; visit < 4; ++visit) {
    Enter(hero);
    Leave(hero);
  }
  EXPECT_EQ(Plays(), 3);  // turns 1, 3, 1; the empty slot plays nothing
  // The index in the message counts from 0, so 1 is the middle slot. Its turn comes in the second
  // visit and would come again in the fifth, hence one warning in four visits.
  EXPECT_EQ(WarningsSaying("Hero.PlayAudioClip: AudioClip 1 of the list is missing on Hero."), 1u);
}

// ---------------------------------------------------------------- what is missing

TEST_F(SoundCueTest, WithoutAnAudioSourceItWarnsOnEachEntryAndNeverPlays) {
  engine::Animator& hero = MakeHero({{"condition", Text("OnExit")}}, false);
  for (int visit = 0; visit < 3; ++visit) {
    Enter(hero);
    Step();
    Leave(hero);
  }
  // One warning per visit: leaving the state, when the sound would be due, adds none.
  EXPECT_EQ(WarningsSaying("Hero.PlayAudioClip: No AudioSource found on Hero."), 3u);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_FALSE(made[0]->IsValid());
  // A source added later is found at the next entry.
  source = &hero.Owner().AddComponent<engine::AudioSource>();
  Enter(hero);
  Leave(hero);
  EXPECT_EQ(Plays(), 1);
}

struct MissingClipCase {
  const char* name;
  bool useMultiple;
  const char* warning;
};

class SoundCueMissingClipTest : public SoundCueTest,
                                public ::testing::WithParamInterface<MissingClipCase> {};

TEST_P(SoundCueMissingClipTest, WarnsOnEachEntryAndPlaysNothing) {
  const MissingClipCase& c = GetParam();
  // Both are emptied before MakeHero, since the cue takes them over when it is made.
  single = nullptr;
  list = {};
  engine::Animator& hero = MakeHero({{"useMultiple", Flag(c.useMultiple)}});
  Enter(hero);
  Step();
  Leave(hero);
  Enter(hero);
  // Two entries give two warnings; the first frame inside MakeHero enters idle and adds none.
  EXPECT_EQ(WarningsSaying(c.warning), 2u);
  EXPECT_EQ(Plays(), 0);
}

// The two warnings differ by a plural s, which the full match in WarningsSaying tells apart.
INSTANTIATE_TEST_SUITE_P(
    Clips, SoundCueMissingClipTest,
    ::testing::Values(MissingClipCase{"Single", false, "Hero.PlayAudioClip: No AudioClip added."},
                      MissingClipCase{"List", true, "Hero.PlayAudioClip: No AudioClips added."}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- timers

// Seconds and frames, with and without loops: IsComplete answers true once
// per firing, and onComplete hears every firing.
struct TimerCase {
  const char* name;
  bool frames;
  bool loops;
  std::vector<int> firedAt;  // frames (0.25 s each) whose update fires
};

class SoundCueTimerTest : public ::testing::TestWithParam<TimerCase> {};

TEST_P(SoundCueTimerTest, IsCompleteIsTrueAtMostOncePerFiring) {
  const TimerCase& c = GetParam();
  Timer seconds;
  seconds.time = 0.5f;
  FrameTimer frames;
  frames.frame = 2;
  // The cast gives both arms the base type, so timer refers to one of the two objects above, and
  // setting loops changes that object and not a copy.
  BaseTimer& timer = c.frames ? static_cast<BaseTimer&>(frames) : seconds;
  timer.loops = c.loops;
  int heard = 0;
  // The address of heard is the key under which the listener is removed further down.
  timer.AddOnComplete(&heard, [&heard] { ++heard; });
  engine::Clock clock;
  // A frame passes before Reset, so the timer has to count from the reset. Counted from the start
  // of the clock, it would fire one frame early.
  clock.BeginFrame(0.25);
  timer.Reset(clock);
  std::vector<int> complete;
  for (int frame = 1; frame <= 8; ++frame) {
    clock.BeginFrame(0.25);
    timer.Update(clock);
    // Reading a firing uses it up, so the second question in the same frame must be answered with
    // false.
    if (timer.IsComplete()) complete.push_back(frame);
    EXPECT_FALSE(timer.IsComplete()) << "asked twice in frame " << frame;
  }
  // The delays are equal, 0.5 s or 2 frames, so both kinds fire in the same frames: in 2 alone, or
  // in 2, 4, 6 and 8 with loops.
  EXPECT_EQ(complete, c.firedAt);
  EXPECT_EQ(heard, static_cast<int>(c.firedAt.size()));
  // Reset re-arms a timer that has fired and clears an unread firing.
  timer.RemoveOnComplete(&heard);
  timer.Reset(clock);
  clock.BeginFrame(0.25);
  clock.BeginFrame(0.25);
  // One update after two frames is enough, because the timers measure on the clock and do not
  // count calls to Update.
  timer.Update(clock);
  EXPECT_TRUE(timer.IsComplete());
  // The timer fired again, but its listener was removed, so the number stands.
  EXPECT_EQ(heard, static_cast<int>(c.firedAt.size()));
}

INSTANTIATE_TEST_SUITE_P(Timers, SoundCueTimerTest,
                         ::testing::Values(TimerCase{"Seconds", false, false, {2}},
                                           TimerCase{"SecondsLooping", false, true, {2, 4, 6, 8}},
                                           TimerCase{"Frames", true, false, {2}},
                                           TimerCase{"FramesLooping", true, true, {2, 4, 6, 8}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SoundCueDelayerTest, SetOnCompleteReachesBothTimers) {
  Delayer delayer;
  int heard = 0;
  delayer.SetOnComplete({{&heard, [&heard] { ++heard; }}});
  engine::Clock clock;
  delayer.Reset(clock);
  delayer.Update(clock);  // seconds: a delay of 0 fires at once
  // The kind is changed after the one Reset and without another, so that Reset has to have reached
  // the frame timer too.
  delayer.delayType = DelayType::Frame;
  delayer.Update(clock);
  EXPECT_EQ(heard, 2);
  // The listener was handed to two timers but is listed once.
  EXPECT_EQ(delayer.OnComplete().size(), 1u);
}

// ---------------------------------------------------------------- controller files

TEST_F(SoundCueTest, AControllerFileSetsTheCuesFieldsNestedOrNot) {
  engine::StateBehaviourRegistry files;
  RegisterSoundCues(files);
  // No asset lookup is passed. This file can do without one, as its clip is null and its list is
  // empty.
  const engine::AnimatorControllerLoader loader(nullptr, files);
  const std::string text = R"({"format": 2, "name": "Whistler",
    "parameters": [{"name": "isSoundEnabled", "type": "bool", "default": true}],
    "states": [{"name": "whistle", "behaviours": [{"type": "PlayAudioClip", "fields": {
      "useMultiple": true, "clip": null, "clips": [], "condition": "OnEnter",
      "delayer": {"delayType": "Frame", "timer": {"time": 1.5, "loops": true},
                  "frameTimer": {"frame": 4, "loops": true}},
      "frequencyTimer": {"time": 0.75, "loops": false}}}]}]})";
  std::string error;
  auto controller = loader.Load(text, "whistler.controller.json", error);
  ASSERT_TRUE(controller) << error;
  const auto& entry = controller->States()[0].behaviours.at(0);
  // The state holds a description of the behaviour; Create makes the instance and sets the fields
  // from it.
  auto made = files.Create(entry, error);
  ASSERT_TRUE(made) << error;
  // A cast to a reference throws if the type name led to some other behaviour, which fails the
  // test.
  const auto& cue = dynamic_cast<const PlayAudioClip&>(*made);
  EXPECT_TRUE(cue.useMultiple);
  EXPECT_EQ(cue.condition, PlayCondition::OnEnter);
  EXPECT_EQ(cue.delayer.delayType, DelayType::Frame);
  EXPECT_FLOAT_EQ(cue.delayer.timer.time, 1.5f);
  EXPECT_TRUE(cue.delayer.timer.loops);
  EXPECT_EQ(cue.delayer.frameTimer.frame, 4);
  EXPECT_TRUE(cue.delayer.frameTimer.loops);
  EXPECT_FLOAT_EQ(cue.frequencyTimer.time, 0.75f);
  EXPECT_FALSE(cue.frequencyTimer.loops);

  // The same timing from the file, with the clip the game's code gives.
  registry = std::make_shared<engine::StateBehaviourRegistry>();
  registry->Register(PlayAudioClip::MakeType([this] {
    auto p = std::make_unique<PlayAudioClip>();
    // The file sets the timing and names no clip, so the clip given here stays.
    p->clip = single;
    return std::unique_ptr<engine::StateBehaviour>(std::move(p));
  }));
  const engine::AnimatorControllerLoader timed(nullptr, *registry);
  auto played = timed.Load(R"({"format": 2, "name": "Timed",
    "parameters": [{"name": "isSoundEnabled", "type": "bool", "default": true}],
    "states": [{"name": "whistle", "behaviours": [{"type": "PlayAudioClip", "fields": {
      "delayer": {"delayType": "Frame", "frameTimer": {"frame": 2}}}}]}]})",
                           "timed.controller.json", error);
  ASSERT_TRUE(played) << error;
  // Put together by hand, because MakeHero brings its own controller.
  engine::SceneObject& hero = scene.CreateObject("Hero");
  source = &hero.AddComponent<engine::AudioSource>();
  auto& animator = hero.AddComponent<engine::Animator>();
  animator.SetBehaviourRegistry(registry);
  animator.SetController(played);
  // The first step enters whistle and the second is one frame into it, so nothing is due yet. The
  // third, after the check, is the second frame and plays.
  Step();
  Step();
  EXPECT_EQ(Plays(), 0);
  Step();
  EXPECT_EQ(Plays(), 1);
}

// Sounds named in the file come through the loader's asset lookup and stay
// with the controller, so every animator using it plays the same clips.
TEST_F(SoundCueTest, AControllerFileNamesTheCuesSounds) {
  list = {LongClip("one"), LongClip("two")};
  std::vector<std::pair<std::string, std::string>> asked;
  // Answers from the test's own clips. The returned pointer shares ownership with them, so the use
  // counts read below include the controller, the cues and the voices.
  const auto lookup = [&](const engine::AssetRef& ref, std::type_index type,
                          std::string& why) -> std::shared_ptr<const void> {
    // Noted before the checks, so a request that is refused counts too.
    asked.emplace_back(ref.bundle, ref.name);
    if (type != typeid(AudioClip) || ref.bundle != "sounds") return nullptr;
    if (ref.name == "whistle") return single;
    if (ref.name == "one") return list[0];
    if (ref.name == "two") return list[1];
    // This reason ends up in the loader's error, as the hoot case below expects.
    why = "no sound \"" + ref.name + "\"";
    return nullptr;
  };
  auto files = std::make_shared<engine::StateBehaviourRegistry>();
  RegisterSoundCues(*files);
  const std::string text = R"({"format": 2, "name": "Whistler",
    "parameters": [{"name": "isSoundEnabled", "type": "bool", "default": true},
                   {"name": "go", "type": "trigger"}],
    "states": [{"name": "whistle", "behaviours": [
        {"type": "PlayAudioClip", "fields": {"clip": {"bundle": "sounds", "name": "whistle"}}}]},
      {"name": "cheer", "behaviours": [{"type": "PlayAudioClip", "fields": {"useMultiple": true,
        "clips": [{"bundle": "sounds", "name": "one"}, {"bundle": "sounds", "name": "two"}]}}]}],
    "transitions": [{"from": "any", "to": "cheer", "conditions": [{"trigger": "go"}],
                     "canTransitionToSelf": true}]})";
  // Reads the references straight from the JSON, without a lookup. They come in the order of the
  // file, so whistle is the first.
  const auto needs =
      engine::AnimatorControllerLoader::BehaviourAssets(nlohmann::json::parse(text), *files);
  ASSERT_EQ(needs.size(), 3u);
  for (const auto& [ref, type] : needs) EXPECT_EQ(type, std::type_index(typeid(AudioClip)));
  EXPECT_EQ(needs[0].first.name, "whistle");

  std::string error;
  auto controller = engine::AnimatorControllerLoader(nullptr, *files, lookup)
                        .Load(text, "whistler.controller.json", error);
  ASSERT_TRUE(controller) << error;
  // One request for each sound the file names, all made while loading and before an animator uses
  // the controller.
  EXPECT_EQ(asked.size(), 3u);
  engine::SceneObject& hero = scene.CreateObject("Hero");
  source = &hero.AddComponent<engine::AudioSource>();
  auto& animator = hero.AddComponent<engine::Animator>();
  animator.SetBehaviourRegistry(files);
  animator.SetController(controller);
  // Besides the controller, the cues made at the first step hold one each.
  const long wholeBefore = single.use_count() + 1;
  // The cheer cue counts here although its state has not been entered: the first step makes the
  // behaviours of all states.
  const long oneBefore = list[0].use_count() + 1;
  const long twoBefore = list[1].use_count() + 1;
  Step();  // enters "whistle": no delay, so it plays at once
  EXPECT_EQ(PlaysOf(single, wholeBefore), 1);
  // The transition starts from any state and may lead back to its own, so three triggers enter
  // cheer three times and play one, two, one.
  for (int i = 0; i < 3; ++i) {
    animator.SetTrigger("go");
    Step();
  }
  EXPECT_EQ(PlaysOf(list[0], oneBefore), 2);
  EXPECT_EQ(PlaysOf(list[1], twoBefore), 1);

  // Without a lookup, or with one that lacks the sound, the field is named.
  const struct {
    engine::AnimatorControllerLoader::AssetLookup lookup;
    const char* sound;
    const char* expected;
  } cases[] = {
      {nullptr, "whistle",
       "field 'clip': no asset lookup to load \"whistle\" of bundle \"sounds\""},
      {lookup, "hoot", "field 'clip': no sound \"hoot\""},
  };
  for (const auto& c : cases) {
    // The raw strings break off inside the quotes around the name, so the sound goes in unescaped;
    // a name with a quote or a backslash would spoil the JSON.
    const std::string one = std::string(R"({"format": 2, "name": "One", "states": [{"name": "s",
      "behaviours": [{"type": "PlayAudioClip", "fields": {"clip": {"bundle": "sounds", "name": ")") +
                            c.sound + R"("}}}]}]})";
    EXPECT_FALSE(engine::AnimatorControllerLoader(nullptr, *files, c.lookup)
                     .Load(one, "one.controller.json", error));
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
  }
}

TEST_F(SoundCueTest, ABrokenCueInAControllerFileNamesTheField) {
  engine::StateBehaviourRegistry files;
  RegisterSoundCues(files);
  const engine::AnimatorControllerLoader loader(nullptr, files);
  // Misspelt fields, unknown choices and values of the wrong kind. For a nested field the error
  // has to give the full dotted path, and for a choice the names that are allowed.
  const struct {
    const char* fields;
    const char* expected;
  } cases[] = {
      {R"({"delayer": {"timer": {"tme": 1}}})", "field 'delayer.timer.tme'"},
      {R"({"condition": "OnLoop"})", "\"OnLoop\" is not one of: OnEnter, OnUpdate, OnExit"},
      {R"({"delayer": {"delayType": "Seconds"}})", "\"Seconds\" is not one of: Time, Frame"},
      {R"({"delayer": {"frameTimer": {"frame": 1.5}}})", "field 'delayer.frameTimer.frame'"},
      {R"({"frequencyTimer": {"time": "soon"}})", "field 'frequencyTimer.time'"},
      {R"({"delayer": 3})", "field 'delayer'"},
  };
  for (const auto& c : cases) {
    const std::string text =
        std::string(R"({"format": 2, "name": "Broken", "states": [{"name": "s", "behaviours": [)") +
        R"({"type": "PlayAudioClip", "fields": )" + c.fields + "}]}]}";
    std::string error;
    EXPECT_FALSE(loader.Load(text, "broken.controller.json", error)) << c.fields;
    EXPECT_NE(error.find(c.expected), std::string::npos) << c.fields << " gave: " << error;
    // The message must name the file as well as the field, since the field alone would not tell
    // which controller is broken.
    EXPECT_NE(error.find("broken.controller.json"), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace Tessel::Animation::Runtime

namespace Tessel::Animation::Runtime {
namespace {

// The game's way: a scene from a bundle, a template whose controller's cue
// names a sound in another bundle; the scene manager loads it all.
TEST(SoundCueBundleTest, ASceneLoadsTheSoundsItsControllersCuesName) {
  using namespace engine::test;
  TempFolder folder;
  const int rate = engine::Mixer::kDefaultRate;
  // Sound, controller and scene lie in three bundles, so the load has to follow a reference from
  // the scene to the controller and another from there to the sound.
  BuildWithLibzip(folder.Path() / "commonassets",
                  {{"Effects/pop.wav", MakeWav(rate * 20, rate), false}});
  BuildWithLibzip(folder.Path() / "animassets.hd",
                  {{"Popper.controller.json", ToBytes(R"({"format": 2, "name": "Popper",
    "parameters": [{"name": "isSoundEnabled", "type": "bool", "default": true}],
    "states": [{"name": "pop", "behaviours": [{"type": "PlayAudioClip", "fields": {
      "clip": {"bundle": "commonassets", "name": "pop"},
      "condition": "OnUpdate", "frequencyTimer": {"time": 0.5}}}]}]})"),
                    false}});
  BuildWithLibzip(folder.Path() / "common",
                  {{"Scenes/Pops.scene.json", ToBytes(R"({"format": 2, "kind": "scene",
    "name": "Pops", "objects": [{"name": "Popper", "components": [
      {"type": "AudioSource", "fields": {"playOnAwake": false}},
      {"type": "Animator", "fields": {"controller": {"bundle": "animassets.hd", "name": "Popper"}}}]}]})"),
                    false}});
  engine::ApplicationOptions options;
  options.streamingAssets = folder.Path().string();
  options.resources = WW_RESOURCES_DIR;
  engine::Application app(options);
  auto log = std::make_shared<engine::CaptureLogSink>();
  app.GetLog().AddSink(log);
  engine::HeadlessPlatform platform{640, 360};
  app.AttachPlatform(&platform);
  // Done before the scene is asked for, because its controller names PlayAudioClip and the type
  // has to be known when that file is read.
  RegisterSoundCues(app.GetStateBehaviours());
  app.GetScenes().LoadScene("Pops");
  // Gives up after 600 frames, so a load that hangs fails at the name check below and does not
  // block the run.
  for (int i = 0; i < 600 && app.GetScenes().IsLoading(); ++i) app.Step(1);
  for (const auto& e : log->Messages(engine::LogLevel::Error)) ADD_FAILURE() << e;
  ASSERT_EQ(app.GetScenes().ActiveSceneName(), "Pops");
  engine::SceneObject* popper = app.GetWorld().ActiveScene()->Find("Popper");
  ASSERT_NE(popper, nullptr);
  auto* source = popper->GetComponent<engine::AudioSource>();
  ASSERT_NE(source, nullptr);
  // The state may have run for a few frames by now, but an update cue waits one full period before
  // its first play.
  EXPECT_EQ(source->OneShotCount(), 0);
  // The second period ends at 1.0 s and the third at 1.5 s, so the extra 0.1 s leaves room for
  // frame rounding without reaching a third play.
  app.Advance(1.1);  // two periods of half a second
  EXPECT_EQ(source->OneShotCount(), 2);
}

}  // namespace
}  // namespace Tessel::Animation::Runtime
