#include "engine/scene/SceneFileReader.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace engine {

namespace {

using Json = nlohmann::json;

struct Reader {
  const std::string& file;
  std::vector<AssetRef>& assets;
  std::string error;

  bool Fail(const std::string& where, const std::string& what) {
    error = file + ": " + where + ": " + what;
    return false;
  }

  bool Value(const Json& j, const std::string& where, FieldValue& out) {
    switch (j.type()) {
      case Json::value_t::null: out.value = std::monostate{}; return true;
      case Json::value_t::boolean: out.value = j.get<bool>(); return true;
      case Json::value_t::number_integer: out.value = j.get<std::int64_t>(); return true;
      case Json::value_t::number_unsigned: {
        const auto u = j.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(INT64_MAX)) return Fail(where, "number too large");
        out.value = static_cast<std::int64_t>(u);
        return true;
      }
      case Json::value_t::number_float: out.value = j.get<double>(); return true;
      case Json::value_t::string: out.value = j.get<std::string>(); return true;
      case Json::value_t::array: {
        FieldValue::List list;
        for (std::size_t i = 0; i < j.size(); ++i) {
          FieldValue item;
          if (!Value(j[i], where + "[" + std::to_string(i) + "]", item)) return false;
          list.push_back(std::move(item));
        }
        out.value = std::move(list);
        return true;
      }
      case Json::value_t::object: return Reference(j, where, out);
      default: return Fail(where, "a value of an unknown kind");
    }
  }

  bool Reference(const Json& j, const std::string& where, FieldValue& out) {
    auto text = [&](const char* key, std::string& into) {
      auto it = j.find(key);
      if (it == j.end()) return true;
      if (!it->is_string()) return false;
      into = it->get<std::string>();
      return true;
    };
    if (j.contains("object")) {
      ObjectRef ref;
      if (j.size() != 1 || !text("object", ref.path) || ref.path.empty())
        return Fail(where, "an object reference is {\"object\": \"Root/Child\"}");
      out.value = std::move(ref);
      return true;
    }
    if (j.contains("name") || j.contains("resource")) {
      AssetRef ref;
      std::string resource;
      if (!text("bundle", ref.bundle) || !text("name", ref.name) || !text("resource", resource))
        return Fail(where, "an asset reference names its bundle and asset with text");
      if (!resource.empty()) ref.name = resource, ref.bundle.clear();
      if (ref.name.empty()) return Fail(where, "an asset reference without a name");
      for (const auto& [key, value] : j.items())
        if (key != "bundle" && key != "name" && key != "resource")
          return Fail(where, "unknown key \"" + key + "\" in an asset reference");
      if (std::find(assets.begin(), assets.end(), ref) == assets.end()) assets.push_back(ref);
      out.value = std::move(ref);
      return true;
    }
    return Fail(where, "an object that is neither an object reference nor an asset reference");
  }

  bool Numbers(const Json& j, const std::string& where, std::size_t count, float* out) {
    if (!j.is_array() || j.size() < 2 || j.size() > count)
      return Fail(where, "expected a list of " + std::to_string(count) + " numbers");
    for (std::size_t i = 0; i < j.size(); ++i) {
      if (!j[i].is_number()) return Fail(where, "expected numbers");
      out[i] = j[i].get<float>();
    }
    return true;
  }

  bool Vec2(const Json& parent, const char* key, const std::string& where, Vector2& out) {
    auto it = parent.find(key);
    if (it == parent.end()) return true;
    float n[2] = {out.x, out.y};
    if (!Numbers(*it, where + ": " + key, 2, n)) return false;
    out = {n[0], n[1]};
    return true;
  }

  bool Vec3(const Json& parent, const char* key, const std::string& where, Vector3& out) {
    auto it = parent.find(key);
    if (it == parent.end()) return true;
    float n[3] = {out.x, out.y, out.z};
    if (!Numbers(*it, where + ": " + key, 3, n)) return false;
    out = {n[0], n[1], it->size() == 3 ? n[2] : 0};
    return true;
  }

