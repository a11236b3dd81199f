/*
 * Turns the JSON of a scene or template into a SceneDescription, stopping at the first problem.
 * Read parses the text under a depth limit and hands the result to ReadDocument, which checks the
 * version and the top-level keys, then has one Reader walk each root object and, recursively, its
 * children. The Reader works on the description's own asset list and keeps a single error message
 * that starts with the file. After a failure the description may still hold what was read so far,
 * so use it only on success.
 */
#include "engine/scene/SceneFileReader.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/anim/JsonFieldReader.h"

namespace engine {

namespace {

using Json = nlohmann::json;

// Format 1 named the transform's fields apart from their field tables.
const char* RenamedInFormat1(bool rect, const std::string& key) {
  // Null means the key is kept as written. One key can map two ways: "position" becomes
  // "anchoredPosition" under "rect" but "localPosition" under "transform".
  if (key == "position") return rect ? "anchoredPosition" : "localPosition";
  if (key == "size" && rect) return "sizeDelta";
  if (key == "rotation" && !rect) return "localRotation";
  if (key == "scale" && !rect) return "localScale";
  return nullptr;
}

// Roots are depth 0, so 101 levels of objects pass. Each further level adds two JSON levels, the
// "children" list and the object in it, so depth 100 lies about 200 deep, well inside
// kMaxJsonDepth. ReadDocument takes documents parsed elsewhere, so this limit has to hold without
// the other.
constexpr int kMaxObjectDepth = 100;
constexpr int kMaxJsonDepth = 512;

struct Reader {
  const std::string& file;
  int format;
  std::vector<AssetRef>& assets;
  std::string error;

  // Returns false so that a caller can report and leave in one statement. That false must go
  // straight up, or a later failure would overwrite the message.
  bool Fail(const std::string& where, const std::string& what) {
    error = file + ": " + where + ": " + what;
    return false;
  }

  bool Value(const Json& j, const std::string& where, FieldValue& out) {
    std::string why;
    if (!JsonFieldReader::ToFieldValue(j, out, why, &assets)) return Fail(where, why);
    return true;
  }

  // "transform" or "rect": the fields of that component, checked when built.
  bool Placement(const Json& j, const std::string& where, bool rect, ComponentDescription& out) {
    const char* key = rect ? "rect" : "transform";
    if (!j.is_object()) return Fail(where, std::string("\"") + key + "\" must be an object");
    out.type = rect ? "RectTransform" : "Transform";
    const std::string cw = where + ": component " + out.type;
    for (const auto& [name, value] : j.items()) {
      std::string field = name;
      // Format 1 files get the current name; later formats that still use the old one are refused,
      // with the new name in the message. Other names pass through as they are.
      if (const char* renamed = RenamedInFormat1(rect, name)) {
        if (format != 1)
          return Fail(
              cw + ": field \"" + name + "\"",
              "that is format 1's name; since format 2 it is \"" + std::string(renamed) + "\"");
        field = renamed;
      }
      FieldValue v;
      if (!Value(value, cw + ": field \"" + name + "\"", v)) return false;
      out.fields.emplace_back(std::move(field), std::move(v));
    }
    return true;
  }

  bool Object(const Json& j, const std::string& parentPath, ObjectDescription& out, int depth = 0) {
    // Reading recurses: a hostile file must not run the stack out.
    if (depth > kMaxObjectDepth)
      return Fail(parentPath, "objects nest deeper than " + std::to_string(kMaxObjectDepth));
    if (!j.is_object())
      return Fail(parentPath.empty() ? "objects" : parentPath, "an object must be a JSON object");
    // The name is checked before the other keys because the later messages and the children's
    // paths are built from it.
    auto name = j.find("name");
    if (name == j.end() || !name->is_string() || name->get<std::string>().empty())
      return Fail(parentPath.empty() ? "objects" : parentPath, "an object without a name");
    out.name = name->get<std::string>();
    // "/" joins names into paths, as in "Canvas/Button" for a "Button" under "Canvas", so a name
    // containing one would make a path ambiguous.
    if (out.name.find('/') != std::string::npos)
      return Fail(parentPath, "the object name \"" + out.name + "\" contains \"/\"");
    const std::string path = parentPath.empty() ? out.name : parentPath + "/" + out.name;
    const std::string where = "object \"" + path + "\"";

    for (const auto& [key, value] : j.items())
      if (key != "name" && key != "active" && key != "transform" && key != "rect" &&
          key != "components" && key != "children" && key != "template")
        return Fail(where, "unknown key \"" + key + "\"");

    if (auto it = j.find("active"); it != j.end()) {
      if (!it->is_boolean()) return Fail(where, "\"active\" must be true or false");
      out.active = it->get<bool>();
    }
    if (auto it = j.find("template"); it != j.end()) {
      FieldValue v;
      // When Value fails it has already stored a more exact reason, so the general message is used
      // only while error is still empty.
      if (!it->is_object() || !Value(*it, where + ": template", v) ||
          !std::holds_alternative<AssetRef>(v.value))
        return error.empty() ? Fail(where, "\"template\" must name a template asset") : false;
      out.templateRef = std::get<AssetRef>(v.value);
    }
    const auto transform = j.find("transform");
    const auto rect = j.find("rect");
    if (transform != j.end() && rect != j.end()) {
      if (format != 1)
        return Fail(where,
                    "give \"transform\" or \"rect\", not both: \"rect\" holds the transform "
                    "fields of a UI object too");
      // Format 1 allowed both; the rectangle's fields go after the transform's.
      ComponentDescription t, r;
      if (!Placement(*transform, where, false, t) || !Placement(*rect, where, true, r))
        return false;
      // The merged list moves into r so that the type stays "RectTransform": a transform with
      // "position" and a rect with "size" give localPosition, then sizeDelta.
      for (auto& f : r.fields) t.fields.push_back(std::move(f));
      r.fields = std::move(t.fields);
      out.transform = std::move(r);
    } else if (transform != j.end() || rect != j.end()) {
      const bool isRect = rect != j.end();
      ComponentDescription c;
      if (!Placement(isRect ? *rect : *transform, where, isRect, c)) return false;
      out.transform = std::move(c);
    }
    if (auto it = j.find("components"); it != j.end()) {
      if (!it->is_array()) return Fail(where, "\"components\" must be a list");
      for (const auto& cj : *it) {
        ComponentDescription c;
        // The contains test must come before the lookup: on a const JSON object, operator[] with a
        // missing key is undefined behaviour.
        if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string())
          return Fail(where, "a component without a \"type\"");
        c.type = cj["type"].get<std::string>();
        const std::string cw = where + ": component " + c.type;
        for (const auto& [key, value] : cj.items())
          if (key != "type" && key != "enabled" && key != "fields")
            return Fail(cw, "unknown key \"" + key + "\"");
        if (auto e = cj.find("enabled"); e != cj.end()) {
          if (!e->is_boolean()) return Fail(cw, "\"enabled\" must be true or false");
          c.enabled = e->get<bool>();
        }
        if (auto f = cj.find("fields"); f != cj.end()) {
          if (!f->is_object()) return Fail(cw, "\"fields\" must be an object");
          // Keys are stored as written, since the format 1 renames apply to "transform" and "rect"
          // only.
          for (const auto& [key, value] : f->items()) {
            FieldValue v;
            if (!Value(value, cw + ": field \"" + key + "\"", v)) return false;
            c.fields.emplace_back(key, std::move(v));
          }
        }
        out.components.push_back(std::move(c));
      }
    }
    if (auto it = j.find("children"); it != j.end()) {
      if (!it->is_array()) return Fail(where, "\"children\" must be a list");
      for (const auto& child : *it) {
        ObjectDescription d;
        if (!Object(child, path, d, depth + 1)) return false;
        out.children.push_back(std::move(d));
      }
    }
    return true;
  }
};

}  // namespace

