#include "engine/anim/JsonFieldReader.h"

#include <cmath>
#include <fstream>
#include <sstream>

namespace engine {

namespace {
const nlohmann::json& EmptyArray() {
  static const nlohmann::json empty = nlohmann::json::array();
  return empty;
}
}  // namespace

JsonFieldReader JsonFieldReader::At(const std::string& where) const {
  return JsonFieldReader(file_, where_.empty() ? where : where_ + ", " + where);
}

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
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) throw LoadFailure(name + ": cannot read the file (" + ec.message() + ")");
  if (size > kMaxFileBytes) throw LoadFailure(name + ": the file is too large for an animation");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw LoadFailure(name + ": cannot open the file");
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) throw LoadFailure(name + ": reading the file failed");
  return text.str();
}

nlohmann::json JsonFieldReader::Parse(std::string_view text) const {
  const auto limitDepth = [this](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
    if (depth > kMaxDepth) Fail("nested deeper than " + std::to_string(kMaxDepth) + " levels");
    return true;
  };
  try {
    return nlohmann::json::parse(text.begin(), text.end(), limitDepth);
  } catch (const nlohmann::json::exception& e) {
    Fail(std::string("not valid JSON: ") + e.what());
  }
}

void JsonFieldReader::CheckFormat(const nlohmann::json& root, int supported) const {
  ExpectObject(root, "the file must hold one JSON object");
  const nlohmann::json* format = Find(root, "format");
  if (!format) Fail("format", "missing; this build reads format " + std::to_string(supported));
  if (!format->is_number_integer()) Fail("format", "must be a whole number");
  // A huge unsigned number would wrap to a negative one; it is simply too new.
  const bool huge = format->is_number_unsigned() &&
                    format->get<std::uint64_t>() > static_cast<std::uint64_t>(supported);
  const std::int64_t version = huge ? supported + 1 : format->get<std::int64_t>();
  const std::string shown = format->dump();
  const std::string reads = " than this build reads (" + std::to_string(supported) + ")";
  if (version > supported) Fail("format", "version " + shown + " is newer" + reads);
  if (version < supported) Fail("format", "version " + shown + " is older" + reads);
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
  return Find(object, field) ? String(object, field) : std::move(fallback);
}

float JsonFieldReader::AsNumber(const nlohmann::json& value, std::string_view field) const {
  if (!value.is_number()) Fail(field, "must be a number");
  const double d = value.get<double>();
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
  return Find(object, field) ? Array(object, field) : EmptyArray();
}

}  // namespace engine
