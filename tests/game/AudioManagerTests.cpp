// The audio manager on a headless application whose null audio device moves
// play positions with game time: the sound switch, overlapping clicks, a
// sound that interrupts others, looping, and the failures a caller sees.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/AudioManager.h"
#include "core/Sound.h"
#include "engine/app/Application.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/CaptureLogSink.h"
#include "engine/object/Scene.h"
#include "engine/object/World.h"
#include "engine/render/Camera.h"
#include "engine/time/Clock.h"
#include "runtime/GameRuntime.h"
#include "tests/fixtures/harness/GameHarness.h"

namespace {

using ClipPtr = std::shared_ptr<const engine::AudioClip>;

// Writes a mono 16-bit WAV of `frames` quiet samples.
void WriteWav(const std::filesystem::path& path, int rate, int frames) {
  // Numbers go out in the machine's own byte order, which matches the little-endian RIFF format on
  // a little-endian machine.
  std::ofstream out(path, std::ios::binary);
  auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  // One channel of 16-bit samples takes 2 bytes a frame: 100 frames give 200 data bytes.
  const std::uint32_t dataBytes = static_cast<std::uint32_t>(frames) * 2;
  out.write("RIFF", 4);
  // The RIFF size counts what follows this field: 4 bytes for "WAVE", 24 for the format chunk with
  // its header and 8 for the data chunk's header make 36. With 200 data bytes the field holds 236.
  u32(36 + dataBytes);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(static_cast<std::uint32_t>(rate));
  // Bytes per second, the rate times the 2 bytes of a frame. It must agree with the frame size and
  // the 16 bits written next.
  u32(static_cast<std::uint32_t>(rate) * 2);
  u16(2);
  u16(16);
  out.write("data", 4);
  u32(dataBytes);
  for (int i = 0; i < frames; ++i) u16(1000);
}

std::filesystem::path MakeResourcesFolder() {
  static int counter = 0;
  const auto folder =
      std::filesystem::temp_directory_path() /
      // One folder per process and fixture: ctest runs tests side by side.
      ("ww_audio_resources_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
  std::filesystem::create_directories(folder / "Sounds");
  // A tenth of a second at the mixer's default rate, the length
  // ANamedClipComesFromTheBuiltInResources expects back in samples.
  WriteWav(folder / "Sounds" / "pop.wav", engine::Mixer::kDefaultRate,
           engine::Mixer::kDefaultRate / 10);
  return folder;
}

// Fixture with the manager under test on the main camera. The member order matters: the resources
// folder must exist before the harness reads its path, and app and cameraObject are references
// taken from the harness. The constructor body then adds the log sink, the camera and the manager.
struct AudioManagerTest : ::testing::Test {
  AudioManagerTest() {
    app.GetLog().AddSink(log);
    cameraObject.AddComponent<engine::Camera>();
    manager = &cameraObject.AddComponent<AudioManager>();
  }
  ~AudioManagerTest() override {
    // With an error code remove_all reports a failure without throwing, which matters in a
    // destructor. The harness is still alive at this point, as members go after the body.
    std::error_code ignored;
    std::filesystem::remove_all(resources, ignored);
  }

  // Makes a constant, non-silent clip at the mixer's own rate, so seconds turn directly into
  // samples: at 48000 a second, 0.1 gives 4800. A fraction of a sample is cut off.
  ClipPtr Clip(const std::string& name, double seconds) {
    const int rate = app.GetMixer().Rate();
    return engine::AudioClip::Create(
        name, 1, rate, std::vector<float>(static_cast<std::size_t>(seconds * rate), 0.25f));
  }
  // The manager puts a sound's source on its own object, so counting the components there shows
  // how many sounds still hold one.
  int SourceCount() const {
    return static_cast<int>(cameraObject.GetComponents<engine::AudioSource>().size());
  }
  double Now() { return app.GetClock().Time(); }

  std::filesystem::path resources = MakeResourcesFolder();
  std::shared_ptr<engine::CaptureLogSink> log = std::make_shared<engine::CaptureLogSink>();
  // The lambda is called on the spot to fill in the options, since the harness takes them at
  // construction.
  game::test::GameHarness game{[this] {
    game::test::HarnessOptions options;
    options.resources = resources.string();
    options.screen = false;
    return options;
  }()};
  engine::Application& app = game.App();
  engine::SceneObject& cameraObject = game.CreateScene("Game").CreateObject("Main Camera");
  AudioManager* manager = nullptr;
};

TEST_F(AudioManagerTest, MainIsTheManagerOnTheMainCamera) {
  EXPECT_EQ(AudioManager::Main(), manager);
  // The manager stays on the object. Clearing the camera's flag is enough for Main to find
  // nothing, so the lookup follows the current main camera and not a remembered manager.
  cameraObject.GetComponent<engine::Camera>()->isMain = false;
  EXPECT_EQ(AudioManager::Main(), nullptr);
}

TEST_F(AudioManagerTest, WithSoundSwitchedOffNothingIsMadeOrAdded) {
  GameRuntime::Answers().overrides.soundEnabledForPlayer = [] { return false; };
  EXPECT_EQ(manager->PlayNewSound(Clip("click", 0.1)), nullptr);
  // Switched off comes first: even a name with no clip is not looked up.
  EXPECT_EQ(manager->PlayNewSound("Sounds/none"), nullptr);
  app.Step(2);
  EXPECT_EQ(SourceCount(), 0);
  EXPECT_TRUE(manager->sounds.empty());

  // The switch is asked at each play, so the same manager makes sounds again with no new setup.
  GameRuntime::Answers().overrides.soundEnabledForPlayer = [] { return true; };
  EXPECT_NE(manager->PlayNewSound(Clip("click", 0.1)), nullptr);
  EXPECT_EQ(SourceCount(), 1);
}

TEST_F(AudioManagerTest, OverlappingClicksPlayOnTheirOwnSourcesUntilEachHasPlayedToItsEnd) {
  const double length = 0.1, frame = 1.0 / app.FrameRate();
  std::vector<std::string> finished;
  // The callback still sees the source, played to its end.
  auto note = [&](Sound& s) { finished.push_back(s.name + (s.progress() >= 1 ? "" : " early")); };
  const double startA = Now();
  auto a = manager->PlayNewSound(Clip("clickA", length), false, false, {*manager, note});
  // A few frames apart, so the two clips overlap but must end at different times.
  app.Step(3);
  const double startB = Now();
  auto b = manager->PlayNewSound(Clip("clickB", length), false, false, {*manager, note});
  ASSERT_TRUE(a && b);
  ASSERT_TRUE(a->source && b->source);
  EXPECT_NE(a->source.Get(), b->source.Get());
  EXPECT_EQ(SourceCount(), 2);
  EXPECT_TRUE(a->playing() && b->playing());

  double goneA = -1, goneB = -1;
  // Bounded at 60 frames, so a sound that fails to end gives a failed check and not a hang. A time
  // left at -1 then fails the lower bounds below.
  for (int i = 0; i < 60 && (goneA < 0 || goneB < 0); ++i) {
    app.Step();
    // The handle's source reads as null once the source is destroyed, so this catches the first
    // frame in which the sound has gone.
    if (goneA < 0 && !a->source) {
      goneA = Now();
      EXPECT_TRUE(b->playing()) << "the second click stopped with the first";
    }
    if (goneB < 0 && !b->source) goneB = Now();
  }
  // Each goes within a frame or two of its clip's end, not before it.
  EXPECT_GE(goneA - startA, length - 1e-9);
  // A clip's end falls between frames and the source goes in a later step, hence two frames of
  // slack. At 60 frames a second a 0.1 second clip must be gone by about 0.133. The tiny extra
  // term absorbs rounding in the summed times.
  EXPECT_LE(goneA - startA, length + 2 * frame + 1e-9);
  EXPECT_GE(goneB - startB, length - 1e-9);
  EXPECT_LE(goneB - startB, length + 2 * frame + 1e-9);
  EXPECT_EQ(finished, (std::vector<std::string>{"clickA", "clickB"}));
  EXPECT_EQ(SourceCount(), 0);
  // Both answers come from the source, so after it has gone the handle looks as if it had not
  // played. Code that needs to know about the end must use the callback or WhenFinished, not poll
  // finished().
  EXPECT_TRUE(a->finished() == false && a->progress() == 0) << "a finished sound keeps no source";
  EXPECT_EQ(manager->sounds.size(), 2u);  // handles stay
}

TEST_F(AudioManagerTest, AnInterruptingSoundPausesTheOthersAndResumesThemBeforeItsCallback) {
  auto a = manager->PlayNewSound(Clip("music1", 2));
  auto b = manager->PlayNewSound(Clip("music2", 2));
  auto quiet = manager->NewSound(Clip("notStarted", 2));  // registered, never playing
  app.Step(10);
  ASSERT_TRUE(a->playing() && b->playing());

  bool resumedBeforeCallback = false;
  int calls = 0;
  std::int64_t atCallbackA = -1, atCallbackB = -1;
  // The third argument is the loop switch and the fourth makes the sound interrupt others. The
  // callback records the state of the others at the moment it runs, because checking after the
  // step could not tell whether they resumed before it or after.
  auto c = manager->PlayNewSound(Clip("word", 0.2), false, true,
                                 {*manager, [&](Sound&) {
                                    ++calls;
                                    resumedBeforeCallback = a->playing() && b->playing();
                                    atCallbackA = a->source->TimeSamples();
                                    atCallbackB = b->source->TimeSamples();
                                  }});
  // The pause takes effect inside PlayNewSound, with no frame in between.
  EXPECT_FALSE(a->playing());
  EXPECT_FALSE(b->playing());
  EXPECT_TRUE(c->playing());
  app.Step();
  // Read after one more frame. If the pause were late the positions would still move, and the loop
  // below would see them differ.
  const std::int64_t pausedA = a->source->TimeSamples(), pausedB = b->source->TimeSamples();
  EXPECT_GT(pausedA, 0);

  for (int i = 0; i < 60 && c->source; ++i) {
    if (c->source) {
      EXPECT_EQ(a->source->TimeSamples(), pausedA);
      EXPECT_EQ(b->source->TimeSamples(), pausedB);
    }
    app.Step();
  }
  ASSERT_FALSE(c->source) << "the interrupting sound never finished";
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(resumedBeforeCallback);
  EXPECT_FALSE(quiet->playing()) << "a sound that was not playing was started on resume";
  // Equality holds because the callback runs after the resume but before time moves on. A restart
  // from the beginning would give 0 here.
  EXPECT_EQ(atCallbackA, pausedA);  // resumed from where they were
  EXPECT_EQ(atCallbackB, pausedB);
  app.Step(5);
  EXPECT_GT(a->source->TimeSamples(), pausedA);
  EXPECT_GT(b->source->TimeSamples(), pausedB);
  EXPECT_TRUE(a->playing() && b->playing());
}

TEST_F(AudioManagerTest, ALoopingSoundNeverFinishes) {
  int calls = 0;
  auto s =
      manager->PlayNewSound(Clip("hum", 0.05), true, false, {*manager, [&](Sound&) { ++calls; }});
  // One second is twenty passes of the 0.05 second clip, so an end wrongly seen at a loop point
  // would have shown up in the call count.
  app.Advance(1);
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(s->finished());
  EXPECT_TRUE(s->playing());
  EXPECT_EQ(SourceCount(), 1);
  // Switching the loop off lets it end at the close of the current pass.
  s->loop = false;
  // Four clip lengths, ample for the running pass to close.
  app.Advance(0.2);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(SourceCount(), 0);
}

// One way to ask for a sound without a usable clip. The manager comes as an argument so that a
// case needs no access to the fixture, and messageParts are the pieces the error text must
// contain.
struct FailureCase {
  const char* what;
  std::function<std::shared_ptr<Sound>(AudioManager&)> call;
  std::vector<std::string> messageParts;
};

TEST_F(AudioManagerTest, AMissingClipFailsWithItsMessageAndRegistersNothing) {
  const std::vector<FailureCase> cases = {
      {"no clip",
       [](AudioManager& m) { return m.PlayNewSound(ClipPtr{}); },
       {"Audio clip is null"}},
      {"no clip, not started",
       [](AudioManager& m) { return m.NewSound(ClipPtr{}); },
       {"Audio clip is null"}},
      {"name not in the resources",
       [](AudioManager& m) { return m.PlayNewSound("Sounds/missing"); },
       {"'Sounds/missing'", "built-in resources folder"}},
  };
  // The cases share one manager, so the checks at the end of each pass also keep a leftover of one
  // case from reaching the next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      c.call(*manager);
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
      for (const auto& part : c.messageParts)
        EXPECT_NE(std::string(e.what()).find(part), std::string::npos) << e.what();
      // The null clip message is fixed and must match in full, not merely contain the part. The
      // missing name's message is checked by its parts alone.
      if (c.messageParts.front() == "Audio clip is null") {
        EXPECT_STREQ(e.what(), "Audio clip is null");
      }
    }
    EXPECT_EQ(SourceCount(), 0);
    EXPECT_TRUE(manager->sounds.empty());
  }
}

