/*
 * Reads animation data files and turns their JSON into typed values, with failures reported by a
 * message that names the file and place. ReadFile fetches the text, Parse makes it a JSON tree,
 * CheckFormat tests the version, and the typed reads then pick fields out of objects. Those reads
 * build on one another: Find looks up, Require adds "missing", and String, Number and Array add
 * the type check. ReadFormat and ToFieldValue are static and return false with an error text
 * instead of throwing, for callers that have no reader.
 */
#include "engine/anim/JsonFieldReader.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace engine {

namespace {
// One shared array that lives as long as the program, because OptionalArray returns a reference
// and a local array would be gone by then.
const nlohmann::json& EmptyArray() {
  static const nlohmann::json empty = nlohmann::json::array();
  return empty;
}
}  // namespace

// Places add up from the outside in: At("state 'idle'") followed by At("track 2") reports "state
// 'idle', track 2". The reader it is called on stays as it was.
JsonFieldReader JsonFieldReader::At(const std::string& where) const {
  return JsonFieldReader(file_, where_.empty() ? where : where_ + ", " + where);
}

// Empty parts are left out with their colons. File "walk.json", place "track 2", field "time" and
// "missing" give "walk.json: track 2: field 'time': missing".
void JsonFieldReader::Fail(std::string_view field, std::string_view what) const {
  std::string message = file_ + ": ";
  if (!where_.empty()) message += where_ + ": ";
  if (!field.empty()) message += "field '" + std::string(field) + "': ";
  message += what;
  throw LoadFailure(message);
}

void JsonFieldReader::Fail(std::string_view what) const { Fail({}, what); }

std::string JsonFieldReader::ReadFile(const std::filesystem::path& path) {
  const std::string name = path.string();
  std::error_code ec;
  // The error_code form keeps a missing file from throwing filesystem_error, which ReadFileText
  // does not catch.
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) throw LoadFailure(name + ": cannot read the file (" + ec.message() + ")");
  // Tested before a byte is read, so an oversized file costs no memory. A file of exactly 16 MiB
  // (16777216 bytes) still passes.
  if (size > kMaxFileBytes) throw LoadFailure(name + ": the file is too large for an animation");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw LoadFailure(name + ": cannot open the file");
  std::ostringstream text;
  // An empty file sets the fail bit on `text`, not on `in`, so it comes back as an empty string
  // and Parse is what rejects it.
  text << in.rdbuf();
  if (in.bad()) throw LoadFailure(name + ": reading the file failed");
  return text.str();
}

nlohmann::json JsonFieldReader::Parse(std::string_view text) const {
  const auto limitDepth = [this](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
    // Thrown from inside the parser, so parsing stops as soon as the limit is passed. LoadFailure
    // is no nlohmann exception, so it goes past the catch below with its wording unchanged.
    if (depth > kMaxDepth) Fail("nested deeper than " + std::to_string(kMaxDepth) + " levels");
    return true;
  };
  try {
    return nlohmann::json::parse(text.begin(), text.end(), limitDepth);
  } catch (const nlohmann::json::exception& e) {
    Fail(std::string("not valid JSON: ") + e.what());
  }
}

// `version` is written on success alone. With current 3 and oldest 2, the values 2 and 3 pass, 4
// is newer, 1 is older and 0 is no version at all.
bool JsonFieldReader::ReadFormat(const nlohmann::json& root, int current, int oldest, int& version,
                                 std::string& error) {
  const std::string reads = " than this build reads (" + std::to_string(current) + ")";
  auto it = root.is_object() ? root.find("format") : root.end();
  if (!root.is_object() || it == root.end()) {
    error = "field 'format': missing; this build reads format " + std::to_string(current);
    return false;
  }
  const std::string shown = it->dump();
  // True for signed and unsigned integers alike, but 2.0 is stored as a float and is refused even
  // though its value is whole.
  if (!it->is_number_integer()) {
    error = "field 'format': must be a whole number, not " + shown;
    return false;
  }
  // Read wide, so a huge number is too new rather than wrapped to a small one.
  if (it->is_number_unsigned() ? it->get<std::uint64_t>() > static_cast<std::uint64_t>(current)
                               : it->get<std::int64_t>() > current) {
    error = "field 'format': version " + shown + " is newer" + reads;
    return false;
  }
  // Nothing is lost here: the test above has refused whatever exceeds `current`, which is an int.
  const std::int64_t v = it->get<std::int64_t>();
  if (v < 1) {
    error = "field 'format': " + shown + " is not a format version (1 and up)";
    return false;
  }
  if (v < oldest) {
    error = "field 'format': version " + shown + " is older" + reads;
    return false;
  }
  version = static_cast<int>(v);
  return true;
}

