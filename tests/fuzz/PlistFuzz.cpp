// Property lists (settings, achievements, special words): any bytes are
// refused with a reason or read into values; a reason is always given.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/io/PropertyList.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view xml(reinterpret_cast<const char*>(data), size);
  engine::PlistValue value;
  engine::PlistError error;
  if (!engine::PropertyList::Parse(xml, value, error) &&
      error.kind == engine::PlistErrorKind::None) {
    std::abort();  // a refusal must say why
  }
  engine::PlistDict dict;
  engine::PropertyList::Parse(xml, dict, error);
  engine::PlistArray array;
  engine::PropertyList::Parse(xml, array, error);
  return 0;
}