  bool Object(const Json& j, const std::string& parentPath, ObjectDescription& out) {
    if (!j.is_object()) return Fail(parentPath.empty() ? "objects" : parentPath, "an object must be a JSON object");
    auto name = j.find("name");
    if (name == j.end() || !name->is_string() || name->get<std::string>().empty())
      return Fail(parentPath.empty() ? "objects" : parentPath, "an object without a name");
    out.name = name->get<std::string>();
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
      if (!it->is_object() || !Reference(*it, where + ": template", v) ||
          !std::holds_alternative<AssetRef>(v.value))
        return error.empty() ? Fail(where, "\"template\" must name a template asset") : false;
      out.templateRef = std::get<AssetRef>(v.value);
    }
    if (auto it = j.find("transform"); it != j.end()) {
      if (!it->is_object()) return Fail(where, "\"transform\" must be an object");
      out.hasTransform = true;
      if (!Vec3(*it, "position", where + ": transform", out.position) ||
          !Vec3(*it, "rotation", where + ": transform", out.rotation) ||
          !Vec3(*it, "scale", where + ": transform", out.scale))
        return false;
    }
    if (auto it = j.find("rect"); it != j.end()) {
      if (!it->is_object()) return Fail(where, "\"rect\" must be an object");
      RectDescription r;
      const std::string w = where + ": rect";
      if (!Vec2(*it, "anchorMin", w, r.anchorMin) || !Vec2(*it, "anchorMax", w, r.anchorMax) ||
          !Vec2(*it, "pivot", w, r.pivot) || !Vec2(*it, "size", w, r.size) ||
          !Vec2(*it, "position", w, r.position))
        return false;
      out.rect = r;
    }
    if (auto it = j.find("components"); it != j.end()) {
      if (!it->is_array()) return Fail(where, "\"components\" must be a list");
      for (const auto& cj : *it) {
        ComponentDescription c;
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
        if (!Object(child, path, d)) return false;
        out.children.push_back(std::move(d));
      }
    }
    return true;
  }
};

}  // namespace

bool SceneFileReader::Read(const std::string& text, const std::string& file, SceneDescription& out,
                           std::string& error) {
  Json doc = Json::parse(text, nullptr, false);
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
  auto format = doc.find("format");
  if (format == doc.end() || !format->is_number_integer()) {
    error = file + ": no \"format\" number";
    return false;
  }
  const int version = format->get<int>();
  if (version != SceneDescription::kFormat) {
    error = file + ": format " + std::to_string(version) +
            (version > SceneDescription::kFormat ? " is newer than this game reads ("
                                                 : " is older than this game reads (") +
            std::to_string(SceneDescription::kFormat) + ")";
    return false;
  }
  auto kind = doc.find("kind");
  if (kind == doc.end() || !kind->is_string() ||
      (kind->get<std::string>() != "scene" && kind->get<std::string>() != "template")) {
    error = file + ": \"kind\" must be \"scene\" or \"template\"";
    return false;
  }
  out.kind = kind->get<std::string>();
  if (auto name = doc.find("name"); name != doc.end() && name->is_string())
    out.name = name->get<std::string>();
  auto objects = doc.find("objects");
  if (objects == doc.end() || !objects->is_array()) {
    error = file + ": no \"objects\" list";
    return false;
  }
  Reader reader{file, out.assets, {}};
  for (const auto& j : *objects) {
    ObjectDescription d;
    if (!reader.Object(j, "", d)) {
      error = reader.error;
      return false;
    }
    out.roots.push_back(std::move(d));
  }
  if (out.kind == "template" && out.roots.size() != 1) {
    error = file + ": a template has exactly one root object, not " +
            std::to_string(out.roots.size());
    return false;
  }
  return true;
}

}  // namespace engine
