/*
 * Builds object trees from a parsed description in two passes. Maker walks down from each root,
 * creating objects, setting transforms and adding components without their fields, and queues a
 * Pending entry for each component added. Build then goes through that queue and assigns the
 * fields, with TreeContext resolving object paths and assets against the finished trees. Both
 * passes add to one error list instead of stopping at the first problem, and errors in it make
 * Build return no objects. CollectNeeds is a separate walk that lists the assets to load
 * beforehand.
 */
#include "engine/scene/SceneBuilder.h"

#include "engine/object/RectTransform.h"
#include "engine/object/Transform.h"
#include "engine/scene/Template.h"

namespace engine {

namespace {

// A component whose fields are still to be set. Both pointers are borrowed, the description from
// the caller's SceneDescription and the component from its object, so both owners must outlive the
// second pass.
struct Pending {
  const ComponentDescription* description;
  Component* component;
  std::string where;
};

class TreeContext : public AssignContext {
 public:
  TreeContext(const std::vector<std::unique_ptr<SceneObject>>& roots, const AssetLookup& assets)
      : roots_(roots), assets_(assets) {}

  // The part before the first slash picks the root and the rest is looked up below it:
  // "Canvas/Gear" searches roots named "Canvas" for "Gear". A path without a slash gives the first
  // root of that name, while a longer one moves on to the next root of the same name when the
  // first lacks the child.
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
  // Refers to the vector Build is still filling, so roots added after the context was made are
  // found too.
  const std::vector<std::unique_ptr<SceneObject>>& roots_;
  const AssetLookup& assets_;
};

class Maker {
 public:
  Maker(const std::string& file, const ComponentRegistry& registry, const AssetLookup& assets,
        std::vector<Pending>& pending, std::vector<std::string>& errors)
      : file_(file), registry_(registry), assets_(assets), pending_(pending), errors_(errors) {}

  // A new object for the description: a copy of its template, or a plain one.
  std::unique_ptr<SceneObject> Create(const ObjectDescription& d, const std::string& path) {
    if (d.templateRef) {
      std::string error;
      auto asset = std::static_pointer_cast<const Template>(
          assets_.Find(*d.templateRef, typeid(Template), error));
      if (asset) {
        auto copy = asset->Instantiate();
        copy->SetName(d.name);
        return copy;
      }
      // A missing template is reported and a plain object takes its place, so the walk can go on
      // and report further errors; Build discards the trees in the end.
      errors_.push_back(file_ + ": object \"" + path + "\": template: " + error);
    }
    return std::make_unique<SceneObject>(d.name, d.IsUi());
  }

  // Sets up an object already placed under its parent (whose rectangle is
  // then complete), then makes its children.
  void Fill(const ObjectDescription& d, SceneObject& object, const std::string& path,
            const AssignContext& context) {
    if (d.active) object.SetActive(*d.active);
    if (d.transform) {
      // For a UI description this must yield a RectTransform, even on a template's copy, because
      // the static_cast below depends on it.
      Transform& t = d.IsUi() ? object.EnsureRectTransform() : object.GetTransform();
      Place(*d.transform, t, path, context);
      // A new UI object sits at its anchors unless the file places it: its
      // local position alone would mean another spot under edge anchors.
      if (d.IsUi() && !d.templateRef && !Gives(*d.transform, "anchoredPosition") &&
          !Gives(*d.transform, "localPosition"))
        static_cast<RectTransform&>(t).SetAnchoredPosition({0, 0});
    }
    for (const auto& c : d.components) AddComponent(c, object, path);
    for (const auto& child : d.children) {
      const std::string childPath = path + "/" + child.name;
      SceneObject& made = object.AddChild(Create(child, childPath));
      Fill(child, made, childPath, context);
    }
  }

 private:
  static bool Gives(const ComponentDescription& c, std::string_view name) {
    for (const auto& field : c.fields)
      if (field.first == name) return true;
    return false;
  }

