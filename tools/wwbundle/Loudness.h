// Loudness: how loud a sound is to a listener, as broadcast measures it
// (ITU-R BS.1770 integrated loudness: K-weighted, in 400 ms blocks, gated at
// -70 LUFS and 10 LU under the sound's own level), and its peak. One measure
// for every sound of a book, a generated word or a publisher's recording.
#pragma once

#include <optional>

#include "engine/audio/AudioClip.h"

namespace wwbundle {

class Loudness {
 public:
  // The filters' coefficients are the standard's, for 48 kHz sound, the rate
  // the game (and wwbundle) decodes every clip at.
  static constexpr int kRate = 48000;

  // In LUFS; none for a sound with no block above the absolute gate (silence),
  // or one at another rate. A sound shorter than a block is one block.
  static std::optional<double> Integrated(const engine::AudioClip& clip);
  // The largest sample, in dB below full scale; none for a clip without samples.
  static std::optional<double> PeakDb(const engine::AudioClip& clip);
};

}  // namespace wwbundle
