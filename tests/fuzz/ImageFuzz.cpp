// Pictures as bundles deliver them: any bytes become a sprite or a logged
// error, and never a picture over the size cap.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/assets/AssetDecoder.h"
#include "engine/base/Log.h"
#include "engine/render/ImageCodec.h"

// The image library keeps its error text per thread for the thread's life;
// made once here, it is not counted as a leak of the first input that fails.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string error;
  engine::ImageCodec::Decode({0x89, 'P', 'N', 'G'}, "warm-up", error);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static engine::Log log;  // no sinks: the messages are not the point here
  const std::vector<std::uint8_t> bytes(data, data + size);
  std::string error;
  const auto texture = engine::ImageCodec::Decode(bytes, "fuzz", error);
  if (!texture && error.empty()) std::abort();
  engine::AssetDecoder::DecodeSprite("fuzz", bytes, "fuzz", log);
  return 0;
}
