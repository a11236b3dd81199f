/*
 * Turns text, numbers and picture bytes into strings that can be put straight into a page's HTML.
 * Each function works from its argument alone and keeps no state. PictureDataUri looks for a known
 * signature in the leading bytes and only then calls Base64.
 */
#include "report/HtmlText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>

std::string HtmlText::Escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default:
        // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative, count
        // as below 0x20 and be dropped.
        if ((static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n') || c == 0x7f) break;
        out += c;
    }
  }
  return out;
}

std::string HtmlText::Base64(const std::vector<std::uint8_t>& bytes) {
  static constexpr std::string_view kDigits =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const std::uint32_t n = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
    for (const int shift : {18, 12, 6, 0}) out += kDigits[(n >> shift) & 63];
  }
  // One or two bytes remain and are padded to four characters: the single byte 0x4D gives "TQ==".
  if (const std::size_t left = bytes.size() - i; left > 0) {
    std::uint32_t n = bytes[i] << 16;
    if (left == 2) n |= bytes[i + 1] << 8;
    out += kDigits[(n >> 18) & 63];
    out += kDigits[(n >> 12) & 63];
    out += left == 2 ? kDigits[(n >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::string HtmlText::PictureDataUri(const std::vector<std::uint8_t>& bytes) {
  const auto startsWith = [&bytes](std::initializer_list<std::uint8_t> signature) {
    // Strictly longer, so a bare signature is no picture; the check also keeps std::equal from
    // reading past the end.
    return bytes.size() > signature.size() &&
           std::equal(signature.begin(), signature.end(), bytes.begin());
  };
  if (startsWith({0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}))
    return "data:image/png;base64," + Base64(bytes);
  if (startsWith({0xff, 0xd8, 0xff})) return "data:image/jpeg;base64," + Base64(bytes);
  return {};
}

std::string HtmlText::Number(double value) {
  char text[32];
  // 2.96 becomes "3", not "3.0"; 2.94 becomes "2.9".
  if (std::fabs(value - std::round(value)) < 0.05)
    std::snprintf(text, sizeof text, "%.0f", std::round(value));
  else
    std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}
