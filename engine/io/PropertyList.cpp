/*
 * Parses an XML property list into PlistValue trees, strictly: whatever does not fit the format is
 * refused with a kind, a message and a line. pugixml builds the node tree, Reader::Document checks
 * the root, the version and the single value inside, and Value then decodes it, recursing through
 * DictValue and ArrayValue. Each level extends a path that appears in error messages. The first
 * failure is stored by Fail and passed up as false, and the public calls hand over a result only
 * on success.
 */
#include "engine/io/PropertyList.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <pugixml.hpp>
#include <set>
#include <system_error>
#include <utility>

namespace engine {
namespace {

// Longer keys are cut in error paths so that a message stays readable.
constexpr std::size_t kMaxKeyInPath = 40;

bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Empty text counts as blank too.
bool IsBlank(std::string_view text) { return std::all_of(text.begin(), text.end(), IsXmlSpace); }

// Returns a view into the caller's text, so it must not outlive it.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsXmlSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsXmlSpace(text.back())) text.remove_suffix(1);
  return text;
}

bool IsText(const pugi::xml_node& node) {
  return node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata;
}

// ------------------------------------------------------------------ scalar decoders

std::optional<std::int32_t> DecodeInteger(std::string_view text) {
  text = Trim(text);
  // from_chars takes neither leading spaces nor a plus sign, so both are removed first. A second
  // plus is refused below.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.front() == '+') return std::nullopt;
  std::int32_t value = 0;
  const auto [end, code] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Both tests are needed: "2147483648" fails by range, while "12abc" parses as 12 and is caught
  // only because the end was not reached.
  if (code != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<float> DecodeReal(std::string_view text) {
  text = Trim(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.front() == '+') return std::nullopt;
  float value = 0;
  // Reads the same under every locale, unlike strtof, so the decimal sign is always a point.
  const auto [end, code] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (code != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

int Base64Digit(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// Standard alphabet with "=" padding; whitespace anywhere is skipped, as writers wrap lines.
bool DecodeBase64(std::string_view text, PlistBytes& out, std::string& why) {
  // Collects six bits per digit until four digits make 24 bits, or three bytes. "TWFu" has the
  // digits 19, 22, 5 and 46 and gives the bytes 77, 97, 110, which is "Man". On failure, out may
  // already hold the earlier groups, so the caller must drop it.
  std::uint32_t group = 0;
  int digits = 0;
  int padding = 0;
  for (const char c : text) {
    if (IsXmlSpace(c)) continue;
    if (c == '=') {
      ++padding;
      continue;
    }
    const int digit = Base64Digit(c);
    if (digit < 0) {
      why = "not base64: unexpected character";
      return false;
    }
    // Padding may only end the text, so a digit after it is an error even if the count would fit.
    if (padding > 0) {
      why = "not base64: data after '='";
      return false;
    }
    group = (group << 6) | static_cast<std::uint32_t>(digit);
    if (++digits == 4) {
      out.push_back(static_cast<std::uint8_t>(group >> 16));
      out.push_back(static_cast<std::uint8_t>(group >> 8));
      out.push_back(static_cast<std::uint8_t>(group));
      group = 0;
      digits = 0;
    }
  }
  // A final group of 2 or 3 digits needs exactly 2 or 1 "=".
  if ((digits == 0 && padding == 0) || (digits == 2 && padding == 2)) {
    // Two digits carry 12 bits, of which the low 4 are dropped: "TQ==" gives 19 * 64 + 16 = 1232,
    // and 1232 >> 4 is 77, "M".
    if (digits == 2) out.push_back(static_cast<std::uint8_t>(group >> 4));
    return true;
  }
  if (digits == 3 && padding == 1) {
    // Three digits carry 18 bits: two bytes, with the low 2 bits dropped. "TWE=" gives "Ma".
    out.push_back(static_cast<std::uint8_t>(group >> 10));
    out.push_back(static_cast<std::uint8_t>(group >> 2));
    return true;
  }
  why = "not base64: incomplete or wrongly padded";
  return false;
}

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
std::int64_t DaysFromCivil(int year, int month, int day) {
  // Years are counted from March, so the leap day falls at the end and January and February belong
  // to the year before. For 1970-01-01 this gives year 1969, era 4, year of era 369 and day of
  // year 306, so day of era 135080; 4 * 146097 + 135080 - 719468 is 0.
  year -= month <= 2 ? 1 : 0;
  // Division truncates toward zero, so negative years are shifted to round down: -1 falls in era
  // -1, as year 399 of it.
  const int era = (year >= 0 ? year : year - 399) / 400;
  const int yearOfEra = year - era * 400;
  // The fraction gives the days before each month counted from March: 0 for March, 31 for April,
  // 61 for May.
  const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return static_cast<std::int64_t>(era) * 146097 + dayOfEra - 719468;
}

// The form writers use: YYYY-MM-DDTHH:MM:SSZ (UTC).
std::optional<PlistDate> DecodeDate(std::string_view text) {
  text = Trim(text);
  static constexpr std::string_view kPattern = "dddd-dd-ddTdd:dd:ddZ";
  // Equal lengths make the indexing below valid, and the pattern check ensures that field() meets
  // only digits.
  if (text.size() != kPattern.size()) return std::nullopt;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool ok =
        kPattern[i] == 'd' ? (text[i] >= '0' && text[i] <= '9') : text[i] == kPattern[i];
    if (!ok) return std::nullopt;
  }
  const auto field = [&](std::size_t at, std::size_t length) {
    int value = 0;
    for (std::size_t i = at; i < at + length; ++i) value = value * 10 + (text[i] - '0');
    return value;
  };
  const int year = field(0, 4), month = field(5, 2), day = field(8, 2);
  const int hour = field(11, 2), minute = field(14, 2), second = field(17, 2);
  static constexpr int kDaysIn[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  // Must come before the table look-up, which uses month - 1 as its index.
  if (month < 1 || month > 12) return std::nullopt;
  const int daysInMonth = kDaysIn[month - 1] + (month == 2 && leap ? 1 : 0);
  // Seconds stop at 59, so a leap second written as 60 is refused.
  if (day < 1 || day > daysInMonth || hour > 23 || minute > 59 || second > 59) return std::nullopt;
  PlistDate date;
  date.text = std::string(text);
  // The day count is 64-bit, so the product does not overflow an int. 1970-01-02T00:00:01Z gives
  // 86401.
  date.secondsSince1970 =
      DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
  return date;
}

// ------------------------------------------------------------------ the tree walk

class Reader {
 public:
  // Keeps only a view, so the text must stay alive through Document. One reader serves one parse,
  // as its stored error is moved out at the end.
  explicit Reader(std::string_view xml) : xml_(xml) {}

  bool Document(std::optional<PlistType> expected, PlistValue& out, PlistError& error);

 private:
  bool Value(const pugi::xml_node& node, const std::string& path, int depth, PlistValue& out);
  bool DictValue(const pugi::xml_node& node, const std::string& path, int depth, PlistDict& out);
  bool ArrayValue(const pugi::xml_node& node, const std::string& path, int depth, PlistArray& out);
  // The text of a scalar element; false (with the error set) if it holds elements.
  bool ScalarText(const pugi::xml_node& node, const std::string& path, std::string& out);
  bool Fail(PlistErrorKind kind, const pugi::xml_node& node, std::string message);
  std::size_t LineAt(std::ptrdiff_t offset) const;

  std::string_view xml_;
  PlistError error_;
};

std::size_t Reader::LineAt(std::ptrdiff_t offset) const {
  if (offset < 0) return 0;
  const auto end = std::min(static_cast<std::size_t>(offset), xml_.size());
  return 1 + static_cast<std::size_t>(std::count(xml_.begin(), xml_.begin() + end, '\n'));
}

// Returns false so that a caller can record the error and leave in one statement.
bool Reader::Fail(PlistErrorKind kind, const pugi::xml_node& node, std::string message) {
  error_.kind = kind;
  error_.message = std::move(message);
  error_.line = node ? LineAt(node.offset_debug()) : 0;
  return false;
}

bool Reader::Document(std::optional<PlistType> expected, PlistValue& out, PlistError& error) {
  pugi::xml_document doc;
  // Whitespace-only text is kept where it is an element's only content, so
  // <string>  </string> keeps its spaces. As a fragment, text outside the root
  // element stays in the tree instead of being dropped, so it can be refused.
  const unsigned options =
      pugi::parse_default | pugi::parse_ws_pcdata_single | pugi::parse_fragment;
  const pugi::xml_parse_result parsed =
      doc.load_buffer(xml_.data(), xml_.size(), options, pugi::encoding_auto);
  // The checks run in a lambda so that every exit passes the code below it, which sets or clears
  // the caller's error.
  const bool ok = [&] {
    // A fragment without any element still parses, so the presence of one is tested separately.
    if (!parsed ||
        !doc.find_child([](pugi::xml_node n) { return n.type() == pugi::node_element; })) {
      error_.kind = PlistErrorKind::NotXml;
      error_.message =
          std::string("not XML: ") + (parsed ? "no element found" : parsed.description());
      error_.line = parsed ? 0 : LineAt(parsed.offset);
      return false;
    }
    // Ends up as the last top-level node that is not blank text. Text after <plist> is let through
    // the loop on purpose, so that it becomes the last node and gets the "unexpected content"
    // message below.
    pugi::xml_node last;
    for (pugi::xml_node node : doc.children()) {
      if (IsText(node) && IsBlank(node.value())) continue;
      if (IsText(node) && (!last || std::string_view(last.name()) != "plist"))
        return Fail(PlistErrorKind::NoPlistRoot, node, "text outside <plist>");
      last = node;
    }
    if (last.type() != pugi::node_element || std::string_view(last.name()) != "plist") {
      if (doc.child("plist"))
        return Fail(PlistErrorKind::NoPlistRoot, last, "unexpected content after </plist>");
      return Fail(PlistErrorKind::NoPlistRoot, last,
                  "root is <" + std::string(last.name()) + ">, not <plist>");
    }
    const pugi::xml_attribute version = last.attribute("version");
    if (!version) return Fail(PlistErrorKind::BadVersion, last, "plist has no version");
    if (std::string_view(version.value()) != "1.0")
      return Fail(PlistErrorKind::BadVersion, last,
                  "plist version '" + std::string(version.value()) + "' is not 1.0");

    pugi::xml_node root;
    for (pugi::xml_node node : last.children()) {
      if (node.type() == pugi::node_element) {
        if (!root)
          root = node;
        else
          return Fail(PlistErrorKind::BadValue, node, "plist: more than one value");
      } else if (IsText(node) && !IsBlank(node.value())) {
        return Fail(PlistErrorKind::BadValue, node, "plist: unexpected text");
      }
    }
    if (!root) return Fail(PlistErrorKind::WrongRoot, last, "plist holds no value");
    // Checked by element name before decoding, so a wrong root is reported without walking its
    // content.
    if (expected) {
      const std::string_view want = PlistTypeName(*expected);
      if (std::string_view(root.name()) != want)
        return Fail(PlistErrorKind::WrongRoot, root,
                    "expected <" + std::string(want) + ">, found <" + root.name() + ">");
    }
    // The root counts as depth 1, and its element name starts the error path.
    return Value(root, root.name(), 1, out);
  }();
  if (!ok)
    error = std::move(error_);
  else
    error = PlistError{};
  return ok;
}

bool Reader::ScalarText(const pugi::xml_node& node, const std::string& path, std::string& out) {
  // Text can come in several pieces, such as plain text next to a CDATA section, so the pieces are
  // joined. They are appended, so the caller passes an empty string.
  for (pugi::xml_node child : node.children()) {
    if (IsText(child))
      out += child.value();
    else if (child.type() == pugi::node_element)
      return Fail(PlistErrorKind::BadValue, child,
                  path + ": unexpected <" + child.name() + "> inside");
  }
  return true;
}

bool Reader::Value(const pugi::xml_node& node, const std::string& path, int depth,
                   PlistValue& out) {
  // Tested before going further down, which bounds the recursion however deeply the input nests.
  if (depth > PropertyList::kMaxDepth)
    return Fail(PlistErrorKind::BadValue, node, path + ": nested too deeply");
  const std::string_view name = node.name();
  if (name == "dict") {
    PlistDict dict;
    if (!DictValue(node, path, depth, dict)) return false;
    out = PlistValue::Dict(std::move(dict));
    return true;
  }
  if (name == "array") {
    PlistArray array;
    if (!ArrayValue(node, path, depth, array)) return false;
    out = PlistValue::Array(std::move(array));
    return true;
  }
  std::string text;
  // Comes before the name is checked, so an unknown element that holds other elements is reported
  // for its inner element.
  if (!ScalarText(node, path, text)) return false;
  const auto bad = [&](std::string why) {
    return Fail(PlistErrorKind::BadValue, node, path + ": " + why);
  };
  if (name == "string") {
    // Strings keep their outer spaces; numbers and dates are trimmed by their decoders.
    out = PlistValue::String(std::move(text));
  } else if (name == "integer") {
    const auto number = DecodeInteger(text);
    if (!number) return bad("not a 32-bit integer: " + std::string(Trim(text).substr(0, 40)));
    out = PlistValue::Integer(*number);
  } else if (name == "real") {
    const auto number = DecodeReal(text);
    if (!number)
      return bad("not a single-precision real: " + std::string(Trim(text).substr(0, 40)));
    out = PlistValue::Real(*number);
  } else if (name == "true" || name == "false") {
    if (!IsBlank(text)) return bad("must be empty");
    out = PlistValue::Boolean(name == "true");
  } else if (name == "date") {
    auto date = DecodeDate(text);
    if (!date) return bad("not a date of the form YYYY-MM-DDTHH:MM:SSZ");
    out = PlistValue::Date(std::move(*date));
  } else if (name == "data") {
    PlistBytes bytes;
    std::string why;
    if (!DecodeBase64(text, bytes, why)) return bad(why);
    out = PlistValue::Data(std::move(bytes));
  } else {
    return bad("unknown element");
  }
  return true;
}

bool Reader::DictValue(const pugi::xml_node& node, const std::string& path, int depth,
                       PlistDict& out) {
  // PlistDict::Set would silently replace an earlier value, so duplicates have to be caught here.
  std::set<std::string, std::less<>> seen;
  // Drives the alternation: while empty, the next element must be a <key>; while set, the next one
  // must be its value.
  std::optional<std::string> key;  // a key still waiting for its value
  pugi::xml_node keyNode;
  for (pugi::xml_node child : node.children()) {
    if (IsText(child)) {
      if (!IsBlank(child.value()))
        return Fail(PlistErrorKind::BadValue, child, path + ": unexpected text");
      continue;
    }
    if (child.type() != pugi::node_element) continue;
    const std::string_view name = child.name();
    if (!key) {
      if (name != "key")
        return Fail(PlistErrorKind::BadValue, child,
                    path + ": expected <key>, found <" + std::string(name) + ">");
      std::string text;
      if (!ScalarText(child, path + "/key", text)) return false;
      key = std::move(text);
      keyNode = child;
      continue;
    }
    const std::string shown =
        key->size() > kMaxKeyInPath ? key->substr(0, kMaxKeyInPath) + "..." : *key;
    const std::string keyPath = path + "/key '" + shown + "'";
    // Points at the key left without a value, not at the one found in its place.
    if (name == "key") return Fail(PlistErrorKind::BadValue, keyNode, keyPath + ": has no value");
    if (seen.count(*key))
      return Fail(PlistErrorKind::BadValue, keyNode, keyPath + ": duplicate key");
    PlistValue value;
    // The path grows by key and type, for example dict/key 'a'/integer.
    if (!Value(child, keyPath + "/" + std::string(name), depth + 1, value)) return false;
    // Copied into the set before the next line moves the key away.
    seen.insert(*key);
    out.Set(std::move(*key), std::move(value));
    // An optional stays engaged after its content is moved out, so it must be reset for the next
    // <key> to be accepted.
    key.reset();
  }
  // The dict ended right after a key.
  if (key) {
    const std::string shown =
        key->size() > kMaxKeyInPath ? key->substr(0, kMaxKeyInPath) + "..." : *key;
    return Fail(PlistErrorKind::BadValue, keyNode, path + "/key '" + shown + "': has no value");
  }
  return true;
}

bool Reader::ArrayValue(const pugi::xml_node& node, const std::string& path, int depth,
                        PlistArray& out) {
  for (pugi::xml_node child : node.children()) {
    if (IsText(child)) {
      if (!IsBlank(child.value()))
        return Fail(PlistErrorKind::BadValue, child, path + ": unexpected text");
      continue;
    }
    if (child.type() != pugi::node_element) continue;
    // The number of items stored so far is this item's index, giving paths such as array[0]/dict.
    // Blank text between items does not count.
    const std::string itemPath = path + "[" + std::to_string(out.size()) + "]/" + child.name();
    PlistValue value;
    if (!Value(child, itemPath, depth + 1, value)) return false;
    out.push_back(std::move(value));
  }
  return true;
}

}  // namespace

// ------------------------------------------------------------------ public calls

std::string_view PlistErrorKindName(PlistErrorKind kind) {
  switch (kind) {
    case PlistErrorKind::None: return "none";
    case PlistErrorKind::NotXml: return "not XML";
    case PlistErrorKind::NoPlistRoot: return "no plist root";
    case PlistErrorKind::BadVersion: return "bad version";
    case PlistErrorKind::WrongRoot: return "wrong root";
    case PlistErrorKind::BadValue: return "bad value";
  }
  return "unknown";
}

std::string PlistError::ToString() const {
  if (line == 0) return message;
  return "line " + std::to_string(line) + ": " + message;
}

bool PropertyList::Parse(std::string_view xml, PlistValue& root, PlistError& error) {
  PlistValue value;
  if (!Reader(xml).Document(std::nullopt, value, error)) return false;
  // Assigned only now, so a failed parse leaves the caller's root untouched.
  root = std::move(value);
  return true;
}

bool PropertyList::Parse(std::string_view xml, PlistDict& root, PlistError& error) {
  PlistValue value;
  if (!Reader(xml).Document(PlistType::Dict, value, error)) return false;
  // The pointer cannot be null here: Document accepted only a <dict> root, and Value turns that
  // into a dict.
  root = std::move(*value.AsDict());
  return true;
}

bool PropertyList::Parse(std::string_view xml, PlistArray& root, PlistError& error) {
  PlistValue value;
  if (!Reader(xml).Document(PlistType::Array, value, error)) return false;
  root = std::move(*value.AsArray());
  return true;
}

bool PropertyList::ReadDict(const std::string& xml, PlistDict& out) {
  // For callers that need only success or failure; the details are dropped.
  PlistError error;
  return Parse(xml, out, error);
}

bool PropertyList::ReadArray(const std::string& xml, PlistArray& out) {
  PlistError error;
  return Parse(xml, out, error);
}

}  // namespace engine
