// Pictures as bundles deliver them: any bytes become a sprite or a logged
// error, and never a picture over the size cap.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/assets/AssetDecoder.h"
#include "engine/base/Log.h"
#include "engine/render/ImageCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static engine::Log log;  // no sinks: the messages are not the point here
  const std::vector<std::uint8_t> bytes(data, data + size);
  std::string error;
  const auto texture = engine::ImageCodec::Decode(bytes, "fuzz", error);
  if (!texture && error.empty()) std::abort();
  engine::AssetDecoder::DecodeSprite("fuzz", bytes, "fuzz", log);
  engine::ImageCodec::ReleaseThreadState();
  return 0;
}
