/*
 * Converts a UserData record to an indented UTF-8 XML document and back. Writing checks the book
 * id first, then builds a pugixml tree and collects its output through ByteWriter. Both
 * DeSerialise forms end in ReadUserData, which checks the encoding, parses, checks the root and
 * then fills the record one element at a time. A known element with a wrong value fails the whole
 * read, while an absent one leaves the record's default. Element names are spelled out in both
 * Serialise and ReadUserData, so a new or renamed field must be changed in both.
 */
#include "progress/SerialiseHelper.h"

#include <charconv>
#include <iterator>
#include <limits>
#include <pugixml.hpp>
#include <string>
#include <string_view>

namespace {

// ------------------------------------------------------------------ writing

constexpr const char* kXsiNamespace = "http://www.w3.org/2001/XMLSchema-instance";
constexpr const char* kXsdNamespace = "http://www.w3.org/2001/XMLSchema";

// Lets pugixml write into a byte vector. It holds only a reference, so the vector must outlive the
// writer.
class ByteWriter : public pugi::xml_writer {
 public:
  explicit ByteWriter(SerialiseHelper::Bytes& out) : out_(out) {}
  void write(const void* data, size_t size) override {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    // Appends, because pugixml may hand over one document in several pieces.
    out_.insert(out_.end(), bytes, bytes + size);
  }

 private:
  SerialiseHelper::Bytes& out_;
};

// XML 1.0 has no way to write these, so a record holding one cannot be saved.
bool XmlCanHold(std::string_view text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Tab, line feed and carriage return are the only characters below 0x20 that XML 1.0 allows.
    // Bytes from 0x80 up pass here; IsUtf8 judges those.
    if (byte < 0x20 && c != '\t' && c != '\n' && c != '\r') return false;
  }
  return true;
}

// Well-formed UTF-8 only: no stray or missing continuation bytes, no overlong forms,
// no surrogates, nothing past U+10FFFF. Other XML tools refuse a file with any of these.
bool IsUtf8(std::string_view text) {
  // Each turn takes one character: the lead byte gives its length and first bits, and each further
  // byte adds six. For E2 82 AC the code grows from 0x2 to 0x82 to 0x20AC; that is at least 0x800,
  // so three bytes were needed and it passes.
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    std::size_t length = 0;
    char32_t code = 0, least = 0;
    // C0 and C1 are left out because they could only start overlong forms, and 0x80 to 0xBF
    // because they only continue a character.
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2, code = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3, code = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4, code = lead & 0x07, least = 0x10000;
    } else {
      return false;
    }
    // Checked before the inner loop, which would otherwise read past the end when the text stops
    // in the middle of a character.
    if (text.size() - i < length) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    // `least` catches overlong forms the lead byte lets through: E0 80 AF decodes to 0x2F, below
    // 0x800, and is refused.
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

void AddBool(pugi::xml_node parent, const char* name, bool value) {
  // ReadBool also takes "1" and "0", but the words are what is written.
  parent.append_child(name).text().set(value ? "true" : "false");
}

void AddInt(pugi::xml_node parent, const char* name, std::int32_t value) {
  parent.append_child(name).text().set(std::to_string(value).c_str());
}

void AddList(pugi::xml_node parent, const char* name,
             const std::optional<std::vector<std::int32_t>>& list) {
  if (!list) return;  // none is left out; an empty list is an empty element
  pugi::xml_node element = parent.append_child(name);
  // Each number becomes its own "int" element, the only child name ReadList takes values from.
  for (const std::int32_t value : *list) AddInt(element, "int", value);
}

// ------------------------------------------------------------------ reading

std::string_view TrimXmlSpace(std::string_view text) {
  constexpr std::string_view kSpace = " \t\r\n";
  const auto first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(kSpace);
  return text.substr(first, last - first + 1);
}

// The character content of an element that must hold only text.
std::optional<std::string> TextOf(pugi::xml_node element) {
  // Joins text and CDATA pieces in order. An empty element gives an empty string, while a nested
  // element gives none, so callers can tell "nothing inside" from "wrong content".
  std::string text;
  for (pugi::xml_node child : element.children()) {
    if (child.type() == pugi::node_element) return std::nullopt;
    if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
      text += child.value();
  }
  return text;
}

