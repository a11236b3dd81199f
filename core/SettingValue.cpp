/*
 * Builds and reads the variant by its held type, so the integer 5 never comes back as the text
 * "5".
 */
#include "core/SettingValue.h"

#include <utility>

SettingValue SettingValue::Text(std::string text) { return SettingValue(std::move(text)); }

SettingValue SettingValue::Integer(std::int32_t number) { return SettingValue(number); }

std::optional<std::string_view> SettingValue::AsText() const {
  // The view points into this value and must not outlive it or its next assignment.
  if (const auto* text = std::get_if<std::string>(&value_)) return std::string_view(*text);
  return std::nullopt;
}

std::optional<std::int32_t> SettingValue::AsInt32() const {
  if (const auto* number = std::get_if<std::int32_t>(&value_)) return *number;
  return std::nullopt;
}
