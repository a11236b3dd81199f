/*
 * Turns the component and behaviour registries into JSON text and keeps a file in step with that
 * text. Describe walks the names of both registries and passes each field table entry through
 * Field, which spells kinds with KindName and C++ types with TypeName. WriteIfChanged takes
 * finished text from its caller and compares it whole with what is on disk, so any change in
 * spelling or key order here counts as a changed schema.
 */
#include "tools/wwbundle/ComponentSchema.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <system_error>
#include <typeindex>
#include <vector>

#if __has_include(<cxxabi.h>)
#include <cxxabi.h>
#endif

namespace wwbundle {

namespace {

// Bumped when the layout of the text changes, so an old file never matches.
constexpr int kFormat = 1;

// These words are part of the schema text, so renaming one changes the output for every field of
// that kind. A value without a case ends up as "unknown".
const char* KindName(engine::FieldKind kind) {
  switch (kind) {
    case engine::FieldKind::Bool: return "bool";
    case engine::FieldKind::Int: return "int";
    case engine::FieldKind::Float: return "float";
    case engine::FieldKind::Text: return "text";
    case engine::FieldKind::Vector2: return "vector2";
    case engine::FieldKind::Vector3: return "vector3";
    case engine::FieldKind::Color: return "color";
    case engine::FieldKind::Enum: return "enum";
    case engine::FieldKind::ObjectRef: return "object";
    case engine::FieldKind::ComponentRef: return "component";
    case engine::FieldKind::AssetRef: return "asset";
    case engine::FieldKind::Array: return "array";
  }
  return "unknown";
}

// The C++ name of an asset type ("engine::Sprite"); the compiler's own
// spelling where it cannot be demangled.
std::string TypeName(std::type_index type) {
#if __has_include(<cxxabi.h>)
  int status = 0;
  // __cxa_demangle returns a malloc'd buffer, hence std::free as the deleter; the returned string
  // copies the characters before the buffer is released.
  std::unique_ptr<char, void (*)(void*)> name(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  if (status == 0 && name) return name.get();
#endif
  return type.name();
}

// A component's or a behaviour's field; only components' refer to components.
template <class Info>
nlohmann::ordered_json Field(const Info& field) {
  // typeid(void) marks a field that has no asset or reference type; its key is then left out.
  const std::type_index none = typeid(void);
  nlohmann::ordered_json out;
  out["name"] = field.name;
  out["kind"] = KindName(field.kind);
  // An array of floats gives "kind": "array" with "items": "float".
  if (field.kind == engine::FieldKind::Array) out["items"] = KindName(field.elementKind);
  if (!field.enumNames.empty()) out["names"] = field.enumNames;
  if (field.assetType != none) out["asset"] = TypeName(field.assetType);
  // Tested at compile time, so an Info type without a referenceType member still compiles.
  if constexpr (requires { field.referenceType; })
    if (field.referenceType != none) out["component"] = TypeName(field.referenceType);
  return out;
}

}  // namespace

std::string ComponentSchema::Describe(const engine::ComponentRegistry& components,
                                      const engine::StateBehaviourRegistry& behaviours) {
  nlohmann::ordered_json schema;
  schema["format"] = kFormat;
  // Made an object explicitly, since a default json value would print as null rather than {} when
  // nothing is registered.
  nlohmann::ordered_json types = nlohmann::ordered_json::object();
  for (const std::string& name : components.Names()) {
    const engine::ComponentType* type = components.Find(name);
    nlohmann::ordered_json entry;
    entry["creatable"] = type->CanCreate();
    entry["fields"] = nlohmann::ordered_json::array();
    for (const engine::FieldInfo& f : type->Fields())
      entry["fields"].push_back(Field(f));
    entry["operations"] = nlohmann::ordered_json::array();
    for (const engine::OperationInfo& op : type->Operations())
      entry["operations"].push_back(op.name);
    types[name] = std::move(entry);
  }
  schema["components"] = std::move(types);
  nlohmann::ordered_json states = nlohmann::ordered_json::object();
  for (const std::string& name : behaviours.Names()) {
    nlohmann::ordered_json fields = nlohmann::ordered_json::array();
    for (const engine::BehaviourFieldInfo& f : behaviours.Find(name)->Fields())
      fields.push_back(Field(f));
    states[name]["fields"] = std::move(fields);
  }
  schema["behaviours"] = std::move(states);
  return schema.dump(1) + "\n";
}

bool ComponentSchema::WriteIfChanged(const std::filesystem::path& file, const std::string& text,
                                     bool& changed, std::string& error) {
  namespace fs = std::filesystem;
  changed = false;
  {
    std::ifstream in(file, std::ios::binary);
    if (in) {
      const std::string old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      // A read that went bad counts as a difference and leads to a rewrite.
      if (!in.bad() && old == text) return true;
    }
  }
  std::error_code ec;
  if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
  // Written beside and renamed over, so a build stopped halfway never
  // leaves a cut-off schema that a later run would take for the real one.
  const fs::path partial = file.string() + ".partial";
  std::ofstream out(partial, std::ios::binary | std::ios::trunc);
  out << text;
  // Closing flushes the buffer, so a late write error shows in the stream state tested next, as
  // does a failed open.
  out.close();
  if (!out) {
    fs::remove(partial, ec);
    error = file.string() + ": cannot be written";
    return false;
  }
  fs::rename(partial, file, ec);
  if (ec) {
    // The message is built before the remove below, which overwrites ec.
    error = file.string() + ": cannot be written (" + ec.message() + ")";
    fs::remove(partial, ec);
    return false;
  }
  // Set only once the rename has succeeded, so a failure reports false here too.
  changed = true;
  return true;
}

}  // namespace wwbundle
