// SettingValue: one value of the book's settings table — text (the book id)
// or a boxed 32-bit integer (score tiers, stage time limits).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

class SettingValue {
 public:
  SettingValue() = default;  // empty text
  static SettingValue Text(std::string text);
  static SettingValue Integer(std::int32_t number);

  bool IsText() const { return std::holds_alternative<std::string>(value_); }
  bool IsInteger() const { return std::holds_alternative<std::int32_t>(value_); }

  // Empty when the value is of the other kind; unboxing never guesses.
  std::optional<std::string_view> AsText() const;
  std::optional<std::int32_t> AsInt32() const;

  bool operator==(const SettingValue&) const = default;

 private:
  explicit SettingValue(std::variant<std::string, std::int32_t> value) : value_(std::move(value)) {}
  std::variant<std::string, std::int32_t> value_;
};
