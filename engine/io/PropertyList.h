// PropertyList: reads XML property lists (plist version 1.0) into PlistValue trees.
// Depends on pugixml, which never loads a DTD or resolves an external entity.
// Limits: XML form only (no binary plists); nesting deeper than kMaxDepth is refused.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/io/PlistValue.h"

namespace engine {

enum class PlistErrorKind {
  None,
  NotXml,       // not well-formed XML (including a truncated document)
  NoPlistRoot,  // the last top-level node is not the element <plist>
  BadVersion,   // <plist> without version="1.0"
  WrongRoot,    // the value inside <plist> is missing or not the container asked for
  BadValue,     // a value inside is malformed; the message names its element path
};

std::string_view PlistErrorKindName(PlistErrorKind kind);

struct PlistError {
  PlistErrorKind kind = PlistErrorKind::None;
  // What is wrong, with the path for a bad value:
  // "dict/key 'points'/integer: not a 32-bit integer: 4294967296".
  std::string message;
  std::size_t line = 0;  // 1-based; 0 when unknown

  // "line 12: <message>", for logs.
  std::string ToString() const;
};

class PropertyList {
 public:
  static constexpr int kMaxDepth = 200;

  // The calls the game makes: false when the document is not a version 1.0 plist
  // holding a dict (or an array) or any value inside is bad. `out` is only
  // assigned on success.
  static bool ReadDict(const std::string& xml, PlistDict& out);
  static bool ReadArray(const std::string& xml, PlistArray& out);

  // The same with the reason. The PlistValue form accepts any value inside <plist>.
  static bool Parse(std::string_view xml, PlistValue& root, PlistError& error);
  static bool Parse(std::string_view xml, PlistDict& root, PlistError& error);
  static bool Parse(std::string_view xml, PlistArray& root, PlistError& error);
};

}  // namespace engine
