// Sounds (WAV and Ogg Vorbis) as bundles deliver them: any bytes become a
// clip at the mixer's rate or a logged error. Any Ogg that opens is also
// played as a streamed clip, from the start and from its middle.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/assets/AssetDecoder.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDecoder.h"
#include "engine/audio/ClipStream.h"
#include "engine/audio/OggVorbisFile.h"
#include "engine/audio/Resampler.h"
#include "engine/base/Log.h"

namespace {

constexpr int kRate = 48000;
// Longer streams are cut: reading minutes of sound per input would starve the fuzzer.
constexpr std::int64_t kMaxStreamedFrames = 20 * kRate;

void PlayStreamed(const std::vector<std::uint8_t>& bytes) {
  std::string error;
  auto ogg = engine::OggVorbisFile::Open(bytes, error);
  if (!ogg || ogg->Channels() < 1 || ogg->Channels() > engine::AudioClip::kMaxChannels ||
      ogg->Rate() < engine::AudioDecoder::kMinRate || ogg->Rate() > engine::AudioDecoder::kMaxRate)
    return;
  engine::AudioClip::Encoded encoded;
  encoded.bytes = bytes;
  encoded.sourceRate = ogg->Rate();
  encoded.sourceFrames = ogg->Frames();
  const std::int64_t frames =
      std::min(kMaxStreamedFrames,
               engine::Resampler::ResampledLength(encoded.sourceFrames, encoded.sourceRate, kRate));
  auto clip =
      engine::AudioClip::CreateStreamed("fuzz", ogg->Channels(), kRate, frames, std::move(encoded));
  auto stream = engine::ClipStream::Open(clip);
  if (!stream) return;
  std::vector<float> out(static_cast<std::size_t>(4096 * clip->Channels()));
  for (std::int64_t at = 0; at < frames; at += 4096) stream->Read(out.data(), 4096);
  stream->Seek(frames / 2);
  stream->Read(out.data(), 4096);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static engine::Log log;
  const std::vector<std::uint8_t> bytes(data, data + size);
  engine::AssetDecoder::DecodeAudioClip("fuzz", bytes, kRate, "fuzz", log);
  PlayStreamed(bytes);
  return 0;
}
