// HtmlText: what goes into the report's HTML safely — text escaped for an
// element or an attribute (a child's name is typed by anyone), and a picture
// as a data address so the page needs no other file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class HtmlText {
 public:
  // &, <, >, " and ' as character references; control characters other than
  // tab and line feed are dropped. Safe in element text and quoted attributes.
  static std::string Escape(std::string_view text);
  static std::string Base64(const std::vector<std::uint8_t>& bytes);
  // "data:image/png;base64,..." for PNG bytes, image/jpeg for JPEG (the two
  // kinds a book's pictures come in); empty for anything else.
  static std::string PictureDataUri(const std::vector<std::uint8_t>& bytes);
  // A number for the page: whole numbers as they are, others to one decimal.
  static std::string Number(double value);
};