int JsonFieldReader::CheckFormat(const nlohmann::json& root, int current, int oldest) const {
  ExpectObject(root, "the file must hold one JSON object");
  int version = 0;
  std::string error;
  // The one-argument Fail, since ReadFormat's text already begins with "field 'format': ".
  if (!ReadFormat(root, current, oldest, version, error)) Fail(error);
  return version;
}

namespace {
bool ToReference(const nlohmann::json& j, FieldValue& out, std::string& error,
                 std::vector<AssetRef>* assets) {
  // An absent key counts as success and leaves `into` alone; a value that is not text is what
  // fails.
  auto text = [&](const char* key, std::string& into) {
    auto it = j.find(key);
    if (it == j.end()) return true;
    if (!it->is_string()) return false;
    into = it->get<std::string>();
    return true;
  };
  // Tested first, so an "object" key mixed with asset keys fails on the size check instead of
  // passing as an asset.
  if (j.contains("object")) {
    ObjectRef ref;
    if (j.size() != 1 || !text("object", ref.path) || ref.path.empty()) {
      error = "an object reference is {\"object\": \"Root/Child\"}";
      return false;
    }
    out.value = std::move(ref);
    return true;
  }
  if (j.contains("name") || j.contains("resource")) {
    AssetRef ref;
    std::string resource;
    if (!text("bundle", ref.bundle) || !text("name", ref.name) || !text("resource", resource)) {
      error = "an asset reference names its bundle and asset with text";
      return false;
    }
    // A resource takes the place of both name and bundle: {"bundle": "ui", "resource": "click"}
    // becomes name "click" with an empty bundle.
    if (!resource.empty()) ref.name = resource, ref.bundle.clear();
    if (ref.name.empty()) {
      error = "an asset reference without a name";
      return false;
    }
    for (const auto& item : j.items())
      if (item.key() != "bundle" && item.key() != "name" && item.key() != "resource") {
        error = "unknown key \"" + item.key() + "\" in an asset reference";
        return false;
      }
    // Must come before the move below, which empties `ref`.
    if (assets && std::find(assets->begin(), assets->end(), ref) == assets->end())
      assets->push_back(ref);
    out.value = std::move(ref);
    return true;
  }
  error = "an object that is neither an object reference nor an asset reference";
  return false;
}
}  // namespace

// Calls itself for lists, so its recursion is as deep as the value; for values from Parse,
// kMaxDepth bounds that. `out` is assigned on success alone.
bool JsonFieldReader::ToFieldValue(const nlohmann::json& j, FieldValue& out, std::string& error,
                                   std::vector<AssetRef>* assets) {
  using Type = nlohmann::json::value_t;
  switch (j.type()) {
    case Type::null: out.value = std::monostate{}; return true;
    case Type::boolean: out.value = j.get<bool>(); return true;
    case Type::number_integer: out.value = j.get<std::int64_t>(); return true;
    // The parser stores non-negative whole numbers as unsigned while a FieldValue holds them
    // signed, so 9223372036854775807 is the largest that fits.
    case Type::number_unsigned: {
      const auto u = j.get<std::uint64_t>();
      if (u > static_cast<std::uint64_t>(INT64_MAX)) {
        error = "the number " + j.dump() + " is out of range";
        return false;
      }
      out.value = static_cast<std::int64_t>(u);
      return true;
    }
    case Type::number_float: out.value = j.get<double>(); return true;
    case Type::string: out.value = j.get<std::string>(); return true;
    case Type::array: {
      FieldValue::List list;
      list.reserve(j.size());
      for (std::size_t i = 0; i < j.size(); ++i) {
        FieldValue item;
        if (!ToFieldValue(j[i], item, error, assets)) {
          // Each level puts its index in front on the way out: in [[1, {}]] the bad object is
          // reported as "item 0: item 1: ...".
          error = "item " + std::to_string(i) + ": " + error;
          return false;
        }
        list.push_back(std::move(item));
      }
      out.value = std::move(list);
      return true;
    }
    case Type::object: return ToReference(j, out, error, assets);
    default: error = "a value of an unknown kind"; return false;
  }
}