TEST_F(AudioManagerTest, ANamedClipComesFromTheBuiltInResources) {
  // The name is a path below the resources folder without the file's extension, and it becomes the
  // sound's name unchanged.
  auto s = manager->PlayNewSound("Sounds/pop");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->name, "Sounds/pop");
  ASSERT_NE(s->clip, nullptr);
  EXPECT_EQ(s->clip->Samples(), engine::Mixer::kDefaultRate / 10);
  EXPECT_TRUE(s->playing());
  app.Advance(0.2);
  EXPECT_FALSE(s->source);
}

TEST_F(AudioManagerTest, PlayingAFinishedSoundAgainStartsAFreshSource) {
  int calls = 0;
  auto s = manager->PlayNewSound(Clip("again", 0.05), false, false,
                                 {*manager, [&](Sound&) { ++calls; }});
  app.Advance(0.2);
  ASSERT_FALSE(s->source);
  // The handle has lost its source by now, so playing it must make a new one. The clip and the
  // callback stay with the handle, which is why the count reaches 2 below.
  s->SetPlaying(true);
  ASSERT_TRUE(s->source);
  EXPECT_TRUE(s->playing());
  EXPECT_EQ(s->source->TimeSamples(), 0);
  EXPECT_EQ(manager->sounds.size(), 1u);  // registered once
  app.Advance(0.2);
  EXPECT_EQ(calls, 2);
}

