// The loudness check-book compares a book's sounds by: tones of known level
// measure as the broadcast standard says they do, pauses do not pull a
// word's loudness down, and silence has none.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "tools/wwbundle/Loudness.h"

namespace {

using wwbundle::Loudness;

struct Part {
  double seconds;
  double amplitude;  // of a sine, 0 for silence
  double hertz = 1000;
};

std::shared_ptr<const engine::AudioClip> Clip(const std::vector<Part>& parts, int channels = 1) {
  std::vector<float> samples;
  for (const Part& p : parts) {
    const auto frames = static_cast<int>(p.seconds * Loudness::kRate);
    for (int f = 0; f < frames; ++f) {
      const double v = p.amplitude * std::sin(2 * std::numbers::pi * p.hertz * f / Loudness::kRate);
      for (int c = 0; c < channels; ++c) samples.push_back(static_cast<float>(v));
    }
  }
  return engine::AudioClip::Create("tone", channels, Loudness::kRate, std::move(samples));
}

TEST(LoudnessTest, TonesMeasureAsTheStandardSays) {
  struct Case {
    const char* what;
    std::vector<Part> parts;
    int channels;
    double lufs;
    double within = 0.1;
  };
  // A full-scale 1 kHz sine in one channel is -3.01 LUFS; each channel adds its power.
  const std::vector<Case> cases = {
      {"full scale", {{2.0, 1.0}}, 1, -3.01},
      {"20 dB down", {{2.0, 0.1}}, 1, -23.01},
      {"two channels", {{2.0, 0.1}}, 2, -20.0},
      {"shorter than a block", {{0.25, 0.1}}, 1, -23.01},
      // Pauses around a word are gated out, as a listener ignores them: only
      // the blocks across its edges count, where plain power would fall 6 dB.
      {"a word between pauses", {{1.0, 0.0}, {1.0, 0.1}, {2.0, 0.0}}, 1, -23.01, 1.5},
      // A quiet tail 30 dB under the word does not count either.
      {"a quiet tail", {{1.0, 0.1}, {2.0, 0.003}}, 1, -23.01, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto clip = Clip(c.parts, c.channels);
    ASSERT_NE(clip, nullptr);
    const std::optional<double> lufs = Loudness::Integrated(*clip);
    ASSERT_TRUE(lufs.has_value());
    EXPECT_NEAR(*lufs, c.lufs, c.within);
  }
}

TEST(LoudnessTest, HighAndLowSoundsAreWeightedAsTheEarHearsThem) {
  // The same level sounds louder at 4 kHz and far quieter at 40 Hz.
  const double at1k = *Loudness::Integrated(*Clip({{2.0, 0.1, 1000}}));
  const double at4k = *Loudness::Integrated(*Clip({{2.0, 0.1, 4000}}));
  const double at40 = *Loudness::Integrated(*Clip({{2.0, 0.1, 40}}));
  EXPECT_GT(at4k, at1k + 2);
  EXPECT_LT(at40, at1k - 3);
}

TEST(LoudnessTest, SilenceHasNoLoudnessAndPeaksAreInDecibels) {
  EXPECT_FALSE(Loudness::Integrated(*Clip({{1.0, 0.0}})).has_value());
  EXPECT_FALSE(Loudness::Integrated(*Clip({{1.0, 0.00001}})).has_value());  // under -70 LUFS
  EXPECT_NEAR(*Loudness::PeakDb(*Clip({{1.0, 0.5}})), -6.02, 0.05);
  const auto other = engine::AudioClip::Create("other", 1, 44100, std::vector<float>(44100, 0.1f));
  EXPECT_FALSE(Loudness::Integrated(*other).has_value());  // the filters are 48 kHz ones
}

}  // namespace
