// FieldValue: a component field's value as a data file gives it, before it is
// assigned to the C++ field — a number, text, a list, a reference to an
// object by path, or a reference to an asset by bundle and name. The scene
// loader makes these from JSON; FieldTraits assign them with type checks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <variant>
#include <vector>

namespace engine {

class SceneObject;

// An asset named in a data file. An empty bundle means the built-in resources.
struct AssetRef {
  std::string bundle;
  std::string name;
  friend bool operator==(const AssetRef&, const AssetRef&) = default;
};

// An object named by its path inside the same scene or template.
struct ObjectRef {
  std::string path;
};

struct FieldValue {
  using List = std::vector<FieldValue>;
  std::variant<std::monostate, bool, std::int64_t, double, std::string, ObjectRef, AssetRef, List>
      value;

  bool IsNull() const { return std::holds_alternative<std::monostate>(value); }
  // What the value is, for error messages: "a number", "text", ...
  std::string Describe() const;
};

// What assigning a reference needs from the loader: objects by path, and
// assets that it has loaded beforehand.
class AssignContext {
 public:
  virtual ~AssignContext() = default;
  virtual SceneObject* FindObject(std::string_view path) const = 0;
  // The loaded asset of that type, or none with the reason in `error`.
  virtual std::shared_ptr<const void> FindAsset(const AssetRef& ref, std::type_index type,
                                                std::string& error) const = 0;
};

}  // namespace engine
