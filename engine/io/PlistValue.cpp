/*
 * Implements the tagged value and its ordered dict, which nest in each other. The variant's index
 * is the type tag: factories choose an alternative by position, and accessors test the same
 * position and give back nothing on a mismatch, without converting. A dict is a plain vector of
 * entries, which keeps document order at the price of a linear search. The typed dict look-ups
 * chain Find with the matching accessor, and DebugString walks the tree recursively.
 */
#include "engine/io/PlistValue.h"

#include <cstdio>
#include <utility>

namespace engine {
namespace {

void AppendQuoted(std::string& out, std::string_view text) {
  out += '"';
  for (const char c : text) {
    // Only quotes and backslashes are escaped; line breaks and other control characters go out as
    // they are.
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  out += '"';
}

void Describe(const PlistValue& value, std::string& out) {
  char number[48];
  // Each case dereferences its accessor unchecked, which holds because the accessor tests the same
  // tag the switch is on.
  switch (value.Type()) {
    case PlistType::String: AppendQuoted(out, *value.AsString()); break;
    case PlistType::Integer: out += std::to_string(*value.AsInt32()); break;
    case PlistType::Real:
      // Nine significant digits are enough to tell any two floats apart, so 0.1f shows as
      // 0.100000001.
      std::snprintf(number, sizeof number, "%.9g", static_cast<double>(*value.AsReal()));
      out += number;
      break;
    case PlistType::Boolean: out += *value.AsBool() ? "true" : "false"; break;
    case PlistType::Date: out += "date(" + value.AsDate()->text + ")"; break;
    case PlistType::Data:
      out += "data(" + std::to_string(value.AsData()->size()) + " bytes)";
      break;
    case PlistType::Dict: {
      out += '{';
      bool first = true;
      for (const auto& [key, item] : value.AsDict()->Entries()) {
        if (!first) out += ", ";
        first = false;
        AppendQuoted(out, key);
        out += ": ";
        Describe(item, out);
      }
      out += '}';
      break;
    }
    case PlistType::Array: {
      out += '[';
      bool first = true;
      for (const auto& item : *value.AsArray()) {
        if (!first) out += ", ";
        first = false;
        Describe(item, out);
      }
      out += ']';
      break;
    }
  }
}

}  // namespace

// Reader::Document compares the dict and array names with the root element's name, so changing
// them here breaks the typed Parse calls.
std::string_view PlistTypeName(PlistType type) {
  switch (type) {
    case PlistType::String: return "string";
    case PlistType::Integer: return "integer";
    case PlistType::Real: return "real";
    case PlistType::Boolean: return "boolean";
    case PlistType::Date: return "date";
    case PlistType::Data: return "data";
    case PlistType::Dict: return "dict";
    case PlistType::Array: return "array";
  }
  // Reached only for a value outside the enum.
  return "unknown";
}

// ------------------------------------------------------------------ PlistDict

std::size_t PlistDict::Size() const { return entries_.size(); }
bool PlistDict::Empty() const { return entries_.empty(); }

std::vector<std::string> PlistDict::Keys() const {
  std::vector<std::string> keys;
  keys.reserve(entries_.size());
  for (const auto& entry : entries_) keys.push_back(entry.key);
  return keys;
}

// The pointer refers into the entry vector, so a later Set that appends a key can leave it
// dangling.
const PlistValue* PlistDict::Find(std::string_view key) const {
  for (const auto& entry : entries_)
    if (entry.key == key) return &entry.value;
  return nullptr;
}

PlistValue* PlistDict::Find(std::string_view key) {
  for (auto& entry : entries_)
    if (entry.key == key) return &entry.value;
  return nullptr;
}

void PlistDict::Set(std::string key, PlistValue value) {
  // Replacing in place keeps keys unique and the order unchanged: setting "a" again in {a, b}
  // still gives a, b.
  if (PlistValue* existing = Find(key)) {
    *existing = std::move(value);
    return;
  }
  entries_.push_back(PlistDictEntry{std::move(key), std::move(value)});
}

std::optional<std::string_view> PlistDict::GetString(std::string_view key) const {
  const PlistValue* value = Find(key);
  // The view points at the text stored in the dict; it does not outlive that entry.
  return value ? value->AsString() : std::nullopt;
}

std::optional<std::int32_t> PlistDict::GetInt32(std::string_view key) const {
  const PlistValue* value = Find(key);
  return value ? value->AsInt32() : std::nullopt;
}

std::optional<float> PlistDict::GetReal(std::string_view key) const {
  const PlistValue* value = Find(key);
  // Nothing is converted: a key holding the integer 1 gives an empty result here, just like a
  // missing key.
  return value ? value->AsReal() : std::nullopt;
}

std::optional<bool> PlistDict::GetBool(std::string_view key) const {
  const PlistValue* value = Find(key);
  return value ? value->AsBool() : std::nullopt;
}

const PlistDict* PlistDict::GetDict(std::string_view key) const {
  const PlistValue* value = Find(key);
  return value ? value->AsDict() : nullptr;
}

const PlistArray* PlistDict::GetArray(std::string_view key) const {
  const PlistValue* value = Find(key);
  return value ? value->AsArray() : nullptr;
}

// Order counts: {"a": 1, "b": 2} and {"b": 2, "a": 1} are not equal.
bool PlistDict::operator==(const PlistDict& other) const { return entries_ == other.entries_; }

// ------------------------------------------------------------------ PlistValue

PlistValue::PlistValue() = default;
PlistValue::PlistValue(Storage value) : value_(std::move(value)) {}

PlistValue PlistValue::String(std::string text) {
  // The index in each factory must agree with both the Storage list and PlistType, because Type()
  // casts the index straight to the enum. Reordering one of them alone would mislabel values.
  return PlistValue(Storage(std::in_place_index<0>, std::move(text)));
}
PlistValue PlistValue::Integer(std::int32_t number) {
  return PlistValue(Storage(std::in_place_index<1>, number));
}
PlistValue PlistValue::Real(float number) {
  return PlistValue(Storage(std::in_place_index<2>, number));
}
PlistValue PlistValue::Boolean(bool flag) {
  return PlistValue(Storage(std::in_place_index<3>, flag));
}
PlistValue PlistValue::Date(PlistDate date) {
  return PlistValue(Storage(std::in_place_index<4>, std::move(date)));
}
PlistValue PlistValue::Data(PlistBytes bytes) {
  return PlistValue(Storage(std::in_place_index<5>, std::move(bytes)));
}
PlistValue PlistValue::Dict(PlistDict dict) {
  return PlistValue(Storage(std::in_place_index<6>, std::move(dict)));
}
PlistValue PlistValue::Array(PlistArray array) {
  return PlistValue(Storage(std::in_place_index<7>, std::move(array)));
}

std::optional<std::string_view> PlistValue::AsString() const {
  // A view into this value, valid while the value lives and is not assigned to.
  if (const auto* text = std::get_if<0>(&value_)) return std::string_view(*text);
  return std::nullopt;
}
std::optional<std::int32_t> PlistValue::AsInt32() const {
  if (const auto* number = std::get_if<1>(&value_)) return *number;
  return std::nullopt;
}
std::optional<float> PlistValue::AsReal() const {
  if (const auto* number = std::get_if<2>(&value_)) return *number;
  return std::nullopt;
}
std::optional<bool> PlistValue::AsBool() const {
  if (const auto* flag = std::get_if<3>(&value_)) return *flag;
  return std::nullopt;
}
const PlistDate* PlistValue::AsDate() const { return std::get_if<4>(&value_); }
const PlistBytes* PlistValue::AsData() const { return std::get_if<5>(&value_); }
const PlistDict* PlistValue::AsDict() const { return std::get_if<6>(&value_); }
// Lets a caller edit the nested dict in place, without copying it out and back.
PlistDict* PlistValue::AsDict() { return std::get_if<6>(&value_); }
const PlistArray* PlistValue::AsArray() const { return std::get_if<7>(&value_); }
PlistArray* PlistValue::AsArray() { return std::get_if<7>(&value_); }

std::string PlistValue::DebugString() const {
  std::string out;
  Describe(*this, out);
  return out;
}

// Variants compare the alternative first, so Integer(1) and Real(1) differ.
bool PlistValue::operator==(const PlistValue& other) const { return value_ == other.value_; }

}  // namespace engine
