// Sounds (WAV and Ogg Vorbis) as bundles deliver them: any bytes become a
// clip at the mixer's rate or a logged error.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/assets/AssetDecoder.h"
#include "engine/audio/AudioClip.h"
#include "engine/base/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static engine::Log log;
  const std::vector<std::uint8_t> bytes(data, data + size);
  engine::AssetDecoder::DecodeAudioClip("fuzz", bytes, 48000, "fuzz", log);
  return 0;
}
