// Streamed clips: music kept encoded and decoded a little ahead of the voice.
// They must sound exactly like the same file decoded whole (resampled or
// not, through pauses, seeks and loops), keep their play position in samples,
// survive a file cut short, and be fed by the feeder thread in a window.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/assets/Bundle.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDecoder.h"
#include "engine/audio/ClipStreamer.h"
#include "engine/audio/Mixer.h"
#include "engine/audio/OggVorbisFile.h"
#include "engine/audio/Resampler.h"
#include "engine/audio/StreamFeeder.h"
#include "engine/base/CaptureLogSink.h"
#include "engine/base/Log.h"

namespace engine::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// 0.25 s of stereo at 44100 Hz (see tests/fixtures/audio/README.md).
Bytes Fixture() {
  const auto path = std::filesystem::path(__FILE__).parent_path().parent_path() / "fixtures" /
                    "audio" / "tone_stereo_44100.ogg";
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The fixture as a streamed clip at `rate`, whatever its length.
std::shared_ptr<const AudioClip> Streamed(const Bytes& bytes, int rate) {
  std::string error;
  auto ogg = OggVorbisFile::Open(bytes, error);
  if (!ogg) return nullptr;
  AudioClip::Encoded encoded;
  encoded.bytes = bytes;
  encoded.sourceRate = ogg->Rate();
  encoded.sourceFrames = ogg->Frames();
  return AudioClip::CreateStreamed(
      "streamed", ogg->Channels(), rate,
      Resampler::ResampledLength(encoded.sourceFrames, encoded.sourceRate, rate),
      std::move(encoded));
}

std::vector<float> Mix(Mixer& mixer, int frames) {
  std::vector<float> out(static_cast<std::size_t>(frames) * Mixer::kOutputChannels);
  for (int at = 0; at < frames; at += 700) {  // blocks that never meet a chunk's edge
    const int block = std::min(700, frames - at);
    mixer.Mix(out.data() + static_cast<std::size_t>(at) * Mixer::kOutputChannels, block);
  }
  return out;
}

class StreamTest : public ::testing::Test {
 protected:
  StreamTest() { log.AddSink(sink); }
  std::shared_ptr<CaptureLogSink> sink = std::make_shared<CaptureLogSink>();
  Log log;
  Bytes bytes = Fixture();
};

// What one voice plays, step by step, the same for both clips.
struct Step {
  enum Kind { MixFrames, Pause, Resume, Seek } kind;
  std::int64_t value;
};

struct PlayCase {
  const char* name;
  int rate;
  bool loop;
  std::vector<Step> steps;
};
void PrintTo(const PlayCase& c, std::ostream* os) { *os << c.name; }

class StreamPlayTest : public StreamTest, public ::testing::WithParamInterface<PlayCase> {};

TEST_P(StreamPlayTest, AStreamedClipSoundsLikeTheSameFileDecodedWhole) {
  const PlayCase& c = GetParam();
  ASSERT_FALSE(bytes.empty()) << "fixture missing";
  auto whole = AudioDecoder::Decode(bytes, "whole", c.rate, log);
  auto streamed = Streamed(bytes, c.rate);
  ASSERT_TRUE(whole && streamed);
  ASSERT_EQ(streamed->Samples(), whole->Samples());
  ASSERT_TRUE(streamed->Data().empty());

  Mixer a(log, c.rate), b(log, c.rate);
  a.SetSynchronousStreams(true);
  b.SetSynchronousStreams(true);
  const VoiceId va = a.Play(whole, c.loop, 0.5f);
  const VoiceId vb = b.Play(streamed, c.loop, 0.5f);
  for (std::size_t i = 0; i < c.steps.size(); ++i) {
    const Step& step = c.steps[i];
    switch (step.kind) {
      case Step::MixFrames: {
        const auto expected = Mix(a, static_cast<int>(step.value));
        const auto got = Mix(b, static_cast<int>(step.value));
        for (std::size_t k = 0; k < expected.size(); ++k)
          ASSERT_NEAR(got[k], expected[k], 1e-6f) << "step " << i << ", sample " << k;
        break;
      }
      case Step::Pause: a.Pause(va), b.Pause(vb); break;
      case Step::Resume: a.Resume(va), b.Resume(vb); break;
      case Step::Seek: a.SetPosition(va, step.value), b.SetPosition(vb, step.value); break;
    }
    ASSERT_EQ(b.Position(vb), a.Position(va)) << "step " << i;
    ASSERT_EQ(b.IsPlaying(vb), a.IsPlaying(va)) << "step " << i;
    ASSERT_EQ(b.IsEnded(vb), a.IsEnded(va)) << "step " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Plays, StreamPlayTest,
    ::testing::Values(PlayCase{"AtItsOwnRate", 44100, false, {{Step::MixFrames, 12000}}},
                      PlayCase{"Resampled", 48000, false, {{Step::MixFrames, 13000}}},
                      PlayCase{"PausedAndResumedAtTheSameSample",
                               48000,
                               false,
                               {{Step::MixFrames, 3100},
                                {Step::Pause, 0},
                                {Step::MixFrames, 2000},
                                {Step::Resume, 0},
                                {Step::MixFrames, 5000}}},
                      PlayCase{"SeekBackAndForth",
                               48000,
                               false,
                               {{Step::MixFrames, 2500},
                                {Step::Seek, 9000},
                                {Step::MixFrames, 1400},
                                {Step::Seek, 123},
                                {Step::MixFrames, 4000}}},
                      PlayCase{"LoopsThreeTimes", 48000, true, {{Step::MixFrames, 38000}}},
                      PlayCase{"SeekPastTheEndEnds",
                               48000,
                               false,
                               {{Step::Seek, 99999}, {Step::MixFrames, 800}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StreamTest, ADamagedStreamPlaysSilenceAndStillReachesItsEnd) {
  ASSERT_FALSE(bytes.empty());
  auto clip = Streamed(bytes, 48000);
  ASSERT_NE(clip, nullptr);
  // The same clip, its audio page overwritten behind the headers (the last
  // 910 bytes of the fixture; its header stays, so the file still opens).
  AudioClip::Encoded broken = *clip->GetEncoded();
  std::fill(broken.bytes.end() - 800, broken.bytes.end() - 100, 0x5A);
  auto damaged = AudioClip::CreateStreamed("broken", clip->Channels(), 48000, clip->Samples(),
                                           std::move(broken));
  Mixer mixer(log);
  mixer.SetSynchronousStreams(true);
  const VoiceId voice = mixer.Play(damaged);
  const auto out = Mix(mixer, static_cast<int>(clip->Samples()) + 100);
  EXPECT_TRUE(mixer.IsEnded(voice));
  EXPECT_EQ(mixer.Position(voice), clip->Samples());
  for (float sample : out) ASSERT_EQ(sample, 0.0f);
}

// The music as shipped: streamed, holding its file instead of its samples.
TEST_F(StreamTest, LongMusicIsStreamedAndShortSoundsAreNot) {
  std::string error;
  auto bundle = Bundle::Open(std::string(WW_STREAMING_ASSETS_DIR) + "/commonassets", error);
  ASSERT_NE(bundle, nullptr) << error;
  struct Case {
    const char* name;
    bool streamed;
  };
  for (const Case& c : {Case{"music_review_01", true}, Case{"music_map", true},
                        Case{"card_flip", false}, Case{"win", false}}) {
    const Bundle::Entry* entry = bundle->Find(c.name, AssetKind::AudioClip);
    ASSERT_NE(entry, nullptr) << c.name;
    Bytes file;
    ASSERT_TRUE(bundle->Read(*entry, file, error)) << error;
    auto clip = AudioDecoder::Decode(file, c.name, Mixer::kDefaultRate, log);
    ASSERT_NE(clip, nullptr) << c.name;
    EXPECT_EQ(clip->IsStreamed(), c.streamed) << c.name;
    if (c.streamed) {
      EXPECT_TRUE(clip->Data().empty()) << c.name;
      EXPECT_EQ(clip->GetEncoded()->bytes.size(), file.size()) << c.name;
      EXPECT_GE(clip->Length(), AudioDecoder::kStreamSeconds) << c.name;
    }
  }
}

// In a window the feeder's thread decodes ahead while the audio side mixes.
TEST_F(StreamTest, TheFeederThreadKeepsAPlayingStreamAhead) {
  ASSERT_FALSE(bytes.empty());
  auto whole = AudioDecoder::Decode(bytes, "whole", 48000, log);
  auto streamed = Streamed(bytes, 48000);
  Mixer mixer(log);
  StreamFeeder feeder(mixer);
  const VoiceId voice = mixer.Play(streamed, true);
  EXPECT_EQ(mixer.StreamCount(), 1);
  // The audio side mixes from its own thread and waits for nothing: each
  // block holds the clip's frames from where the voice was, then silence
  // for whatever the feeder had not decoded yet.
  const std::int64_t length = whole->Samples();
  std::int64_t played = 0;
  bool wrong = false;
  std::thread audio([&] {
    std::vector<float> out(2048);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (played < 3 * length && !wrong && std::chrono::steady_clock::now() < until) {
      const std::int64_t before = mixer.Position(voice);
      mixer.Mix(out.data(), 1024);
      const std::int64_t frames = (mixer.Position(voice) - before + length) % length;
      for (std::int64_t k = 0; k < 1024 && !wrong; ++k) {
        const std::size_t at = static_cast<std::size_t>((before + k) % length) * 2;
        const bool mixed = k < frames;
        wrong = std::abs(out[2 * k] - (mixed ? whole->Data()[at] : 0.0f)) > 1e-6f ||
                std::abs(out[2 * k + 1] - (mixed ? whole->Data()[at + 1] : 0.0f)) > 1e-6f;
      }
      played += frames;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  audio.join();
  EXPECT_FALSE(wrong);
  EXPECT_GE(played, 3 * length);
  mixer.Stop(voice);
  mixer.Mix(nullptr, 0);
  mixer.Update();
  EXPECT_EQ(mixer.StreamCount(), 0);
}

}  // namespace
}  // namespace engine::test