TEST_F(AudioManagerTest, PlayOrPauseAndStopAllSounds) {
  auto a = manager->PlayNewSound(Clip("a", 1));
  auto b = manager->PlayNewSound(Clip("b", 1));
  app.Step(3);
  a->SetPlaying(true);  // asking a playing sound to play pauses it
  EXPECT_FALSE(a->playing());
  // A paused sound keeps its source and its place, so the position must be unchanged three frames
  // later.
  const std::int64_t at = a->source->TimeSamples();
  app.Step(3);
  EXPECT_EQ(a->source->TimeSamples(), at);
  a->SetPlaying(true);
  EXPECT_TRUE(a->playing());
  // Rewinds to the first sample while keeping the same source.
  a->Reset();
  EXPECT_EQ(a->source->TimeSamples(), 0);
  manager->StopAllSounds();
  EXPECT_FALSE(a->playing());
  EXPECT_FALSE(b->playing());
  // Stopping differs from finishing: the sources stay on the object, whereas a sound that ends by
  // itself has its source removed.
  EXPECT_EQ(SourceCount(), 2);  // stopped, not finished
}

TEST_F(AudioManagerTest, ACallbackThatThrowsIsLoggedAndTheSourceStillGoes) {
  int calls = 0;
  auto bad =
      manager->PlayNewSound(Clip("bad", 0.05), false, false, {*manager, [&](Sound&) {
                                                                ++calls;
                                                                throw std::runtime_error("boom");
                                                              }});
  // Plays alongside the failing one to show that an exception in one callback does not keep the
  // manager from finishing other sounds.
  auto good = manager->PlayNewSound(Clip("good", 0.05));
  app.Advance(0.5);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(bad->source);
  EXPECT_FALSE(good->source);
  EXPECT_TRUE(log->Contains("Sound 'bad' failed when it finished: boom"));
}

}  // namespace

