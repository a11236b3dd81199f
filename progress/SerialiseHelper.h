// SerialiseHelper: turns a record into its XML document and back. Stateless;
// each record type it knows has its own specialisation in SerialiseHelper.cpp.
// Reading never resolves external entities and accepts a UTF-8 byte-order mark.
#pragma once

#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "progress/UserData.h"

class SerialiseHelper {
 public:
  using Bytes = std::vector<std::uint8_t>;

  // The XML document for `input`, or none when it cannot be written
  // (text XML cannot hold, such as control characters).
  template <class T>
  static std::optional<Bytes> Serialise(const T& input);
  // The record read from the XML, or none when it is not well-formed, has
  // the wrong root element or a value of the wrong kind.
  template <class T>
  static std::optional<T> DeSerialise(std::istream& stream);
  template <class T>
  static std::optional<T> DeSerialise(const Bytes& bytes);

  // DeSerialise<UserData>, also telling what had to be cleaned: text that XML
  // cannot write (control characters, which a character reference can smuggle
  // in) is dropped on reading, so whatever is read can be saved again.
  static std::optional<UserData> ReadUserData(const Bytes& bytes,
                                              std::vector<std::string>& cleaned);
};

template <>
std::optional<SerialiseHelper::Bytes> SerialiseHelper::Serialise<UserData>(const UserData& input);
template <>
std::optional<UserData> SerialiseHelper::DeSerialise<UserData>(const Bytes& bytes);
template <>
std::optional<UserData> SerialiseHelper::DeSerialise<UserData>(std::istream& stream);
