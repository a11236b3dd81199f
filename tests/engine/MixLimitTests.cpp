// The mix never hard-clips: loud sums are limited under full scale, quiet
// ones pass untouched, the gain comes back after a burst, and the loudest
// moment of the review (five robots flipping in at once over the word and
// the music, with the shipped sounds) keeps every sample under full scale.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/assets/AssetDecoder.h"
#include "engine/assets/Bundle.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/ClipStream.h"
#include "engine/audio/Limiter.h"
#include "engine/audio/Mixer.h"
#include "engine/base/CaptureLogSink.h"
#include "engine/base/Log.h"

namespace engine::test {
namespace {

constexpr int kRate = Mixer::kDefaultRate;

std::shared_ptr<const AudioClip> Tone(float amplitude, double hertz, double seconds) {
  const auto frames = static_cast<std::size_t>(seconds * kRate);
  std::vector<float> samples(frames);
  for (std::size_t i = 0; i < frames; ++i)
    samples[i] = amplitude * static_cast<float>(std::sin(2 * M_PI * hertz * i / kRate));
  return AudioClip::Create("tone", 1, kRate, std::move(samples));
}

std::vector<float> Mix(Mixer& mixer, double seconds) {
  std::vector<float> out(static_cast<std::size_t>(seconds * kRate) * Mixer::kOutputChannels);
  // In device-sized blocks, as a sound card asks for them.
  for (std::size_t at = 0; at < out.size(); at += 1024 * Mixer::kOutputChannels) {
    const auto frames =
        static_cast<int>(std::min<std::size_t>(1024, (out.size() - at) / Mixer::kOutputChannels));
    mixer.Mix(out.data() + at, frames);
  }
  return out;
}

int FullScale(const std::vector<float>& samples) {
  return static_cast<int>(
      std::count_if(samples.begin(), samples.end(), [](float s) { return std::fabs(s) >= 1.0f; }));
}

float Peak(const std::vector<float>& samples) {
  float peak = 0;
  for (float s : samples) peak = std::max(peak, std::fabs(s));
  return peak;
}

class MixLimitTest : public ::testing::Test {
 protected:
  MixLimitTest() {
    log.AddSink(sink);
    mixer.SetSynchronousStreams(true);  // the music streams, as headless
  }
  std::shared_ptr<CaptureLogSink> sink = std::make_shared<CaptureLogSink>();
  Log log;
  Mixer mixer{log};
};

struct LoudCase {
  const char* name;
  int voices;
  float amplitude;
};
void PrintTo(const LoudCase& c, std::ostream* os) { *os << c.name; }

class LoudMixTest : public MixLimitTest, public ::testing::WithParamInterface<LoudCase> {};

TEST_P(LoudMixTest, ASumPastFullScaleIsLimitedUnderItAndKeepsItsShape) {
  const LoudCase& c = GetParam();
  auto tone = Tone(c.amplitude, 440, 0.5);
  for (int i = 0; i < c.voices; ++i) mixer.PlayOneShot(tone);
  const auto out = Mix(mixer, 0.5);
  EXPECT_EQ(FullScale(out), 0);
  EXPECT_LE(Peak(out), Limiter::kCeiling * 1.0001f);
  // Limited, not silenced: the tone stays near the ceiling and keeps its sign.
  EXPECT_GT(Peak(out), 0.9f * Limiter::kCeiling);
  const std::size_t quarter = static_cast<std::size_t>(kRate / 440 / 4) * 2;  // a crest
  EXPECT_GT(out[out.size() / 2 / (2 * quarter) * (2 * quarter) + quarter], 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Sums, LoudMixTest,
                         ::testing::Values(LoudCase{"TwoAtThreeQuarters", 2, 0.75f},
                                           LoudCase{"FiveAtHalf", 5, 0.5f},
                                           LoudCase{"SixtyFourAtFull", 64, 1.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MixLimitTest, AMixUnderTheCeilingPassesSampleForSample) {
  auto tone = Tone(0.45f, 330, 0.25);
  mixer.PlayOneShot(tone);
  mixer.PlayOneShot(tone);
  const auto out = Mix(mixer, 0.25);
  for (std::size_t i = 0; i < out.size(); i += 2)
    ASSERT_EQ(out[i], 2 * tone->Data()[i / 2]) << "frame " << i / 2;
}

TEST_F(MixLimitTest, AfterALoudBurstTheGainComesBackToOne) {
  auto burst = Tone(0.9f, 220, 0.1);
  for (int i = 0; i < 4; ++i) mixer.PlayOneShot(burst);
  auto quiet = Tone(0.25f, 440, 1.2);
  mixer.PlayOneShot(quiet);
  const auto out = Mix(mixer, 1.2);
  EXPECT_EQ(FullScale(out), 0);
  // 0.7 s after the burst the quiet tone is back at its own level.
  const std::size_t from = static_cast<std::size_t>(0.8 * kRate) * 2;
  for (std::size_t i = from; i < out.size(); i += 2)
    ASSERT_NEAR(out[i], quiet->Data()[i / 2], 1e-4f) << "frame " << i / 2;
}

// ------------------------------------------------------------------ shipped sounds

std::shared_ptr<const AudioClip> Shipped(const std::string& bundleName, const std::string& name,
                                         Log& log) {
  std::string error;
  auto bundle = Bundle::Open(std::string(WW_STREAMING_ASSETS_DIR) + "/" + bundleName, error);
  if (!bundle) return nullptr;
  const Bundle::Entry* entry = bundle->Find(name, AssetKind::AudioClip);
  std::vector<std::uint8_t> bytes;
  if (!entry || !bundle->Read(*entry, bytes, error)) return nullptr;
  return AssetDecoder::DecodeAudioClip(name, bytes, kRate, bundleName, log);
}

// The first spoken word of a book's sound bundle.
std::shared_ptr<const AudioClip> FirstWord(const std::string& bundleName, Log& log) {
  std::string error;
  auto bundle = Bundle::Open(std::string(WW_STREAMING_ASSETS_DIR) + "/" + bundleName, error);
  if (!bundle) return nullptr;
  for (const Bundle::Entry& entry : bundle->Entries())
    if (entry.kind == AssetKind::AudioClip) return Shipped(bundleName, entry.name, log);
  return nullptr;
}

TEST_F(MixLimitTest, FiveRobotsFlippingInOverTheWordAndTheMusicNeverClip) {
  auto music = Shipped("commonassets", "music_review_10", log);
  auto flip = Shipped("commonassets", "card_flip", log);
  auto word = FirstWord("kx1", log);
  ASSERT_TRUE(music && flip && word) << ::testing::PrintToString(sink->Messages());

  // Start at the music's loudest moment, where the sum is worst.
  std::vector<float> data(static_cast<std::size_t>(music->Samples() * music->Channels()));
  if (auto stream = ClipStream::Open(music))
    stream->Read(data.data(), static_cast<int>(music->Samples()));
  else
    data.assign(music->Data().begin(), music->Data().end());
  const auto loudest = static_cast<std::size_t>(
      std::max_element(data.begin(), data.end(),
                       [](float a, float b) { return std::fabs(a) < std::fabs(b); }) -
      data.begin());
  const std::int64_t start =
      std::max<std::int64_t>(0, static_cast<std::int64_t>(loudest) / music->Channels() - 2400);
  const VoiceId loop = mixer.Play(music, true);
  mixer.SetPosition(loop, start);
  mixer.PlayOneShot(word);
  for (int robot = 0; robot < 5; ++robot) mixer.PlayOneShot(flip);

  // The plain sum of the same moment passes full scale: the case is real.
  float sumPeak = 0;
  for (std::int64_t i = 0; i < flip->Samples(); ++i) {
    const float w =
        i < word->Samples() ? word->Data()[static_cast<std::size_t>(i * word->Channels())] : 0.0f;
    const float m = data[static_cast<std::size_t>((start + i) * music->Channels())];
    sumPeak = std::max(
        sumPeak,
        std::fabs(m + w + 5 * flip->Data()[static_cast<std::size_t>(i * flip->Channels())]));
  }
  ASSERT_GT(sumPeak, 1.0f);

  const auto out = Mix(mixer, 1.0);
  EXPECT_EQ(FullScale(out), 0);
  EXPECT_LE(Peak(out), Limiter::kCeiling * 1.0001f);
}

}  // namespace
}  // namespace engine::test