bool SceneFileReader::Read(const std::string& text, const std::string& file, SceneDescription& out,
                           std::string& error) {
  // Deeper than any scene needs is refused while parsing.
  bool tooDeep = false;
  // Once the limit is passed, tooDeep stays set and the callback refuses whatever follows, so no
  // deeper values are kept.
  const auto limitDepth = [&tooDeep](int depth, Json::parse_event_t, Json&) {
    if (depth > kMaxJsonDepth) tooDeep = true;
    return !tooDeep;
  };
  // The final false turns parse exceptions off; a syntax error gives a discarded value instead,
  // tested below.
  Json doc = Json::parse(text, limitDepth, false);
  // Tested before the parse result, because refusals by the callback also spoil the document and
  // would otherwise be reported as something else.
  if (tooDeep) {
    out = SceneDescription{};
    error = file + ": nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
    return false;
  }
  if (doc.is_discarded()) {
    out = SceneDescription{};
    error = file + ": not a readable JSON document";
    return false;
  }
  return ReadDocument(doc, file, out, error);
}

bool SceneFileReader::ReadDocument(const nlohmann::json& doc, const std::string& file,
                                   SceneDescription& out, std::string& error) {
  out = SceneDescription{};
  out.file = file;
  if (!doc.is_object()) {
    error = file + ": the document must be a JSON object";
    return false;
  }
  std::string why;
  // The version comes before the key checks, so a file of an unsupported format is reported as
  // that and not as having unknown keys.
  if (!JsonFieldReader::ReadFormat(doc, SceneDescription::kFormat, SceneDescription::kOldestFormat,
                                   out.format, why)) {
    error = file + ": " + why;
    return false;
  }
  for (const auto& item : doc.items())
    if (item.key() != "format" && item.key() != "kind" && item.key() != "name" &&
        item.key() != "objects") {
      error = file + ": unknown key \"" + item.key() + "\"";
      return false;
    }
  auto kind = doc.find("kind");
  if (kind == doc.end() || !kind->is_string() ||
      (kind->get<std::string>() != "scene" && kind->get<std::string>() != "template")) {
    error = file + ": \"kind\" must be \"scene\" or \"template\"";
    return false;
  }
  out.kind = kind->get<std::string>();
  // The name is optional; SceneManager falls back to the requested or asset name when it is empty.
  if (auto name = doc.find("name"); name != doc.end()) {
    if (!name->is_string()) {
      error = file + ": \"name\" must be text";
      return false;
    }
    out.name = name->get<std::string>();
  }
  auto objects = doc.find("objects");
  if (objects == doc.end() || !objects->is_array()) {
    error = file + ": no \"objects\" list";
    return false;
  }
  // Built only now because it copies out.format, which decides how old field names and a
  // "transform" beside a "rect" are treated.
  Reader reader{file, out.format, out.assets, {}};
  for (const auto& j : *objects) {
    ObjectDescription d;
    if (!reader.Object(j, "", d)) {
      error = reader.error;
      return false;
    }
    out.roots.push_back(std::move(d));
  }
  // A Template wraps a single tree, so zero or two roots are refused here; a scene may have any
  // number, even none.
  if (out.kind == "template" && out.roots.size() != 1) {
    error =
        file + ": a template has exactly one root object, not " + std::to_string(out.roots.size());
    return false;
  }
  return true;
}

}  // namespace engine