namespace {

// A scene script that plays sounds and waits for them.
class Speaker : public engine::Behaviour {
  ENGINE_COMPONENT(Speaker)

 public:
  // The shared pointer is copied into the coroutine's frame, so the handle lives as long as the
  // wait. The list must outlive the routine.
  engine::Routine SayAndWait(std::shared_ptr<Sound> sound, std::vector<std::string>* seen) {
    // Resumes with true when the sound played to its end and with false when it was stopped, lost
    // its manager or had no source to wait for.
    const bool finished = co_await sound->WhenFinished();
    seen->push_back(finished ? "finished" : "cut");
  }
  // Raised by the callback in the owner test, so a late call would write into the owner's memory.
  int heard = 0;
};

TEST_F(AudioManagerTest, ACallbackWhoseOwnerIsGoneIsNeverCalled) {
  struct Case {
    const char* name;
    bool destroy;
  };
  for (const Case c : {Case{"owner alive", false}, Case{"owner destroyed", true}}) {
    SCOPED_TRACE(c.name);
    // A new speaker for each case, so heard starts at 0 and a single call adds exactly 1 to the
    // count.
    auto& speaker = app.GetWorld().ActiveScene()->CreateObject("Speaker").AddComponent<Speaker>();
    int calls = 0;
    // The callback reaches into its owner as a script's would: called after
    // the owner was freed it would read freed memory.
    auto s =
        manager->PlayNewSound(Clip("word", 0.1), false, false,
                              {speaker, [&calls, &speaker](Sound&) { calls += ++speaker.heard; }});
    app.Step(2);
    // Destroys the whole object after two frames, while the 0.1 second clip is still playing, so
    // the owner is gone before the callback is due.
    if (c.destroy) speaker.Owner().Destroy();
    app.Advance(0.3);
    EXPECT_EQ(calls, c.destroy ? 0 : 1);
    EXPECT_FALSE(s->source) << "the sound finished and let its source go either way";
  }
}

TEST_F(AudioManagerTest, ARoutineAwaitingASoundHearsWhetherItFinished) {
  struct Case {
    const char* name;
    std::function<void(AudioManagerTest&, Sound&)> meanwhile;
    const char* expected;
  };
  const Case cases[] = {
      {"played to its end", [](AudioManagerTest&, Sound&) {}, "finished"},
      {"all sounds stopped", [](AudioManagerTest& t, Sound&) { t.manager->StopAllSounds(); },
       "cut"},
      {"its manager destroyed", [](AudioManagerTest& t, Sound&) { t.manager->Destroy(); }, "cut"},
  };
  engine::Scene& persistent = app.GetWorld().PersistentScene();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The last case destroys the manager. This check gives any case placed after such a one a
    // working manager, and keeps the cases independent of their order.
    if (!manager || manager->IsDestroyPending())
      manager = &cameraObject.AddComponent<AudioManager>();
    // Lives in the persistent scene, apart from the camera object, so what happens to the manager
    // does not end the waiting routine.
    auto& speaker = persistent.CreateObject("Speaker").AddComponent<Speaker>();
    std::vector<std::string> seen;
    auto s = manager->PlayNewSound(Clip("word", 0.2));
    speaker.StartRoutine(speaker.SayAndWait(s, &seen));
    app.Step(3);
    // The sound is still playing after three frames, so an entry here would mean that the wait
    // ended too soon.
    EXPECT_TRUE(seen.empty());
    c.meanwhile(*this, *s);
    app.Advance(0.4);
    EXPECT_EQ(seen, std::vector<std::string>{c.expected});
  }
  // A sound with no source (finished already): answered at once.
  auto& speaker = persistent.CreateObject("Late").AddComponent<Speaker>();
  // Built directly, without a manager, so it has no source and nothing would come later to wake a
  // waiter.
  auto done = std::make_shared<Sound>(Clip("done", 0.1));
  std::vector<std::string> seen;
  speaker.StartRoutine(speaker.SayAndWait(done, &seen));
  // Checked without stepping the application: the routine must have run to its end inside
  // StartRoutine. The answer is "cut" because a handle without a source cannot tell that it once
  // finished.
  EXPECT_EQ(seen, std::vector<std::string>{"cut"});
}

TEST_F(AudioManagerTest, ARoutineWhoseOwnerGoesFirstIsNeverResumedByItsSound) {
  // Sits on the same object as the manager. Destroying this component alone ends its routine and
  // leaves the manager and the sound running.
  auto& speaker = cameraObject.AddComponent<Speaker>();
  std::vector<std::string> seen;
  auto s = manager->PlayNewSound(Clip("word", 0.2));
  speaker.StartRoutine(speaker.SayAndWait(s, &seen));
  app.Step(2);
  speaker.Destroy();
  // Runs well past the 0.2 second clip, so the sound does finish and would resume the routine if
  // it still held on to it.
  app.Advance(0.5);
  EXPECT_TRUE(seen.empty());
  EXPECT_FALSE(s->source) << "the sound itself played on to its end";
}

}  // namespace
