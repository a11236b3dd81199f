// JsonFieldReader: typed reads of the fields of a data file, where every
// failure throws a LoadFailure worded "<file>: <where>: field '<name>':
// <what>" — so the loaders stay a list of reads and each message names the
// file, the place in it and the field. The format check and the turning of
// JSON values into FieldValues live here too, shared by scene, template,
// controller and clip files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object/FieldValue.h"

namespace engine {

class LoadFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class JsonFieldReader {
 public:
  // Deeper nesting than any animation file needs is refused while parsing,
  // so a hostile file cannot exhaust the stack later.
  static constexpr int kMaxDepth = 64;
  static constexpr std::uintmax_t kMaxFileBytes = 16u << 20;

  // What both loaders do around their reading: any failure becomes `error`
  // (already naming the file) and the result none.
  template <class T, class Read>
  static std::shared_ptr<const T> Guarded(const std::string& fileName, std::string& error,
                                          Read read) {
    try {
      return read();
    } catch (const LoadFailure& e) {
      error = e.what();
    } catch (const std::exception& e) {
      error = fileName + ": " + e.what();
    }
    return nullptr;
  }
  // A whole file's text; false with the reason in `error`.
  static bool ReadFileText(const std::filesystem::path& path, std::string& text,
                           std::string& error) {
    try {
      text = ReadFile(path);
      return true;
    } catch (const LoadFailure& e) {
      error = e.what();
      return false;
    }
  }

  JsonFieldReader(std::string file, std::string where = {})
      : file_(std::move(file)), where_(std::move(where)) {}

  // The same file, a place inside it ("state 'idle'", "track 2").
  JsonFieldReader At(const std::string& where) const;
  const std::string& File() const { return file_; }

  static std::string ReadFile(const std::filesystem::path& path);
  nlohmann::json Parse(std::string_view text) const;
  // Checks "format": a whole number from `oldest` to `current`; returns it.
  int CheckFormat(const nlohmann::json& root, int current, int oldest) const;
  int CheckFormat(const nlohmann::json& root, int supported) const {
    return CheckFormat(root, supported, supported);
  }
  // The same without throwing: false with "field 'format': ..." in `error`.
  static bool ReadFormat(const nlohmann::json& root, int current, int oldest, int& version,
                         std::string& error);

  // A data file's value as a field value: null, true/false, numbers, text,
  // lists, {"object": path} and {"bundle": ..., "name": ...} (or
  // {"resource": name}). False with the reason in `error`; each asset
  // reference is added once to `assets` when given.
  static bool ToFieldValue(const nlohmann::json& value, FieldValue& out, std::string& error,
                           std::vector<AssetRef>* assets = nullptr);

  [[noreturn]] void Fail(std::string_view field, std::string_view what) const;
  [[noreturn]] void Fail(std::string_view what) const;

  void ExpectObject(const nlohmann::json& value, std::string_view what) const;
  // Every key of `object` must be one of `known`: a misspelt field is an error.
  void OnlyFields(const nlohmann::json& object,
                  std::initializer_list<std::string_view> known) const;

  // None when the field is absent.
  const nlohmann::json* Find(const nlohmann::json& object, std::string_view field) const;
  const nlohmann::json& Require(const nlohmann::json& object, std::string_view field) const;

  std::string String(const nlohmann::json& object, std::string_view field) const;
  std::string String(const nlohmann::json& object, std::string_view field,
                     std::string fallback) const;
  float Number(const nlohmann::json& object, std::string_view field) const;
  float Number(const nlohmann::json& object, std::string_view field, float fallback) const;
  bool Bool(const nlohmann::json& object, std::string_view field, bool fallback) const;
  const nlohmann::json& Array(const nlohmann::json& object, std::string_view field) const;
  // An array or nothing: an absent field reads as empty.
  const nlohmann::json& OptionalArray(const nlohmann::json& object, std::string_view field) const;

  // Value checks for a field already found.
  float AsNumber(const nlohmann::json& value, std::string_view field) const;

 private:
  std::string file_;
  std::string where_;
};

}  // namespace engine
