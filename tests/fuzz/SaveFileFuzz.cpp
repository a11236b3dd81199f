// The save file: any bytes are refused or read into a record, and a record
// that was read writes back (always) to a document that reads as the same record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "progress/SerialiseHelper.h"
#include "progress/UserData.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const SerialiseHelper::Bytes bytes(data, data + size);
  const std::optional<UserData> record = SerialiseHelper::DeSerialise<UserData>(bytes);
  if (!record) return 0;
  const std::optional<SerialiseHelper::Bytes> written = SerialiseHelper::Serialise(*record);
  if (!written) std::abort();  // a record that was read but can never be saved again
  const std::optional<UserData> again = SerialiseHelper::DeSerialise<UserData>(*written);
  if (!again || !(*again == *record)) std::abort();  // progress lost in a save and load
  return 0;
}
