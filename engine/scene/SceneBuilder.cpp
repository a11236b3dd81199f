#include "engine/scene/SceneBuilder.h"

#include "engine/object/RectTransform.h"
#include "engine/object/Transform.h"

namespace engine {

namespace {

struct Pending {
  const ComponentDescription* description;
  Component* component;
  std::string where;
};

class TreeContext : public AssignContext {
 public:
  TreeContext(const std::vector<std::unique_ptr<SceneObject>>& roots, const AssetLookup& assets)
      : roots_(roots), assets_(assets) {}

  SceneObject* FindObject(std::string_view path) const override {
    const std::size_t slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    for (const auto& root : roots_) {
      if (root->Name() != first) continue;
      if (slash == std::string_view::npos) return root.get();
      if (SceneObject* found = root->Find(path.substr(slash + 1))) return found;
    }
    return nullptr;
  }

  std::shared_ptr<const void> FindAsset(const AssetRef& ref, std::type_index type,
                                        std::string& error) const override {
    return assets_.Find(ref, type, error);
  }

 private:
  const std::vector<std::unique_ptr<SceneObject>>& roots_;
  const AssetLookup& assets_;
};

void MakeObject(const ObjectDescription& d, SceneObject& object, const std::string& path,
                const std::string& file, const ComponentRegistry& registry,
                std::vector<Pending>& pending, std::vector<std::string>& errors) {
  object.SetActive(d.active);
  Transform& t = object.GetTransform();
  t.SetLocalPosition(d.position);
  t.SetLocalEulerAngles(d.rotation);
  t.SetLocalScale(d.scale);
  if (d.rect) {
    RectTransform& rt = object.EnsureRectTransform();
    rt.anchorMin = d.rect->anchorMin;
    rt.anchorMax = d.rect->anchorMax;
    rt.pivot = d.rect->pivot;
    rt.sizeDelta = d.rect->size;
    // The parent's rectangle is complete, since parents are made first.
    rt.SetAnchoredPosition(d.rect->position);
  }
  for (const auto& c : d.components) {
    const std::string where = file + ": object \"" + path + "\": component " + c.type;
    const ComponentType* type = registry.Find(c.type);
    if (!type) {
      errors.push_back(where + ": no component type of that name");
      continue;
    }
    if (type->Name() == "Transform" || type->Name() == "RectTransform") {
      errors.push_back(where + ": an object's transform is given by \"transform\" and \"rect\"");
      continue;
    }
    auto component = type->Create();
    if (!component) {
      errors.push_back(where + ": this type cannot be made from a file");
      continue;
    }
    component->SetEnabled(c.enabled);
    Component& ref = object.AddComponent(std::move(component));
    pending.push_back({&c, &ref, where});
  }
  for (const auto& child : d.children) {
    SceneObject& made = object.CreateChild(child.name, child.rect.has_value());
    MakeObject(child, made, path + "/" + child.name, file, registry, pending, errors);
  }
}

}  // namespace

std::vector<std::unique_ptr<SceneObject>> SceneBuilder::Build(const SceneDescription& description,
                                                              std::vector<std::string>& errors) const {
  std::vector<std::unique_ptr<SceneObject>> roots;
  std::vector<Pending> pending;
  for (const auto& d : description.roots) {
    roots.push_back(std::make_unique<SceneObject>(d.name, d.rect.has_value()));
    MakeObject(d, *roots.back(), d.name, description.file, registry_, pending, errors);
  }

  const TreeContext context(roots, assets_);
  for (const Pending& p : pending) {
    const ComponentType& type = p.component->Type();
    for (const auto& [name, value] : p.description->fields) {
      const FieldInfo* field = type.FindField(name);
      if (!field) {
        errors.push_back(p.where + ": field \"" + name + "\": " + type.Name() +
                         " has no field of that name");
        continue;
      }
      std::string error;
      if (!field->assign(*p.component, value, context, error))
        errors.push_back(p.where + ": field \"" + name + "\": " + error);
    }
  }
  if (!errors.empty()) roots.clear();
  return roots;
}

}  // namespace engine
