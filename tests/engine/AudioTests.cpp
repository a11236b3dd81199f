// Audio: the mixer's voices (pause, loop, end, stop, volume, overlap), the
// command ring and clip lifetime, the null and SDL devices, the WAV and Ogg
// decoders with hostile files, resampling, and the AudioSource component.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDecoder.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/Mixer.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/audio/SdlAudioDevice.h"
#include "engine/base/CaptureLogSink.h"
#include "engine/base/Log.h"
#include "engine/object/Scene.h"
#include "engine/object/SceneObject.h"
#include "engine/object/World.h"
#include "engine/time/Clock.h"
#include "engine/time/RoutineRunner.h"

namespace engine::test {
namespace {

using Bytes = std::vector<std::uint8_t>;
// The frame counts in the AudioSource tests (800 per 1/60 s) and in the one-minute loop case hold
// for a default rate of 48000 Hz; changing the default means reworking them.
constexpr int kRate = Mixer::kDefaultRate;

// Repeats one frame of samples `frames` times. `frame` must hold one value per channel, in channel
// order, or the sample count will not match the channel count given to Create.
std::shared_ptr<const AudioClip> ConstantClip(int channels, std::int64_t frames,
                                              std::vector<float> frame, int rate = kRate) {
  std::vector<float> samples;
  for (std::int64_t i = 0; i < frames; ++i)
    samples.insert(samples.end(), frame.begin(), frame.end());
  return AudioClip::Create("constant", channels, rate, std::move(samples));
}

// Mono, sample i = i / 2^16: every frame tells where in the clip it came from.
std::shared_ptr<const AudioClip> RampClip(std::int64_t frames) {
  // Dividing by a power of two is exact in a float for indexes up to 2^24, so tests can compare
  // mixer output with == and an error of a single frame shows up.
  std::vector<float> samples(static_cast<std::size_t>(frames));
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<float>(i) / 65536.0f;
  return AudioClip::Create("ramp", 1, kRate, std::move(samples));
}

std::vector<float> MixFrames(Mixer& mixer, int frames) {
  // The buffer starts at -9, a value no clip here contains. A mix that leaves a frame unwritten,
  // or adds to the buffer instead of overwriting it, therefore fails the comparisons, including
  // those that expect silence.
  std::vector<float> out(static_cast<std::size_t>(frames) * Mixer::kOutputChannels, -9.0f);
  mixer.Mix(out.data(), frames);
  return out;
}

// Matches a fragment rather than the whole text, so the tests pin down the telling part of a
// message and leave the rest of its wording free.
bool HasMessage(const CaptureLogSink& sink, LogLevel level, const std::string& fragment) {
  for (const auto& m : sink.Messages(level))
    if (m.find(fragment) != std::string::npos) return true;
  return false;
}

class AudioTestBase : public ::testing::Test {
 protected:
  // The sink's initialiser has already run when this body executes, so the log receives a live
  // sink. Because the log is declared after the sink, it is also destroyed before the fixture lets
  // go of the sink.
  AudioTestBase() { log.AddSink(sink); }
  std::shared_ptr<CaptureLogSink> sink = std::make_shared<CaptureLogSink>();
  Log log;
};

// ------------------------------------------------------------------ mixer

class MixerTest : public AudioTestBase {
 protected:
  // The mixer keeps working with the base fixture's log, which is built before it and destroyed
  // after it.
  Mixer mixer{log};
};

// Follows one voice through 1000 frames played, 500 paused and 250 resumed. The final position
// must be 1250, and the resumed output must start at clip frame 1000 with nothing skipped or
// repeated.
TEST_F(MixerTest, PauseHoldsThePositionAndResumeContinuesFromIt) {
  auto clip = RampClip(kRate);
  const VoiceId voice = mixer.Play(clip);
  ASSERT_NE(voice, kNoVoice);
  EXPECT_TRUE(mixer.IsPlaying(voice));  // before the audio side has seen it
  MixFrames(mixer, 1000);
  EXPECT_EQ(mixer.Position(voice), 1000);

  // The paused state has to read back straight after the call, before another mix has run.
  mixer.Pause(voice);
  EXPECT_TRUE(mixer.IsPaused(voice));
  EXPECT_FALSE(mixer.IsPlaying(voice));
  const auto silent = MixFrames(mixer, 500);
  EXPECT_EQ(mixer.Position(voice), 1000);
  EXPECT_TRUE(std::all_of(silent.begin(), silent.end(), [](float s) { return s == 0.0f; }));

  mixer.Resume(voice);
  const auto resumed = MixFrames(mixer, 250);
  EXPECT_EQ(mixer.Position(voice), 1250);
  EXPECT_TRUE(mixer.IsPlaying(voice));
  EXPECT_FALSE(mixer.IsPaused(voice));
  // A mono clip at full volume is copied unscaled to left (2k) and right (2k + 1), so both must
  // equal the source sample bit for bit.
  for (int k = 0; k < 250; ++k) {
    ASSERT_EQ(resumed[2 * k], clip->Data()[1000 + k]) << "frame " << k;
    ASSERT_EQ(resumed[2 * k + 1], clip->Data()[1000 + k]) << "frame " << k;
  }
}

// One way of running a voice towards or past its clip's length. `blocks` lists the sizes in frames
// of successive Mix calls; the last three fields are the state expected afterwards.
struct EndCase {
  const char* name;
  std::int64_t clipFrames;
  bool loop;
  std::vector<int> blocks;
  bool playing;
  bool ended;
  // A voice that ended reports the clip length, not 0. A looping voice reports the position modulo
  // the length: 600 + 600 frames of a 1000-frame loop give 200.
  std::int64_t position;
};
void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class MixerEndTest : public MixerTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(MixerEndTest, NonLoopingVoicesStopAtTheirLengthAndLoopingOnesWrap) {
  const EndCase& c = GetParam();
  const VoiceId voice = mixer.Play(RampClip(c.clipFrames), c.loop);
  for (int block : c.blocks) MixFrames(mixer, block);
  EXPECT_EQ(mixer.IsPlaying(voice), c.playing);
  EXPECT_EQ(mixer.IsEnded(voice), c.ended);
  EXPECT_EQ(mixer.Position(voice), c.position);
}

// The boundary belongs to the end: mixing exactly 1000 of 1000 frames already counts as ended, or
// as position 0 when looping. LoopManyTimesInOneBlock wraps three times within one call, 1000 - 3
// * 300 = 100. LoopForAMinute mixes 3600 blocks of 800 frames, which is 600 whole passes of 4800,
// so any drift would show as a position other than 0. The empty clip must read as ended even
// though loop is set.
INSTANTIATE_TEST_SUITE_P(
    Voices, MixerEndTest,
    ::testing::Values(EndCase{"PastTheEnd", 1000, false, {600, 600}, false, true, 1000},
                      EndCase{"ExactlyAtTheEnd", 1000, false, {1000}, false, true, 1000},
                      EndCase{"OneShortOfTheEnd", 1000, false, {999}, true, false, 999},
                      EndCase{"LoopPastTheEnd", 1000, true, {600, 600}, true, false, 200},
                      EndCase{"LoopExactlyAtTheEnd", 1000, true, {1000}, true, false, 0},
                      EndCase{"LoopManyTimesInOneBlock", 300, true, {1000}, true, false, 100},
                      EndCase{"LoopForAMinute", 4800, true, std::vector<int>(60 * 60, 800), true,
                              false, 0},
                      EndCase{"EmptyClip", 0, true, {10}, false, true, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The wraps fall at output frames 300, 600 and 900, inside a single block. Comparing with k % 300
// catches a gap, a repeated frame or a block cut off at the seam.
TEST_F(MixerTest, LoopingOutputRestartsFromTheFirstSample) {
  auto clip = RampClip(300);
  mixer.Play(clip, true);
  const auto out = MixFrames(mixer, 1000);
  for (int k = 0; k < 1000; ++k) ASSERT_EQ(out[2 * k], clip->Data()[k % 300]) << "frame " << k;
}

TEST_F(MixerTest, OutputAfterTheEndIsSilence) {
  mixer.Play(ConstantClip(1, 100, {0.5f}));
  const auto out = MixFrames(mixer, 200);
  // Frame 99 is the clip's last and frame 100 the first after it, so these two lines pin the end
  // to the exact frame within one block.
  EXPECT_EQ(out[2 * 99], 0.5f);
  EXPECT_EQ(out[2 * 100], 0.0f);
  EXPECT_EQ(out[2 * 199 + 1], 0.0f);
}

// Left is 0.25 + 0.125 = 0.375 and right is 0.25 - 0.0625 = 0.1875. These are binary fractions, so
// the sums are exact and can be compared with ==.
TEST_F(MixerTest, OverlappingOneShotsSumAndMonoFeedsBothChannels) {
  const VoiceId mono = mixer.PlayOneShot(ConstantClip(1, 100, {0.25f}));
  const VoiceId stereo = mixer.PlayOneShot(ConstantClip(2, 200, {0.125f, -0.0625f}));
  ASSERT_NE(mono, kNoVoice);
  ASSERT_NE(stereo, kNoVoice);
  const auto out = MixFrames(mixer, 150);
  EXPECT_EQ(out[0], 0.375f);
  EXPECT_EQ(out[1], 0.1875f);
  EXPECT_EQ(out[2 * 99], 0.375f);
  EXPECT_EQ(out[2 * 100], 0.125f);  // the mono one has ended
  EXPECT_EQ(out[2 * 100 + 1], -0.0625f);
  EXPECT_FALSE(mixer.IsPlaying(mono));
  EXPECT_TRUE(mixer.IsPlaying(stereo));
  mixer.Update();  // a finished one-shot frees its voice
  // The stereo clip is at frame 150 of 200 and still holds its voice; the mono one's has been
  // given back without a call to Stop.
  EXPECT_EQ(mixer.BusyVoiceCount(), 1);
}

TEST_F(MixerTest, StopResetsThePositionAndRetiresTheId) {
  const VoiceId voice = mixer.Play(RampClip(kRate));
  MixFrames(mixer, 500);
  // Stop shows at once to the caller, position 0 and not playing, although the voice's slot is
  // still waiting for the audio side.
  mixer.Stop(voice);
  EXPECT_EQ(mixer.Position(voice), 0);
  EXPECT_FALSE(mixer.IsPlaying(voice));
  // The order matters: the mix lets the audio side see the stop, and the Update after it takes the
  // slot back. Only then is the busy count checked.
  MixFrames(mixer, 10);
  mixer.Update();
  EXPECT_EQ(mixer.BusyVoiceCount(), 0);

  // The slot is reused; the old id must not reach the new voice.
  const VoiceId next = mixer.Play(RampClip(kRate));
  MixFrames(mixer, 10);
  EXPECT_NE(next, voice);
  EXPECT_FALSE(mixer.IsPlaying(voice));
  EXPECT_EQ(mixer.Position(voice), 0);
  // Pausing through the retired id must do nothing. If ids were plain slot numbers, this call
  // would silence the new voice.
  mixer.Pause(voice);
  EXPECT_TRUE(mixer.IsPlaying(next));
  EXPECT_EQ(mixer.Position(next), 10);
}

// `expected` is the output for a sample of 0.4 at the requested volume, so a volume of 2 that is
// held to 1 gives 0.4 and not 0.8.
struct VolumeCase {
  float volume;
  float expected;
};
void PrintTo(const VolumeCase& c, std::ostream* os) { *os << "volume " << c.volume; }

class MixerVolumeTest : public MixerTest, public ::testing::WithParamInterface<VolumeCase> {};

// Covers both ways of giving a volume: as an argument to Play and through SetVolume. With 0.5 the
// first voice alone gives 0.2, then both together give 0.4. The first clip has 10 frames, so it is
// still sounding in the second mix.
TEST_P(MixerVolumeTest, VolumeScalesTheOutputWithinZeroToOne) {
  const VolumeCase& c = GetParam();
  mixer.Play(ConstantClip(1, 10, {0.4f}), false, c.volume);
  EXPECT_FLOAT_EQ(MixFrames(mixer, 1)[0], c.expected);

  // The same volume set on a second, already playing voice adds as much again.
  const VoiceId changed = mixer.Play(ConstantClip(1, 10, {0.4f}));
  // The new volume is expected in full on the first frame mixed after the call; a gradual fade
  // towards it would fail here.
  mixer.SetVolume(changed, c.volume);
  const auto out = MixFrames(mixer, 1);
  EXPECT_FLOAT_EQ(out[0], 2 * c.expected);
}

// Volumes outside 0 to 1 are held to the nearest limit, and a NaN counts as silence instead of
// spreading into the output.
INSTANTIATE_TEST_SUITE_P(Voices, MixerVolumeTest,
                         ::testing::Values(VolumeCase{1.0f, 0.4f}, VolumeCase{0.5f, 0.2f},
                                           VolumeCase{0.0f, 0.0f}, VolumeCase{-1.0f, 0.0f},
                                           VolumeCase{2.0f, 0.4f}, VolumeCase{std::nanf(""), 0.0f}),
                         [](const auto& info) {
                           const float v = info.param.volume;
                           // NaN is handled before the cast below, because converting it to int is
                           // undefined. Test names may not contain a minus sign or a dot, so -1
                           // becomes Minus100Percent.
                           if (std::isnan(v)) return std::string("NotANumber");
                           return (v < 0 ? "Minus" : "") +
                                  std::to_string(static_cast<int>(std::abs(v) * 100)) + "Percent";
                         });

// `target` is what the caller asks for and may lie outside the clip; `position` is where the voice
// must end up.
struct PositionCase {
  const char* name;
  bool loop;
  std::int64_t target;
  std::int64_t position;
  bool ended;
};
void PrintTo(const PositionCase& c, std::ostream* os) { *os << c.name; }

class MixerPositionTest : public MixerTest, public ::testing::WithParamInterface<PositionCase> {};

TEST_P(MixerPositionTest, SetPositionLandsInsideTheClip) {
  const PositionCase& c = GetParam();
  auto clip = RampClip(1000);
  const VoiceId voice = mixer.Play(clip, c.loop);
  mixer.Pause(voice);  // hold still so the position reads back as set
  mixer.SetPosition(voice, c.target);
  // The position must already be corrected when read on the calling side, and must not change once
  // the mix has applied the command. The two sides therefore have to follow the same clamping and
  // wrapping rule.
  EXPECT_EQ(mixer.Position(voice), c.position) << "before the audio side caught up";
  MixFrames(mixer, 16);
  EXPECT_EQ(mixer.Position(voice), c.position);
  EXPECT_EQ(mixer.IsEnded(voice), c.ended);
  // A position set at the clip length has ended the voice, so there is nothing to resume.
  // Otherwise the first frame heard must be the clip frame at the corrected position.
  if (!c.ended) {
    mixer.Resume(voice);
    EXPECT_EQ(MixFrames(mixer, 1)[0], clip->Data()[static_cast<std::size_t>(c.position)]);
  }
}

// On a 1000-frame clip, -3 becomes 0 and 5000 becomes 1000, which counts as ended. With loop set,
// 2500 wraps to 500 instead of ending.
INSTANTIATE_TEST_SUITE_P(Voices, MixerPositionTest,
                         ::testing::Values(PositionCase{"Inside", false, 500, 500, false},
                                           PositionCase{"Negative", false, -3, 0, false},
                                           PositionCase{"PastTheEnd", false, 5000, 1000, true},
                                           PositionCase{"LoopWraps", true, 2500, 500, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Sends three times as many commands as the ring holds, plus the Play itself. The surplus has to
// wait on the caller's side and follow later, with none lost and none overtaking another.
TEST_F(MixerTest, CommandsBeyondTheRingCapacityAreKeptInOrder) {
  const VoiceId voice = mixer.Play(ConstantClip(1, 100, {1.0f}));
  const int count = static_cast<int>(Mixer::kCommandCapacity) * 3;
  // Only the very last command carries 0.25, so the output level tells whether the end of the
  // queue has arrived.
  for (int i = 0; i < count; ++i) mixer.SetVolume(voice, i == count - 1 ? 0.25f : 0.75f);
  mixer.Update();
  EXPECT_EQ(MixFrames(mixer, 1)[0], 0.75f) << "the ring delivers the first batch";
  // Each round refills the ring with waiting commands and lets a mix drain it. The six one-frame
  // mixes in this test stay well inside the 100-frame clip, so the voice cannot end before the
  // last check.
  for (int i = 0; i < 4; ++i) {
    mixer.Update();
    MixFrames(mixer, 1);
  }
  EXPECT_EQ(MixFrames(mixer, 1)[0], 0.25f) << "the last command arrives last";
}

TEST_F(MixerTest, AClipIsReleasedOnlyAfterTheAudioSideLetGoOfIt) {
  auto clip = RampClip(1000);
  std::weak_ptr<const AudioClip> watch = clip;
  // The clip is moved in, so the mixer's side holds the remaining strong references and `watch`
  // expires exactly when the last of them is dropped.
  const VoiceId voice = mixer.Play(std::move(clip));
  MixFrames(mixer, 10);
  mixer.Stop(voice);
  // This Update runs before a mix has seen the stop, so it must keep the clip alive. Releasing
  // here could free samples while the audio thread is still reading them.
  mixer.Update();
  EXPECT_FALSE(watch.expired()) << "the audio side may still be reading it";
  // The mix acknowledges the stop, and the Update after it may then drop the clip.
  MixFrames(mixer, 10);
  mixer.Update();
  EXPECT_TRUE(watch.expired());

  // The same rule for a voice that ends by itself: 200 frames run past the 100-frame clip, and one
  // Update afterwards releases both clip and voice without a Stop.
  auto shot = RampClip(100);
  std::weak_ptr<const AudioClip> watchShot = shot;
  mixer.PlayOneShot(std::move(shot));
  MixFrames(mixer, 200);
  mixer.Update();
  EXPECT_TRUE(watchShot.expired());
  EXPECT_EQ(mixer.BusyVoiceCount(), 0);
}

// The mixer does no resampling of its own. A clip has to be at the mixer's rate already, which the
// decoder arranges through its target rate argument. A null clip is refused in the same way, by
// returning kNoVoice.
TEST_F(MixerTest, AClipAtAnotherRateIsRefused) {
  EXPECT_EQ(mixer.Play(ConstantClip(1, 10, {0.5f}, 22050)), kNoVoice);
  EXPECT_TRUE(HasMessage(*sink, LogLevel::Error, "'constant' is at 22050 Hz"));
  EXPECT_EQ(mixer.Play(nullptr), kNoVoice);
}

TEST_F(MixerTest, RunningOutOfVoicesWarnsOnceAndRecoversWhenOneFrees) {
  std::vector<VoiceId> voices;
  // The filling voices loop, so none of them ends and frees its slot during the test.
  for (int i = 0; i < Mixer::kMaxVoices; ++i) voices.push_back(mixer.Play(RampClip(100), true));
  EXPECT_EQ(std::count(voices.begin(), voices.end(), kNoVoice), 0);
  EXPECT_EQ(mixer.Play(RampClip(100)), kNoVoice);
  EXPECT_EQ(mixer.Play(RampClip(100)), kNoVoice);
  // Two refused calls, one warning: a game that keeps asking while the voices are full must not
  // flood the log.
  EXPECT_EQ(sink->Messages(LogLevel::Warning).size(), 1u);
  mixer.Stop(voices[7]);
  EXPECT_EQ(mixer.Play(RampClip(100)), kNoVoice) << "the slot is reused only after the ack";
  // One mixed frame is enough to acknowledge the stop. No Update follows, so Play itself has to be
  // able to claim the freed slot.
  MixFrames(mixer, 1);
  EXPECT_NE(mixer.Play(RampClip(100)), kNoVoice);
}

// ------------------------------------------------------------------ devices

struct StepCase {
  // Both are whole numbers, but their quotient, the frames mixed per step, often is not.
  int rate;
  int framesPerSecond;
};
void PrintTo(const StepCase& c, std::ostream* os) {
  *os << c.rate << " Hz at " << c.framesPerSecond << " fps";
}

class NullDeviceTest : public AudioTestBase, public ::testing::WithParamInterface<StepCase> {};

// Most steps do not come out at a whole number of samples, so the device has to carry the
// remainder over. At 44100 Hz and 144 steps a second a step is 306.25 frames; cutting it to 306
// each time would give 44064 after a second, 36 short. Rounding in 1.0 / framesPerSecond must not
// cost a frame either.
TEST_P(NullDeviceTest, OneSecondOfFramesIsExactlyOneSecondOfSamples) {
  const StepCase& c = GetParam();
  Mixer mixer(log, c.rate);
  NullAudioDevice device(mixer, log);
  // Three seconds of clip for one second of playing, so the position cannot be stopped by the
  // clip's end and must match the device's count.
  auto clip = AudioClip::Create("long", 1, c.rate, std::vector<float>(c.rate * 3, 0.1f));
  const VoiceId voice = mixer.Play(clip);
  for (int i = 0; i < c.framesPerSecond; ++i) device.Advance(1.0 / c.framesPerSecond);
  EXPECT_EQ(device.FramesMixed(), c.rate);
  EXPECT_EQ(mixer.Position(voice), c.rate);
}

INSTANTIATE_TEST_SUITE_P(Rates, NullDeviceTest,
                         ::testing::Values(StepCase{48000, 60}, StepCase{44100, 144},
                                           StepCase{22050, 60}, StepCase{48000, 7},
                                           StepCase{48000, 50}),
                         [](const auto& info) {
                           return std::to_string(info.param.rate) + "HzAt" +
                                  std::to_string(info.param.framesPerSecond) + "Fps";
                         });

// Negative, NaN and infinite steps mix nothing. A finite but huge step is shortened to
// kMaxAdvanceSeconds with a warning, so it cannot keep the caller mixing practically without end.
TEST_F(AudioTestBase, NullDeviceIgnoresBadStepsAndCutsAbsurdOnes) {
  Mixer mixer(log);
  NullAudioDevice device(mixer, log);
  device.Advance(-1);
  device.Advance(std::numeric_limits<double>::quiet_NaN());
  device.Advance(std::numeric_limits<double>::infinity());
  EXPECT_EQ(device.FramesMixed(), 0);
  device.Advance(1e12);
  EXPECT_EQ(device.FramesMixed(),
            static_cast<std::int64_t>(NullAudioDevice::kMaxAdvanceSeconds) * kRate);
  EXPECT_TRUE(HasMessage(*sink, LogLevel::Warning, "cut to"));
}

// The last argument asks for headless operation. The caller gets a working device at the mixer's
// rate rather than null, so it needs no special case.
TEST_F(AudioTestBase, HeadlessOpenGivesTheNullDevice) {
  Mixer mixer(log);
  auto device = AudioDevice::Open(mixer, log, true);
  ASSERT_NE(device, nullptr);
  EXPECT_TRUE(device->IsNull());
  EXPECT_EQ(device->Rate(), kRate);
}

TEST_F(AudioTestBase, SdlDeviceOnTheDummyDriverOpensOrFailsCleanly) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  Mixer mixer(log);
  auto device = SdlAudioDevice::Open(mixer, log);
  // Both outcomes are allowed, because the machine running the tests may lack the dummy driver.
  // The test report records which branch was taken.
  RecordProperty("opened", device ? "yes" : "no");
  if (!device) {
    // Failing cleanly means returning null and leaving a warning in the log, not an error.
    EXPECT_TRUE(HasMessage(*sink, LogLevel::Warning, "Audio:"));
    return;
  }
  EXPECT_FALSE(device->IsNull());
  EXPECT_EQ(device->Rate(), kRate);
  // The driver's thread should pull from the mixer; give it a few seconds at most.
  const VoiceId voice = mixer.Play(RampClip(kRate), true);
  // Mixing happens on another thread at its own pace, so the test polls for progress. The deadline
  // turns a driver that never pulls into a failed check below instead of a hang.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (mixer.Position(voice) == 0 && std::chrono::steady_clock::now() < deadline) {
    device->Advance(0);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_GT(mixer.Position(voice), 0);
  device.reset();  // closes before the mixer goes
}

// ------------------------------------------------------------------ WAV bytes

void Put16(Bytes& b, std::uint32_t v) {
  // Written low byte first, as RIFF requires, whatever the byte order of the machine: 0x1234
  // becomes 34 12. Bits above the lowest 16 are dropped.
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(Bytes& b, std::uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
// Copies exactly four characters without a terminator, so `tag` must be at least four long; "fmt "
// needs its trailing space.
void PutTag(Bytes& b, const char* tag) { b.insert(b.end(), tag, tag + 4); }

// Describes the header MakeWav writes. The cases fill it by position, such as {1, 1, kRate, 8}, so
// the field order must stay. In a WAV file format 1 is integer PCM and 3 is IEEE float.
struct WavFormat {
  std::uint16_t format = 1;
  int channels = 1;
  std::uint32_t rate = kRate;
  int bits = 16;
  // Writes the longer WAVE_FORMAT_EXTENSIBLE header, where the real format moves from the first
  // field into the sub-format field.
  bool extensible = false;
};

// A WAV file: RIFF header, optional odd-sized chunk, fmt, data.
Bytes MakeWav(const WavFormat& f, const Bytes& data, bool oddChunkFirst = false) {
  // The fmt chunk and the body are built separately first, because the size in front of each has
  // to be known before it is written.
  Bytes fmt;
  Put16(fmt, f.extensible ? 0xFFFE : f.format);
  Put16(fmt, static_cast<std::uint32_t>(f.channels));
  Put32(fmt, f.rate);
  // Bytes per frame over all channels: 16-bit stereo gives 2 * 16 / 8 = 4, and the byte rate below
  // is that times the sample rate.
  const std::uint32_t block = static_cast<std::uint32_t>(f.channels * f.bits / 8);
  Put32(fmt, f.rate * block);
  Put16(fmt, block);
  Put16(fmt, static_cast<std::uint32_t>(f.bits));
  if (f.extensible) {
    // The extension is 22 bytes: 2 for the valid bits, 4 for the channel mask and 16 for the
    // sub-format, whose first two bytes carry the format code. The other 14 are written as zeros
    // here.
    Put16(fmt, 22);
    Put16(fmt, static_cast<std::uint32_t>(f.bits));
    Put32(fmt, 0);
    Put16(fmt, f.format);
    for (int i = 0; i < 14; ++i) fmt.push_back(0);
  }
  Bytes body;
  PutTag(body, "WAVE");
  if (oddChunkFirst) {
    PutTag(body, "LIST");
    // The stored size leaves out the pad byte. A reader that moves on by 3 instead of 4 would find
    // the next tag one byte early and miss the fmt chunk.
    Put32(body, 3);
    body.insert(body.end(), {'a', 'b', 'c', 0});  // three bytes and the pad byte
  }
  PutTag(body, "fmt ");
  Put32(body, static_cast<std::uint32_t>(fmt.size()));
  body.insert(body.end(), fmt.begin(), fmt.end());
  PutTag(body, "data");
  Put32(body, static_cast<std::uint32_t>(data.size()));
  body.insert(body.end(), data.begin(), data.end());
  Bytes file;
  PutTag(file, "RIFF");
  // The RIFF size counts what follows it, including the WAVE tag, but not its own eight-byte
  // header.
  Put32(file, static_cast<std::uint32_t>(body.size()));
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

// Writes the lowest `bits` bits of each value, low byte first. Negative values come out in two's
// complement: -8192 at 16 bits is 0xE000, written as 00 E0. At 8 bits WAV samples are unsigned, so
// callers pass 0 to 255.
Bytes Pcm(int bits, std::vector<std::int64_t> values) {
  Bytes b;
  for (std::int64_t v : values)
    for (int i = 0; i < bits / 8; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  return b;
}

// memcpy takes over the bit pattern unchanged, so NaN and infinity reach the file as they are.
Bytes Floats(std::vector<float> values) {
  Bytes b;
  for (float v : values) {
    std::uint32_t raw = 0;
    std::memcpy(&raw, &v, sizeof raw);
    Put32(b, raw);
  }
  return b;
}

// Offsets into MakeWav's output, for breaking one field at a time.
constexpr std::size_t kFmtSizeAt = 16;
// The offsets follow from the plain layout: a 12-byte RIFF header, the fmt tag at 12, its size at
// 16 and its 16-byte content from 20 to 35, then the data tag at 36, its size at 40 and the
// samples from 44. They do not hold for files made with the extensible header or with the odd
// chunk in front.
constexpr std::size_t kChannelsAt = 22;
constexpr std::size_t kRateAt = 24;
constexpr std::size_t kBlockAt = 32;
constexpr std::size_t kBitsAt = 34;
constexpr std::size_t kDataSizeAt = 40;

// Overwrites bytes in place without a bounds check, so the buffer must already reach past `at`.
void Poke16(Bytes& b, std::size_t at, std::uint32_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void Poke32(Bytes& b, std::size_t at, std::uint32_t v) {
  Poke16(b, at, v & 0xFFFF);
  Poke16(b, at + 2, v >> 16);
}

// `data` is the raw content of the data chunk; `expected` lists the decoded samples with the
// channels interleaved.
struct WavCase {
  const char* name;
  WavFormat format;
  Bytes data;
  std::vector<float> expected;
  bool oddChunkFirst = false;
};
void PrintTo(const WavCase& c, std::ostream* os) { *os << c.name; }

class WavDecodeTest : public AudioTestBase, public ::testing::WithParamInterface<WavCase> {};

TEST_P(WavDecodeTest, EachSampleFormatDecodesToFloats) {
  const WavCase& c = GetParam();
  // The target rate equals the file's, so no resampling happens and samples can be compared one to
  // one.
  auto clip = AudioDecoder::Decode(MakeWav(c.format, c.data, c.oddChunkFirst), "sound", kRate, log);
  ASSERT_NE(clip, nullptr) << ::testing::PrintToString(sink->Messages());
  EXPECT_EQ(clip->Name(), "sound");
  EXPECT_EQ(clip->Channels(), c.format.channels);
  EXPECT_EQ(clip->Frequency(), kRate);
  // Samples() counts frames, not single values: four values in stereo are two samples, while
  // Data() still holds four.
  EXPECT_EQ(clip->Samples(), static_cast<std::int64_t>(c.expected.size()) / c.format.channels);
  ASSERT_EQ(clip->Data().size(), c.expected.size());
  for (std::size_t i = 0; i < c.expected.size(); ++i)
    EXPECT_FLOAT_EQ(clip->Data()[i], c.expected[i]) << "sample " << i;
}

// Signed formats are divided by 2^(bits - 1), so at 16 bits 16384 / 32768 = 0.5 and the lowest
// value gives exactly -1. Unsigned 8-bit is centred first: (192 - 128) / 128 = 0.5, and 255 gives
// 127/128. Float samples pass through, with NaN and infinity replaced by 0. In the last case 6
// bytes hold one 4-byte stereo frame and half of another, and the half is dropped.
INSTANTIATE_TEST_SUITE_P(
    Formats, WavDecodeTest,
    ::testing::Values(
        WavCase{"Unsigned8",
                {1, 1, kRate, 8},
                Pcm(8, {0, 128, 255, 192}),
                {-1.0f, 0.0f, 127.0f / 128.0f, 0.5f}},
        WavCase{"Signed16",
                {1, 1, kRate, 16},
                Pcm(16, {-32768, 0, 16384, -8192}),
                {-1.0f, 0.0f, 0.5f, -0.25f}},
        WavCase{"Signed24",
                {1, 1, kRate, 24},
                Pcm(24, {-8388608, 0, 4194304, -2097152}),
                {-1.0f, 0.0f, 0.5f, -0.25f}},
        WavCase{"Signed32",
                {1, 1, kRate, 32},
                Pcm(32, {std::numeric_limits<std::int32_t>::min(), 0, 1 << 30, -(1 << 29)}),
                {-1.0f, 0.0f, 0.5f, -0.25f}},
        WavCase{"Float32",
                {3, 1, kRate, 32},
                Floats({-1.0f, 0.25f, 0.5f, 0.75f}),
                {-1.0f, 0.25f, 0.5f, 0.75f}},
        WavCase{"Float32NotFiniteIsSilence",
                {3, 1, kRate, 32},
                Floats({std::nanf(""), std::numeric_limits<float>::infinity(), 0.5f}),
                {0.0f, 0.0f, 0.5f}},
        WavCase{"Stereo16KeepsItsChannels",
                {1, 2, kRate, 16},
                Pcm(16, {16384, -16384, 0, 8192}),
                {0.5f, -0.5f, 0.0f, 0.25f}},
        WavCase{"Extensible16", {1, 2, kRate, 16, true}, Pcm(16, {16384, -16384}), {0.5f, -0.5f}},
        WavCase{"OddChunkBeforeFmtIsSkippedWithItsPad",
                {1, 1, kRate, 16},
                Pcm(16, {16384, 0}),
                {0.5f, 0.0f},
                true},
        WavCase{"TrailingPartialFrameIsDropped",
                {1, 2, kRate, 16},
                Pcm(16, {16384, 0, 8192}),
                {0.5f, 0.0f}}),
    [](const auto& info) { return std::string(info.param.name); });

// `bytes` is a function, so a file is built when its test runs and not while the cases are being
// registered. `error` is the part of the message that tells this fault from the others.
struct HostileCase {
  const char* name;
  std::function<Bytes()> bytes;
  const char* error;
};
void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

// A 52-byte file, 44 of header and 8 of samples, which decodes without error until a case damages
// it.
Bytes ValidWav() { return MakeWav({}, Pcm(16, {1, 2, 3, 4})); }

// One Ogg page (no checksum) holding `packet` as the stream's first packet.
Bytes OggFirstPage(const std::string& packet) {
  // The 27 fixed bytes of an Ogg page header: the capture pattern, version 0, flag 2 for the first
  // page of a stream, an 8-byte position, serial number 1, page number 0, a zero checksum and a
  // segment count of 1.
  Bytes b{'O', 'g', 'g', 'S', 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  // One length byte describes the whole packet, so it must be shorter than 255 bytes; 255 would
  // mean that the packet continues in another segment.
  b.push_back(static_cast<std::uint8_t>(packet.size()));
  b.insert(b.end(), packet.begin(), packet.end());
  return b;
}

// Applies one change to a fresh valid file, so what the decoder complains about can be traced to
// that change alone.
Bytes Broken(std::function<void(Bytes&)> change) {
  Bytes b = ValidWav();
  change(b);
  return b;
}

class HostileDecodeTest : public AudioTestBase,
                          public ::testing::WithParamInterface<HostileCase> {};

// A bad file must yield null, an error naming the clip so that the asset can be found, and the
// specific reason. Checking the reason makes sure that the file was refused for the intended fault
// and not for an earlier one.
TEST_P(HostileDecodeTest, BadFilesGiveANamedErrorAndNoClip) {
  const HostileCase& c = GetParam();
  EXPECT_EQ(AudioDecoder::Decode(c.bytes(), "hostile", kRate, log), nullptr);
  EXPECT_TRUE(HasMessage(*sink, LogLevel::Error, "Audio clip 'hostile'"))
      << ::testing::PrintToString(sink->Messages());
  EXPECT_TRUE(HasMessage(*sink, LogLevel::Error, c.error))
      << ::testing::PrintToString(sink->Messages());
}

// CutInsideFmt keeps 30 bytes, so 10 of the 16 fmt bytes remain. CutInsideData leaves 5 of the 8
// bytes announced. The sizes close to 2^32 would wrap to a small offset if added to a position in
// 32 bits, so they test that the bounds check itself cannot overflow.
INSTANTIATE_TEST_SUITE_P(
    Files, HostileDecodeTest,
    ::testing::Values(
        HostileCase{"Empty", [] { return Bytes{}; }, "not a WAV or Ogg"},
        HostileCase{"Garbage", [] { return Bytes{'M', 'T', 'h', 'd', 0, 0}; }, "not a WAV or Ogg"},
        HostileCase{"RiffOnly",
                    [] {
                      // The tag is right but the file ends there, so the decoder has to check the
                      // length before it looks for WAVE at offset 8.
                      return Bytes{'R', 'I', 'F', 'F'};
                    },
                    "not a WAVE file"},
        HostileCase{"NotWave",
                    [] { return Broken([](Bytes& b) { std::memcpy(&b[8], "AVI ", 4); }); },
                    "not a WAVE file"},
        HostileCase{"CutInsideFmt", [] { return Broken([](Bytes& b) { b.resize(30); }); },
                    "runs past the end"},
        HostileCase{"CutInsideData",
                    [] { return Broken([](Bytes& b) { b.resize(b.size() - 3); }); },
                    "'data' of 8 bytes runs past the end"},
        HostileCase{"HugeDataSize",
                    [] { return Broken([](Bytes& b) { Poke32(b, kDataSizeAt, 0xFFFFFFF0u); }); },
                    "runs past the end"},
        HostileCase{"HugeFmtSize",
                    [] { return Broken([](Bytes& b) { Poke32(b, kFmtSizeAt, 0xFFFFFFFFu); }); },
                    "runs past the end"},
        HostileCase{"ShortFmt",
                    [] {
                      Bytes b;
                      PutTag(b, "RIFF");
                      // 12 is the WAVE tag plus the eight-byte header of an empty fmt chunk. The
                      // sizes agree with the file, so it must be refused for the missing format
                      // fields and not for running past the end.
                      Put32(b, 12);
                      PutTag(b, "WAVE");
                      PutTag(b, "fmt ");
                      Put32(b, 0);
                      return b;
                    },
                    "no valid 'fmt ' chunk"},
        HostileCase{"NoData",
                    [] { return Broken([](Bytes& b) { std::memcpy(&b[36], "junk", 4); }); },
                    "no 'data' chunk"},
        HostileCase{"NineChannels",
                    [] { return Broken([](Bytes& b) { Poke16(b, kChannelsAt, 9); }); },
                    "9 channels"},
        HostileCase{"ZeroChannels",
                    [] { return Broken([](Bytes& b) { Poke16(b, kChannelsAt, 0); }); },
                    "0 channels"},
        HostileCase{"RateTooLow", [] { return Broken([](Bytes& b) { Poke32(b, kRateAt, 4000); }); },
                    "sample rate 4000 Hz"},
        HostileCase{"RateTooHigh",
                    [] { return Broken([](Bytes& b) { Poke32(b, kRateAt, 0xFFFFFFFFu); }); },
                    "sample rate"},
        HostileCase{"TwelveBits", [] { return Broken([](Bytes& b) { Poke16(b, kBitsAt, 12); }); },
                    "unsupported encoding"},
        HostileCase{"Float64",
                    [] {
                      // The header is consistent and the 16 bytes are two whole samples; only the
                      // 64-bit width is unsupported.
                      return MakeWav({3, 1, kRate, 64}, Bytes(16, 0));
                    },
                    "unsupported encoding"},
        HostileCase{"ZeroBlockAlign",
                    [] { return Broken([](Bytes& b) { Poke16(b, kBlockAt, 0); }); },
                    "block size 0"},
        HostileCase{"OverFifteenMinutes",
                    [] {
                      // One frame over the limit: 15 * 60 * 8000 + 1 = 7200001. Mono 8-bit at 8000
                      // Hz keeps that to about 7 MB, and 128 is silence in unsigned 8-bit.
                      return MakeWav({1, 1, 8000, 8},
                                     Bytes(static_cast<std::size_t>(15 * 60 * 8000 + 1), 128));
                    },
                    "longer than 15 minutes"},
        HostileCase{"OggHeaderOnly",
                    [] { return Bytes{'O', 'g', 'g', 'S', 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 1}; },
                    "its first page is cut short"},
        // Other codecs in an Ogg file are named, not called damaged.
        HostileCase{"OggOpus", [] { return OggFirstPage("OpusHead\x01\x02"); },
                    "an Ogg Opus file; only Ogg Vorbis is played"},
        HostileCase{"OggFlac",
                    [] {
                      // The literal is split because a hex escape takes in as many hex digits as
                      // follow; written together, the F of FLAC would become part of \x7f.
                      return OggFirstPage(
                          "\x7f"
                          "FLAC\x01\x02 and more");
                    },
                    "an Ogg FLAC file"},
        HostileCase{"OggSpeex", [] { return OggFirstPage("Speex   1.2"); }, "an Ogg Speex file"},
        HostileCase{"OggUnknown", [] { return OggFirstPage("Mystery codec"); },
                    "a codec this game does not know"},
        HostileCase{"OggVorbisHeaderCut", [] { return OggFirstPage("\x01vorbis\x00"); },
                    "damaged Ogg Vorbis headers"}),
    [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------------ resampling

struct ResampleCase {
  // `frames` is the length at the source rate, before decoding brings the clip to kRate.
  int fromRate;
  int frames;
};
void PrintTo(const ResampleCase& c, std::ostream* os) {
  *os << c.frames << " frames at " << c.fromRate << " Hz";
}

class ResampleTest : public AudioTestBase, public ::testing::WithParamInterface<ResampleCase> {};

// Checks duration and content separately. 12345 frames at 44100 Hz should become 12345 * 48000 /
// 44100 = 13436.7 frames, and a result within one frame of that passes.
TEST_P(ResampleTest, ResamplingKeepsTheDurationAndTheShape) {
  const ResampleCase& c = GetParam();
  std::vector<std::int64_t> ramp;
  // The ramp starts again at 32768 so that the values fit into signed 16 bits.
  for (int i = 0; i < c.frames; ++i) ramp.push_back(i % 32768);
  auto clip = AudioDecoder::Decode(
      MakeWav({1, 1, static_cast<std::uint32_t>(c.fromRate), 16}, Pcm(16, ramp)), "ramp", kRate,
      log);
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->Frequency(), kRate);
  const double expected = static_cast<double>(c.frames) * kRate / c.fromRate;
  EXPECT_LE(std::abs(static_cast<double>(clip->Samples()) - expected), 1.0);
  // Linear interpolation of a ramp is the ramp at the source position.
  for (std::int64_t j = 0; j < clip->Samples(); j += 97) {
    // Output frame j lies at j * fromRate / kRate in the source. Near the end that can fall beyond
    // the last source frame, where there is nothing to interpolate towards, so the expected value
    // stops at that frame.
    const double source = std::min(static_cast<double>(j) * c.fromRate / kRate, c.frames - 1.0);
    // Here the ramp falls back to 0 and is no longer a straight line, so the comparison ends
    // before the jump.
    if (source >= 32767) break;
    // One 16-bit step is about 3e-5. Picking the nearest source sample instead of interpolating
    // would be off by up to half a step, 1.5e-5, which this tolerance does not let through.
    EXPECT_NEAR(clip->Data()[static_cast<std::size_t>(j)], source / 32768.0, 1e-5) << "frame " << j;
  }
}

INSTANTIATE_TEST_SUITE_P(Rates, ResampleTest,
                         ::testing::Values(ResampleCase{22050, 22050}, ResampleCase{44100, 44100},
                                           ResampleCase{22050, 1001}, ResampleCase{44100, 12345},
                                           ResampleCase{8000, 7}, ResampleCase{96000, 9601}),
                         [](const auto& info) {
                           return std::to_string(info.param.frames) + "FramesAt" +
                                  std::to_string(info.param.fromRate);
                         });

// ------------------------------------------------------------------ Ogg Vorbis

Bytes ReadFixture(const char* name) {
  // WW_SOURCE_DIR has to be supplied by the build. A file that cannot be opened gives empty bytes
  // and no error, so callers check the size first.
  const auto path = std::filesystem::path(WW_SOURCE_DIR) / "tests" / "fixtures" / "audio" / name;
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Counts sign changes between neighbouring frames of one channel, stepping over the interleaved
// others. Zero counts as positive, so a sample of exactly 0 on the way through does not make two
// crossings of one. A sine crosses twice per period: 440 * 2 * 0.25 = 220.
int ZeroCrossings(const AudioClip& clip, int channel) {
  int count = 0;
  const auto data = clip.Data();
  for (std::int64_t i = 1; i < clip.Samples(); ++i) {
    const float a = data[static_cast<std::size_t>((i - 1) * clip.Channels() + channel)];
    const float b = data[static_cast<std::size_t>(i * clip.Channels() + channel)];
    if ((a < 0) != (b < 0)) ++count;
  }
  return count;
}

// The fixture: 0.25 s of stereo at 44100 Hz, 440 Hz on the left, 660 Hz on
// the right, half amplitude (see tests/fixtures/audio/README.md).
TEST_F(AudioTestBase, OggFixtureDecodesToItsChannelsRateAndDuration) {
  const Bytes bytes = ReadFixture("tone_stereo_44100.ogg");
  ASSERT_FALSE(bytes.empty()) << "fixture missing";

  // Decoded at its own rate first, so the length must be exact: 44100 * 0.25 = 11025. The second
  // decode resamples to 0.25 * 48000 = 12000 and is allowed one frame of rounding.
  auto native = AudioDecoder::Decode(bytes, "tone", 44100, log);
  ASSERT_NE(native, nullptr) << ::testing::PrintToString(sink->Messages());
  EXPECT_EQ(native->Channels(), 2);
  EXPECT_EQ(native->Samples(), 11025);

  auto clip = AudioDecoder::Decode(bytes, "tone", kRate, log);
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->Channels(), 2);
  EXPECT_EQ(clip->Frequency(), kRate);
  EXPECT_LE(std::abs(clip->Samples() - 12000), 1);
  // 0.25 s of 440 Hz crosses zero about 220 times, of 660 Hz about 330.
  EXPECT_NEAR(ZeroCrossings(*clip, 0), 220, 12);
  // The two counts are far enough apart for the tolerance of 12 that swapped or merged channels
  // would fail.
  EXPECT_NEAR(ZeroCrossings(*clip, 1), 330, 12);
  float peak = 0;
  for (float s : clip->Data()) peak = std::max(peak, std::abs(s));
  // Vorbis is lossy, so the peak is compared loosely; the check catches wrong scaling, not small
  // differences.
  EXPECT_NEAR(peak, 0.5f, 0.1f);
}

TEST_F(AudioTestBase, TruncatedOggGivesAnErrorAndNoClip) {
  Bytes bytes = ReadFixture("tone_stereo_44100.ogg");
  // Without this check a missing fixture would be padded with zeros by resize and refused for a
  // different reason, and the test would pass without testing anything.
  ASSERT_GT(bytes.size(), 200u);
  bytes.resize(200);
  EXPECT_EQ(AudioDecoder::Decode(bytes, "cut", kRate, log), nullptr);
  EXPECT_TRUE(HasMessage(*sink, LogLevel::Error, "Audio clip 'cut'"));
}

// A comment header whose count or length does not fit its packet is damage,
// never an allocation of gigabytes or a read past the packet.
TEST_F(AudioTestBase, OggCommentHeaderLengthsThatDoNotFitAreRefused) {
  const Bytes fixture = ReadFixture("tone_stereo_44100.ogg");
  // A Vorbis comment header starts with the packet type 3 and the word vorbis, seven bytes in all;
  // the vendor length follows directly.
  const std::string marker = "\x03vorbis";
  const auto header = std::search(fixture.begin(), fixture.end(), marker.begin(), marker.end());
  ASSERT_NE(header, fixture.end());
  const std::size_t vendorAt = static_cast<std::size_t>(header - fixture.begin()) + 7;
  // Reads the low two of the length's four bytes, which is enough for a vendor string shorter than
  // 65536 bytes.
  const std::uint32_t vendor = fixture[vendorAt] | (fixture[vendorAt + 1] << 8);
  // The comment count sits behind the 4-byte vendor length and the vendor string itself.
  const std::size_t countAt = vendorAt + 4 + vendor;
  // One damaged length field: where it is and what replaces it. Sizes computed from such values in
  // 32 bits can wrap; 0x20000001 * 8, for instance, leaves just 8.
  struct Case {
    std::size_t at;
    std::uint32_t value;
  };
  for (const Case& c : {Case{vendorAt, 0xFFFFFFFFu}, Case{vendorAt, 0x7FFFFFFFu},
                        Case{countAt, 0x20000001u}, Case{countAt, 0xFEFEFF00u}}) {
    Bytes bytes = fixture;
    for (int i = 0; i < 4; ++i) bytes[c.at + i] = static_cast<std::uint8_t>(c.value >> (8 * i));
    // Cleared for each case, so an error from the previous round cannot satisfy the check.
    sink->Clear();
    EXPECT_EQ(AudioDecoder::Decode(bytes, "comments", kRate, log), nullptr) << c.value;
    EXPECT_TRUE(HasMessage(*sink, LogLevel::Error, "damaged Ogg Vorbis headers")) << c.value;
  }
}

// ------------------------------------------------------------------ AudioSource

// A world with a mixer on the null device, stepped one 1/60 s frame at a
// time (800 samples at 48000 Hz). The mixer is declared before the world so
// that it outlives the sources the world's shutdown still stops.
class AudioSourceTest : public AudioTestBase {
 protected:
  static constexpr double kFrame = 1.0 / 60.0;
  // Follows from kFrame and a 48000 Hz mixer, 48000 / 60; the tests state positions as multiples
  // of it.
  static constexpr std::int64_t kFrameSamples = 800;

  // Sources find their mixer through the world's services, so it is provided before a test can add
  // a component.
  AudioSourceTest() { world.Services().Provide(mixer); }

  // One game frame. Updates run before the device mixes, so changes the sources make there are
  // heard in the same frame. What the mix causes, such as a clip ending, reaches the next frame's
  // update. Destroyed objects are flushed last.
  void Frame() {
    world.RunStarts();
    world.RunUpdate();
    device.Advance(kFrame);
    world.FlushDestroyed();
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) Frame();
  }

  // The object is already active when the component is added and has no clip yet, so the source
  // stays quiet until a test calls Play. The scene owns it; the reference must not be used after
  // the object has been destroyed and flushed.
  AudioSource& AddSource(std::shared_ptr<const AudioClip> clip, bool loop = false) {
    SceneObject& object = scene.CreateObject("Speaker");
    auto& source = object.AddComponent<AudioSource>();
    source.loop = loop;
    source.SetClip(std::move(clip));
    return source;
  }

  Mixer mixer{log};
  // The device pulls from the mixer, so it is declared after it and destroyed before it.
  NullAudioDevice device{mixer, log};
  World world{log};
  Scene& scene = world.CreateScene("Main");
};

TEST_F(AudioSourceTest, PlayPauseUnPauseAndStopFollowTheFrames) {
  AudioSource& source = AddSource(RampClip(kRate * 2));
  source.Play();
  EXPECT_TRUE(source.IsPlaying());
  Frame();
  EXPECT_EQ(source.TimeSamples(), kFrameSamples);

  source.Pause();
  EXPECT_FALSE(source.IsPlaying());
  EXPECT_TRUE(source.IsPaused());
  // Five frames pass without the position moving, so the pause holds in the mixer and not just in
  // the source's flags.
  Frames(5);
  EXPECT_EQ(source.TimeSamples(), kFrameSamples);

  source.UnPause();
  Frame();
  EXPECT_TRUE(source.IsPlaying());
  EXPECT_EQ(source.TimeSamples(), 2 * kFrameSamples);

  source.Stop();
  EXPECT_FALSE(source.IsPlaying());
  // The position reads 0 directly after Stop and must still do so after the next frame, when the
  // mixer has reported back.
  EXPECT_EQ(source.TimeSamples(), 0);
  Frame();
  EXPECT_EQ(source.TimeSamples(), 0);
  EXPECT_EQ(mixer.BusyVoiceCount(), 0);

  source.Play();
  Frame();
  EXPECT_EQ(source.TimeSamples(), kFrameSamples) << "Play after Stop starts from the beginning";
}

TEST_F(AudioSourceTest, PlayRestartsWhenPlayingAndResumesWhenPaused) {
  AudioSource& source = AddSource(RampClip(kRate * 2));
  source.Play();
  Frames(3);
  // The voice is at 2400 here. Restarting puts it back to 0, so one more frame gives 800; merely
  // carrying on would give 3200.
  source.Play();
  Frame();
  EXPECT_EQ(source.TimeSamples(), kFrameSamples);

  source.Pause();
  Frame();
  // The voice was paused at 800, so Play now continues to 1600 instead of starting over.
  source.Play();
  Frame();
  EXPECT_EQ(source.TimeSamples(), 2 * kFrameSamples);
  // Restarting must give up the old voice as well; two busy voices here would mean that the first
  // was left behind.
  EXPECT_EQ(mixer.BusyVoiceCount(), 1);
}

TEST_F(AudioSourceTest, TheEndOfAClipReadsAsItsLength) {
  AudioSource& source = AddSource(RampClip(30 * kFrameSamples));
  source.Play();
  // The clip lasts exactly 30 frames, so 29 leave it playing and the next one ends it. The
  // position must then stay at the clip length even after the mixer's voice has been freed.
  Frames(29);
  EXPECT_TRUE(source.IsPlaying());
  Frame();
  EXPECT_FALSE(source.IsPlaying());
  EXPECT_EQ(source.TimeSamples(), source.Clip()->Samples());
  Frames(3);
  EXPECT_EQ(source.TimeSamples(), source.Clip()->Samples());
}

TEST_F(AudioSourceTest, LoopChangesApplyToThePlayingVoice) {
  AudioSource& source = AddSource(RampClip(10 * kFrameSamples), true);
  source.Play();
  Frames(25);
  EXPECT_TRUE(source.IsPlaying());
  // 25 frames of a 10-frame loop are two full passes and five frames, hence 5 * 800.
  EXPECT_EQ(source.TimeSamples(), 5 * kFrameSamples);
  // `loop` is a plain field and nothing is called here, so the source has to notice the change in
  // its update and pass it on. The current pass then plays to its end, five frames later.
  source.loop = false;
  Frames(5);
  EXPECT_FALSE(source.IsPlaying());
  EXPECT_EQ(source.TimeSamples(), 10 * kFrameSamples);

  AudioSource& music = AddSource(RampClip(10 * kFrameSamples));
  music.Play();
  Frame();
  music.loop = true;
  // Six lengths of the clip, so it could not still be playing if the change had been missed.
  Frames(60);
  EXPECT_TRUE(music.IsPlaying());
}

TEST_F(AudioSourceTest, SetTimeSamplesMovesThePlayingClip) {
  AudioSource& source = AddSource(RampClip(kRate));
  source.Play();
  Frame();
  source.SetTimeSamples(10000);
  // The new position reads back before the mixer has processed the move.
  EXPECT_EQ(source.TimeSamples(), 10000);
  Frame();
  EXPECT_EQ(source.TimeSamples(), 10000 + kFrameSamples);
}

TEST_F(AudioSourceTest, OneShotsOverlapEachOtherAndTheClipAndStopWithTheSource) {
  AudioSource& source = AddSource(ConstantClip(1, kRate, {0.25f}), true);
  source.Play();
  source.PlayOneShot(ConstantClip(1, 2 * kFrameSamples, {0.125f}));
  source.PlayOneShot(ConstantClip(1, 4 * kFrameSamples, {0.25f}), 0.5f);
  std::vector<float> out(8);
  // Mixes directly, without a frame in between, to look at the samples: 0.25 from the clip, 0.125
  // from the first one-shot and 0.25 * 0.5 = 0.125 from the second.
  mixer.Mix(out.data(), 4);
  EXPECT_EQ(out[0], 0.25f + 0.125f + 0.125f);
  EXPECT_EQ(source.OneShotCount(), 2);

  // With the 4 frames above, the voices reach 2404. The first one-shot is 1600 long and ends in
  // the second of these frames, so the third update can drop it; the other is 3200 long and plays
  // on.
  Frames(3);  // the first one-shot has ended and is forgotten
  EXPECT_EQ(source.OneShotCount(), 1);
  EXPECT_TRUE(source.IsPlaying());
  // Stop also reaches the one-shots started by the source, not just its clip.
  source.Stop();
  Frames(2);
  EXPECT_EQ(source.OneShotCount(), 0);
  EXPECT_EQ(mixer.BusyVoiceCount(), 0);
}

// One way for a source to stop existing or being active; `end` carries it out.
struct Ending {
  const char* name;
  std::function<void(AudioSource&)> end;
};
void PrintTo(const Ending& c, std::ostream* os) { *os << c.name; }

class AudioSourceEndingTest : public AudioSourceTest,
                              public ::testing::WithParamInterface<Ending> {};

// The clip loops and the one-shot lasts a second, so neither can run out within these few frames.
// If both voices are free at the end, it was the ending that stopped them. Afterwards just the
// mixer is inspected, because the source may be gone.
TEST_P(AudioSourceEndingTest, VoicesStopWithTheSource) {
  AudioSource& source = AddSource(RampClip(kRate), true);
  source.Play();
  source.PlayOneShot(RampClip(kRate));
  Frame();
  ASSERT_EQ(mixer.BusyVoiceCount(), 2);
  GetParam().end(source);
  Frames(2);
  EXPECT_EQ(mixer.BusyVoiceCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Lifecycle, AudioSourceEndingTest,
    ::testing::Values(Ending{"ObjectDestroyed", [](AudioSource& s) { s.Owner().Destroy(); }},
                      Ending{"ComponentDestroyed", [](AudioSource& s) { s.Destroy(); }},
                      Ending{"Disabled", [](AudioSource& s) { s.SetEnabled(false); }},
                      Ending{"ObjectDeactivated",
                             [](AudioSource& s) { s.Owner().SetActive(false); }}),
    [](const auto& info) { return std::string(info.param.name); });

// A routine awaiting a source's clip, recording what it was told.
Routine AwaitClipEnd(AudioSource* source, std::vector<std::string>* seen) {
  // The result is true when the clip played to its end and false when it was cut off. After
  // resuming, the routine touches `seen` and not `source`, which may have been destroyed
  // meanwhile.
  const bool ended = co_await source->WhenEnded();
  seen->push_back(ended ? "ended" : "cut");
}

// A component without behaviour, there to own the routines the tests start.
class ClipListener : public Component {
  ENGINE_COMPONENT(ClipListener)
};

TEST_F(AudioSourceTest, ARoutineAwaitingTheClipHearsHowItEnded) {
  struct Case {
    const char* name;
    bool loop;
    // Runs before the fourth frame, when 2400 of the clip's 4800 samples have been mixed, so the
    // clip is cut off in the middle.
    std::function<void(AudioSource&)> atFrameThree;
    const char* expected;
  };
  const Case cases[] = {
      {"played to its end", false, [](AudioSource&) {}, "ended"},
      {"stopped", false, [](AudioSource& s) { s.Stop(); }, "cut"},
      {"another clip", false, [](AudioSource& s) { s.SetClip(RampClip(kRate)); }, "cut"},
      {"restarted", false, [](AudioSource& s) { s.Play(); }, "cut"},
      {"source destroyed", false, [](AudioSource& s) { s.Destroy(); }, "cut"},
      {"object destroyed", false, [](AudioSource& s) { s.Owner().Destroy(); }, "cut"},
      {"looping, then stopped", true, [](AudioSource& s) { s.Stop(); }, "cut"},
  };
  Clock clock;
  RoutineRunner routines(clock, log);
  ClipListener& listener = scene.CreateObject("ClipListener").AddComponent<ClipListener>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A tenth of a second: six frames.
    AudioSource& source = AddSource(RampClip(kRate / 10), c.loop);
    source.Play();
    std::vector<std::string> seen;
    routines.Start(listener, AwaitClipEnd(&source, &seen));
    int frame = 0;
    // Ends as soon as the routine has answered; 30 frames is the limit that makes a missing answer
    // fail instead of looping on.
    for (; frame < 30 && seen.empty(); ++frame) {
      if (frame == 3) c.atFrameThree(source);
      // The clock moves first, then the world and the mixer, then the routines, so an answer given
      // during a frame can be recorded in the same pass.
      clock.BeginFrame(kFrame);
      Frame();
      routines.Tick();
    }
    EXPECT_EQ(seen, std::vector<std::string>{c.expected});
    // The clip's samples are mixed in passes 0 to 5. The source can learn of the end in the update
    // of pass 6 at the earliest, and the loop counts once more after it, which makes 7.
    if (std::string(c.expected) == "ended") {
      EXPECT_GE(frame, 7) << "not before the clip's six frames have played";
    }
  }
  // Nothing playing: answered at once.
  AudioSource& idle = AddSource(RampClip(kRate));
  std::vector<std::string> seen;
  // No Tick follows, so the answer has to come while Start runs the routine up to where it would
  // first wait.
  routines.Start(listener, AwaitClipEnd(&idle, &seen));
  EXPECT_EQ(seen, std::vector<std::string>{"cut"});
}

TEST_F(AudioSourceTest, ARoutineWhoseOwnerGoesFirstIsNeverResumedByTheClip) {
  Clock clock;
  RoutineRunner routines(clock, log);
  ClipListener& listener = scene.CreateObject("ClipListener").AddComponent<ClipListener>();
  AudioSource& source = AddSource(RampClip(kRate / 10));
  source.Play();
  std::vector<std::string> seen;
  routines.Start(listener, AwaitClipEnd(&source, &seen));
  // The routine ends with its owner while the source still has it on record as waiting. The clip
  // runs out after six of the twelve frames below, and reporting that must not resume a coroutine
  // that no longer exists.
  listener.Owner().Destroy();
  for (int i = 0; i < 12; ++i) {
    clock.BeginFrame(kFrame);
    Frame();
    routines.Tick();
  }
  EXPECT_TRUE(seen.empty());
  EXPECT_FALSE(source.IsPlaying()) << "the clip played out meanwhile";
}

TEST_F(AudioSourceTest, PlayOnAwakeStartsWhenTheObjectBecomesActive) {
  SceneObject& object = scene.CreateObject("Music");
  // The object is deactivated before the component is added, which leaves time to set the clip
  // before the source wakes; playOnAwake is on by default.
  object.SetActive(false);
  auto& source = object.AddComponent<AudioSource>();
  source.SetClip(RampClip(kRate));
  EXPECT_FALSE(source.IsPlaying());
  object.SetActive(true);
  EXPECT_TRUE(source.IsPlaying());

  SceneObject& quiet = scene.CreateObject("Quiet");
  quiet.SetActive(false);
  auto& silent = quiet.AddComponent<AudioSource>();
  // The same order of steps with the setting switched off, so activation alone must not start the
  // clip.
  silent.playOnAwake = false;
  silent.SetClip(RampClip(kRate));
  quiet.SetActive(true);
  EXPECT_FALSE(silent.IsPlaying());
}

TEST_F(AudioSourceTest, ACopyTakesTheSettingsButNotTheVoice) {
  AudioSource& source = AddSource(RampClip(kRate), true);
  source.volume = 0.5f;
  source.Play();
  Frame();
  auto copy = source.Owner().Clone();
  // The pointer stays usable after the copy is moved into the scene below, since ownership of the
  // object passes on and the object itself stays in place.
  auto* copied = copy->GetComponent<AudioSource>();
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->Clip(), source.Clip());
  EXPECT_TRUE(copied->loop);
  EXPECT_EQ(copied->volume, 0.5f);
  // Switched off so that joining the active scene cannot start the copy. If it played after Adopt,
  // it would have taken over the source's playing state.
  copied->playOnAwake = false;
  scene.Adopt(std::move(copy));
  EXPECT_FALSE(copied->IsPlaying());
  EXPECT_TRUE(source.IsPlaying());
}

TEST_F(AudioSourceTest, PlainFieldsAreRegisteredForDataFiles) {
  AudioSource& source = AddSource(nullptr);
  // The type description is what lets a data file set fields by name. `address` gives an untyped
  // pointer into this very source, so the cast has to match the field's real type, and a value
  // written through it must show in the member.
  const ComponentType& type = source.Type();
  EXPECT_EQ(type.Name(), "AudioSource");
  const FieldInfo* loop = type.FindField("loop");
  const FieldInfo* volume = type.FindField("volume");
  const FieldInfo* playOnAwake = type.FindField("playOnAwake");
  ASSERT_TRUE(loop && volume && playOnAwake);
  *static_cast<bool*>(loop->address(source)) = true;
  *static_cast<float*>(volume->address(source)) = 0.25f;
  *static_cast<bool*>(playOnAwake->address(source)) = false;
  EXPECT_TRUE(source.loop);
  EXPECT_EQ(source.volume, 0.25f);
  EXPECT_FALSE(source.playOnAwake);
  // The clip is set from data files by asset reference.
  const FieldInfo* clip = type.FindField("clip");
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->kind, FieldKind::AssetRef);
  // The recorded asset type tells a loader which kind of asset the reference stands for.
  EXPECT_EQ(clip->assetType, std::type_index(typeid(AudioClip)));
}

TEST_F(AudioSourceTest, NoClipDoesNothingQuietly) {
  AudioSource& source = AddSource(nullptr);
  source.Play();
  source.PlayOneShot(nullptr);
  Frame();
  EXPECT_FALSE(source.IsPlaying());
  EXPECT_EQ(mixer.BusyVoiceCount(), 0);
  // A source without a clip is a normal state, so nothing may be logged at any level.
  EXPECT_TRUE(sink->Messages().empty());
}

// Uses the plain fixture, so no mixer is provided to this world. Three attempts to play share one
// warning, and the queries still answer with not playing and position 0.
TEST_F(AudioTestBase, WithoutAMixerASourceWarnsOnceAndStaysSilent) {
  World world(log);
  Scene& scene = world.CreateScene("Main");
  auto& source = scene.CreateObject("Speaker").AddComponent<AudioSource>();
  source.SetClip(RampClip(kRate));
  source.Play();
  source.Play();
  source.PlayOneShot(RampClip(10));
  EXPECT_FALSE(source.IsPlaying());
  EXPECT_EQ(source.TimeSamples(), 0);
  EXPECT_EQ(sink->Messages(LogLevel::Warning).size(), 1u);
  EXPECT_TRUE(HasMessage(*sink, LogLevel::Warning, "no Mixer"));
}

}  // namespace
}  // namespace engine::test