void JsonFieldReader::ExpectObject(const nlohmann::json& value, std::string_view what) const {
  if (!value.is_object()) Fail(what);
}

void JsonFieldReader::OnlyFields(const nlohmann::json& object,
                                 std::initializer_list<std::string_view> known) const {
  for (const auto& item : object.items()) {
    bool ok = false;
    for (std::string_view k : known) ok = ok || item.key() == k;
    if (!ok) Fail(item.key(), "not a known field here");
  }
}

// Points into `object`, so it is good while that lives unchanged. A field set to null is present,
// not absent, and goes on to fail the type checks.
const nlohmann::json* JsonFieldReader::Find(const nlohmann::json& object,
                                            std::string_view field) const {
  auto it = object.find(field);
  return it == object.end() ? nullptr : &*it;
}

const nlohmann::json& JsonFieldReader::Require(const nlohmann::json& object,
                                               std::string_view field) const {
  const nlohmann::json* value = Find(object, field);
  if (!value) Fail(field, "missing");
  return *value;
}

std::string JsonFieldReader::String(const nlohmann::json& object, std::string_view field) const {
  const nlohmann::json& value = Require(object, field);
  if (!value.is_string()) Fail(field, "must be a string");
  return value.get<std::string>();
}

std::string JsonFieldReader::String(const nlohmann::json& object, std::string_view field,
                                    std::string fallback) const {
  // The fallback stands in for an absent field; one of the wrong type still throws.
  return Find(object, field) ? String(object, field) : std::move(fallback);
}

float JsonFieldReader::AsNumber(const nlohmann::json& value, std::string_view field) const {
  if (!value.is_number()) Fail(field, "must be a number");
  const double d = value.get<double>();
  // The limit lies just under the largest float (about 3.4e38), so the narrowing below cannot
  // overflow: 1e39 is refused here.
  if (!std::isfinite(d) || std::fabs(d) > 3.0e38) Fail(field, "is out of range");
  return static_cast<float>(d);
}

float JsonFieldReader::Number(const nlohmann::json& object, std::string_view field) const {
  return AsNumber(Require(object, field), field);
}

float JsonFieldReader::Number(const nlohmann::json& object, std::string_view field,
                              float fallback) const {
  const nlohmann::json* value = Find(object, field);
  return value ? AsNumber(*value, field) : fallback;
}

bool JsonFieldReader::Bool(const nlohmann::json& object, std::string_view field,
                           bool fallback) const {
  const nlohmann::json* value = Find(object, field);
  if (!value) return fallback;
  // No conversion is made: 0, 1 and "true" are refused.
  if (!value->is_boolean()) Fail(field, "must be true or false");
  return value->get<bool>();
}

const nlohmann::json& JsonFieldReader::Array(const nlohmann::json& object,
                                             std::string_view field) const {
  const nlohmann::json& value = Require(object, field);
  if (!value.is_array()) Fail(field, "must be an array");
  return value;
}

const nlohmann::json& JsonFieldReader::OptionalArray(const nlohmann::json& object,
                                                     std::string_view field) const {
  // An absent field lets callers loop zero times without a test, but a present one must be an
  // array, so null fails.
  return Find(object, field) ? Array(object, field) : EmptyArray();
}

}  // namespace engine