std::optional<bool> ReadBool(pugi::xml_node element) {
  const auto text = TextOf(element);
  if (!text) return std::nullopt;
  const std::string_view value = TrimXmlSpace(*text);
  if (value == "true" || value == "1") return true;
  if (value == "false" || value == "0") return false;
  return std::nullopt;
}

std::optional<std::int32_t> ReadInt(pugi::xml_node element) {
  const auto text = TextOf(element);
  if (!text) return std::nullopt;
  std::string_view value = TrimXmlSpace(*text);
  // A plus sign is allowed; from_chars itself takes only the minus.
  const bool plus = value.starts_with('+');
  if (plus) value.remove_prefix(1);
  // The empty test comes first because front() needs a character. The second test refuses "+-5",
  // which from_chars would otherwise read as -5 once the plus is gone.
  if (value.empty() || (plus && value.front() == '-')) return std::nullopt;
  // Read as 64 bits, then narrowed: 2147483648 parses here and is refused by the range check
  // below. Numbers too long even for 64 bits come back as an error from from_chars.
  std::int64_t parsed = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), parsed);
  if (error != std::errc() || end != value.data() + value.size()) return std::nullopt;
  if (parsed < std::numeric_limits<std::int32_t>::min() ||
      parsed > std::numeric_limits<std::int32_t>::max())
    return std::nullopt;
  return static_cast<std::int32_t>(parsed);
}

std::optional<std::vector<std::int32_t>> ReadList(pugi::xml_node element) {
  // An element without "int" entries gives an empty list, not none; none means an entry was not a
  // number, and one such entry refuses the whole list.
  std::vector<std::int32_t> list;
  for (pugi::xml_node child : element.children()) {
    if (child.type() != pugi::node_element) continue;
    if (std::string_view(child.name()) != "int") continue;  // unknown entries are skipped
    const auto value = ReadInt(child);
    if (!value) return std::nullopt;
    list.push_back(*value);
  }
  return list;
}

// The one root element, or none when the document is not a single tree.
pugi::xml_node SingleRoot(const pugi::xml_document& document) {
  pugi::xml_node root;
  for (pugi::xml_node child : document.children()) {
    if (child.type() == pugi::node_element) {
      // A second element at the top level makes the result a null node, which ReadUserData
      // refuses.
      if (root) return {};
      root = child;
    } else if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
      if (!TrimXmlSpace(child.value()).empty()) return {};
    }
  }
  return root;
}

bool InNoNamespace(pugi::xml_node root) {
  // Only a default namespace would change what the plain element names mean. The prefixed
  // xmlns:xsi and xmlns:xsd that Serialise writes do not count, and xmlns="" is the same as having
  // none.
  const pugi::xml_attribute defaultNamespace = root.attribute("xmlns");
  return !defaultNamespace || std::string_view(defaultNamespace.value()).empty();
}

}  // namespace

template <>
std::optional<SerialiseHelper::Bytes> SerialiseHelper::Serialise<UserData>(const UserData& input) {
  // The book id is the record's only free text, so it alone needs checking. Refusing control
  // characters also rules out a zero byte, at which c_str() below would cut the id short.
  if (input.bookId && (!XmlCanHold(*input.bookId) || !IsUtf8(*input.bookId))) return std::nullopt;

  pugi::xml_document document;
  pugi::xml_node declaration = document.append_child(pugi::node_declaration);
  declaration.append_attribute("version") = "1.0";
  declaration.append_attribute("encoding") = "utf-8";
  pugi::xml_node root = document.append_child("UserData");
  root.append_attribute("xmlns:xsi") = kXsiNamespace;
  root.append_attribute("xmlns:xsd") = kXsdNamespace;

  AddBool(root, "isFirstRun", input.isFirstRun);
  AddBool(root, "isSoundEnabled", input.isSoundEnabled);
  AddBool(root, "isMusicEnabled", input.isMusicEnabled);
  AddInt(root, "currentUnit", input.currentUnit);
  AddInt(root, "currentStage", input.currentStage);
  AddInt(root, "currentBonus", input.currentBonus);
  // No id writes no element and an empty id writes an empty one, which keeps the two apart in the
  // file.
  if (input.bookId) {
    pugi::xml_node bookId = root.append_child("bookId");
    // Setting empty text would write a start and an end tag instead of an empty element.
    if (!input.bookId->empty()) bookId.text().set(input.bookId->c_str());
  }
  AddList(root, "achievements", input.achievements);
  AddList(root, "trophies", input.trophies);
  AddList(root, "completedUnits", input.completedUnits);
  AddList(root, "tutorialStatus", input.tutorialStatus);

  Bytes bytes;
  ByteWriter writer(bytes);
  document.save(writer, "  ", pugi::format_indent, pugi::encoding_utf8);
  return bytes;
}