  // The transform's fields, in the order of its table rather than the file's,
  // so an anchored position is set once the anchors and pivot are.
  void Place(const ComponentDescription& c, Transform& t, const std::string& path,
             const AssignContext& context) {
    // "transform" takes Transform's fields even on a UI template's copy.
    const ComponentType& type =
        c.type == "RectTransform" ? ComponentTypeOf<RectTransform>() : ComponentTypeOf<Transform>();
    const std::string where = file_ + ": object \"" + path + "\": component " + type.Name();
    for (const auto& [name, value] : c.fields)
      if (!type.FindField(name))
        errors_.push_back(where + ": field \"" + name + "\": " + type.Name() +
                          " has no field of that name");
    for (const FieldInfo& field : type.Fields())
      for (const auto& [name, value] : c.fields) {
        if (name != field.name) continue;
        std::string error;
        if (!field.assign(t, value, context, error))
          errors_.push_back(where + ": field \"" + name + "\": " + error);
      }
  }

  void AddComponent(const ComponentDescription& c, SceneObject& object, const std::string& path) {
    const std::string where = file_ + ": object \"" + path + "\": component " + c.type;
    const ComponentType* type = registry_.Find(c.type);
    if (!type) {
      errors_.push_back(where + ": no component type of that name");
      return;
    }
    if (type->Name() == "Transform" || type->Name() == "RectTransform") {
      errors_.push_back(where + ": an object's transform is given by \"transform\" and \"rect\"");
      return;
    }
    auto component = type->Create();
    if (!component) {
      errors_.push_back(where + ": this type cannot be made from a file");
      return;
    }
    // Set before the component is handed over, so it joins the object already in the state the
    // file gives.
    component->SetEnabled(c.enabled);
    Component& ref = object.AddComponent(std::move(component));
    // The fields wait, since a reference such as "Canvas/Gear" may name an object that has not
    // been made yet.
    pending_.push_back({&c, &ref, where});
  }

  const std::string& file_;
  const ComponentRegistry& registry_;
  const AssetLookup& assets_;
  std::vector<Pending>& pending_;
  std::vector<std::string>& errors_;
};

void CollectNeeds(const ObjectDescription& d, const ComponentRegistry& registry,
                  std::vector<AssetNeed>& out) {
  auto add = [&out](const AssetRef& ref, std::type_index type) {
    // The asset and the type are compared together, so one asset wanted as two types is listed
    // twice.
    for (const auto& n : out)
      if (n.ref == ref && n.type == type) return;
    out.push_back({ref, type});
  };
  if (d.templateRef) add(*d.templateRef, typeid(Template));
  for (const auto& c : d.components) {
    const ComponentType* type = registry.Find(c.type);
    if (!type) continue;
    for (const auto& [name, value] : c.fields) {
      const FieldInfo* field = type->FindField(name);
      // An asset type of void marks a field that takes no asset.
      if (!field || field->assetType == std::type_index(typeid(void))) continue;
      if (auto* ref = std::get_if<AssetRef>(&value.value)) add(*ref, field->assetType);
      if (auto* list = std::get_if<FieldValue::List>(&value.value))
        for (const auto& item : *list)
          if (auto* r = std::get_if<AssetRef>(&item.value)) add(*r, field->assetType);
    }
  }
  for (const auto& child : d.children) CollectNeeds(child, registry, out);
}

}  // namespace

std::vector<AssetNeed> SceneBuilder::AssetsNeeded(const SceneDescription& description,
                                                  const ComponentRegistry& registry) {
  std::vector<AssetNeed> out;
  for (const auto& root : description.roots) CollectNeeds(root, registry, out);
  return out;
}

std::vector<std::unique_ptr<SceneObject>> SceneBuilder::Build(
    const SceneDescription& description, std::vector<std::string>& errors) const {
  std::vector<std::unique_ptr<SceneObject>> roots;
  std::vector<Pending> pending;
  Maker maker(description.file, registry_, assets_, pending, errors);
  // Transforms hold no references, so they are set while the trees grow.
  const TreeContext context(roots, assets_);
  for (const auto& d : description.roots) {
    // The root goes into the vector before it is filled. Later growth moves the owning pointers,
    // not the objects, so the component pointers in the queue stay valid.
    roots.push_back(maker.Create(d, d.name));
    maker.Fill(d, *roots.back(), d.name, context);
  }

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
  // Checks the caller's own list, so it must be passed in empty: an older entry would empty the
  // result too. One bad field discards all the trees, so a partly set object is not handed out.
  if (!errors.empty()) roots.clear();
  return roots;
}

}  // namespace engine
