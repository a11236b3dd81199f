// PlistValue: one value of a property list — string, 32-bit integer, single-precision
// real, boolean, date, data, dict (keys in document order) or array.
// Accessors never fail on the wrong type: they return an empty optional or nullptr.
// PlistDict lives here too: a dict holds values and a value holds dicts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

enum class PlistType { String, Integer, Real, Boolean, Date, Data, Dict, Array };

std::string_view PlistTypeName(PlistType type);

using PlistBytes = std::vector<std::uint8_t>;

struct PlistDate {
  std::string text;  // as written, e.g. "2026-12-23T10:00:00Z"
  std::int64_t secondsSince1970 = 0;
  bool operator==(const PlistDate&) const = default;
};

class PlistValue;
struct PlistDictEntry;
using PlistArray = std::vector<PlistValue>;

class PlistDict {
 public:
  using Entry = PlistDictEntry;

  // In document order.
  const std::vector<Entry>& Entries() const { return entries_; }
  std::size_t Size() const;
  bool Empty() const;
  std::vector<std::string> Keys() const;

  const PlistValue* Find(std::string_view key) const;
  PlistValue* Find(std::string_view key);
  bool Contains(std::string_view key) const { return Find(key) != nullptr; }
  // Adds at the end, or replaces the value of a key already there (keeping its place).
  void Set(std::string key, PlistValue value);

  // Typed look-ups: empty when the key is missing or holds another type.
  std::optional<std::string_view> GetString(std::string_view key) const;
  std::optional<std::int32_t> GetInt32(std::string_view key) const;
  std::optional<float> GetReal(std::string_view key) const;
  std::optional<bool> GetBool(std::string_view key) const;
  const PlistDict* GetDict(std::string_view key) const;
  const PlistArray* GetArray(std::string_view key) const;

  bool operator==(const PlistDict& other) const;

 private:
  std::vector<Entry> entries_;
};

class PlistValue {
 public:
  PlistValue();  // an empty string

  static PlistValue String(std::string text);
  static PlistValue Integer(std::int32_t number);
  static PlistValue Real(float number);
  static PlistValue Boolean(bool flag);
  static PlistValue Date(PlistDate date);
  static PlistValue Data(PlistBytes bytes);
  static PlistValue Dict(PlistDict dict);
  static PlistValue Array(PlistArray array);

  PlistType Type() const { return static_cast<PlistType>(value_.index()); }
  bool IsString() const { return Type() == PlistType::String; }
  bool IsInteger() const { return Type() == PlistType::Integer; }
  bool IsReal() const { return Type() == PlistType::Real; }
  bool IsBoolean() const { return Type() == PlistType::Boolean; }
  bool IsDate() const { return Type() == PlistType::Date; }
  bool IsData() const { return Type() == PlistType::Data; }
  bool IsDict() const { return Type() == PlistType::Dict; }
  bool IsArray() const { return Type() == PlistType::Array; }

  std::optional<std::string_view> AsString() const;
  std::optional<std::int32_t> AsInt32() const;
  std::optional<float> AsReal() const;
  std::optional<bool> AsBool() const;
  const PlistDate* AsDate() const;
  const PlistBytes* AsData() const;
  const PlistDict* AsDict() const;
  PlistDict* AsDict();
  const PlistArray* AsArray() const;
  PlistArray* AsArray();

  // One line, for logs and test failures: {"a": 1, "b": [true, "x"]}.
  std::string DebugString() const;

  bool operator==(const PlistValue& other) const;

 private:
  // Alternatives in PlistType order.
  using Storage = std::variant<std::string, std::int32_t, float, bool, PlistDate, PlistBytes,
                               PlistDict, PlistArray>;
  explicit PlistValue(Storage value);
  Storage value_;
};

struct PlistDictEntry {
  std::string key;
  PlistValue value;
  bool operator==(const PlistDictEntry&) const = default;
};

}  // namespace engine