template <>
std::optional<UserData> SerialiseHelper::DeSerialise<UserData>(const Bytes& bytes) {
  std::vector<std::string> cleaned;
  return ReadUserData(bytes, cleaned);
}

std::optional<UserData> SerialiseHelper::ReadUserData(const Bytes& bytes,
                                                      std::vector<std::string>& cleaned) {
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // The byte-order mark is optional and is dropped before the text is checked and parsed.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  // The file says it is UTF-8; bytes that are not are damage, not text to pass on.
  if (!IsUtf8(text)) return std::nullopt;

  pugi::xml_document document;
  // Whitespace-only text is kept so a book id of spaces reads back as written.
  const pugi::xml_parse_result parsed = document.load_buffer(
      text.data(), text.size(), pugi::parse_default | pugi::parse_ws_pcdata, pugi::encoding_utf8);
  if (!parsed) return std::nullopt;
  const pugi::xml_node root = SingleRoot(document);
  if (!root || std::string_view(root.name()) != "UserData" || !InNoNamespace(root))
    return std::nullopt;

  UserData record;
  for (pugi::xml_node element : root.children()) {
    // Steps over whitespace between the elements, which the parse option above keeps as nodes of
    // its own.
    if (element.type() != pugi::node_element) continue;
    const std::string_view name = element.name();
    bool ok = true;
    // These helpers share `ok`, which is tested once after the chain of names. A name that matches
    // nothing leaves it true. If an element appears twice, the later value replaces the earlier
    // one.
    const auto readBool = [&](bool& field) {
      const auto value = ReadBool(element);
      if (value) field = *value;
      ok = value.has_value();
    };
    const auto readInt = [&](std::int32_t& field) {
      const auto value = ReadInt(element);
      if (value) field = *value;
      ok = value.has_value();
    };
    const auto readList = [&](std::optional<std::vector<std::int32_t>>& field) {
      // Assigned even on failure, which does no harm because the record is then thrown away.
      field = ReadList(element);
      ok = field.has_value();
    };
    if (name == "isFirstRun")
      readBool(record.isFirstRun);
    else if (name == "isSoundEnabled")
      readBool(record.isSoundEnabled);
    else if (name == "isMusicEnabled")
      readBool(record.isMusicEnabled);
    else if (name == "currentUnit")
      readInt(record.currentUnit);
    else if (name == "currentStage")
      readInt(record.currentStage);
    else if (name == "currentBonus")
      readInt(record.currentBonus);
    else if (name == "bookId") {
      record.bookId = TextOf(element);
      // A character reference can name what UTF-8 cannot hold (&#xD800;).
      ok = record.bookId.has_value() && IsUtf8(*record.bookId);
      if (ok && !XmlCanHold(*record.bookId)) {
        const std::size_t before = record.bookId->size();
        // Going byte by byte cannot split a character, since every byte of a multi-byte UTF-8
        // sequence is 0x80 or above and is kept. An id of "a", 0x01, "b" becomes "ab" and is
        // reported as 1 dropped.
        std::erase_if(*record.bookId, [](char c) { return !XmlCanHold(std::string_view(&c, 1)); });
        cleaned.push_back("bookId: " + std::to_string(before - record.bookId->size()) +
                          " control characters dropped");
      }
    } else if (name == "achievements")
      readList(record.achievements);
    else if (name == "trophies")
      readList(record.trophies);
    else if (name == "completedUnits")
      readList(record.completedUnits);
    else if (name == "tutorialStatus")
      readList(record.tutorialStatus);
    // Any other element is skipped: a newer game may have written more fields.
    if (!ok) return std::nullopt;
  }
  return record;
}

template <>
std::optional<UserData> SerialiseHelper::DeSerialise<UserData>(std::istream& stream) {
  // Stream buffer iterators take every byte as it is, where formatted reading with >> would skip
  // whitespace.
  const std::string text((std::istreambuf_iterator<char>(stream)),
                         std::istreambuf_iterator<char>());
  if (stream.bad()) return std::nullopt;
  return DeSerialise<UserData>(Bytes(text.begin(), text.end()));
}
