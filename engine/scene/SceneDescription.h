// SceneDescription: a scene or template file as read, before any object
// exists — the object tree with transforms, components and their field
// values, and every asset it refers to (so they can be loaded first).
//
// The file format (JSON, "format": 1):
//   { "format": 1, "kind": "scene" | "template", "name": "Splash",
//     "objects": [ {
//       "name": "Canvas", "active": true,
//       "transform": { "position": [0, 0, 0], "rotation": [0, 0, 0], "scale": [1, 1, 1] },
//       "rect": { "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "pivot": [0.5, 0.5],
//                 "size": [100, 100], "position": [0, 0] },      // UI objects only
//       "components": [ { "type": "Image", "enabled": true,
//                         "fields": { "color": [1, 1, 1, 1], "sprite": { "bundle": "b", "name": "gear" },
//                                     "target": { "object": "Canvas/Gear" } } } ],
//       "children": [ ... ] },
//     { "name": "Spinner", "template": { "bundle": "animassets.hd", "name": "Spinner" },
//       "transform": { "position": [300, 0] } } ] }
// Object references are paths from a root of the same file ("Root/Child"); an
// asset with an empty or missing bundle is a built-in resource. A template has
// exactly one root object. An object with "template" is a copy of that
// template's root under the object's own name; its "transform", "rect",
// "active", components and children, where given, apply on top of the copy.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Vector3.h"
#include "engine/object/FieldValue.h"

namespace engine {

struct ComponentDescription {
  std::string type;
  bool enabled = true;
  std::vector<std::pair<std::string, FieldValue>> fields;  // in file order
};

struct RectDescription {
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
  Vector2 size{100, 100};
  Vector2 position{0, 0};  // the pivot's offset from the anchor point
};

struct ObjectDescription {
  std::string name;
  std::optional<AssetRef> templateRef;
  std::optional<bool> active;  // none: as made (true, or the template's)
  bool hasTransform = false;
  Vector3 position{};
  Vector3 rotation{};
  Vector3 scale = Vector3::One();
  std::optional<RectDescription> rect;
  std::vector<ComponentDescription> components;
  std::vector<ObjectDescription> children;
};

struct SceneDescription {
  static constexpr int kFormat = 1;

  std::string file;  // where it came from, for messages
  std::string kind;  // "scene" or "template"
  std::string name;
  std::vector<ObjectDescription> roots;
  std::vector<AssetRef> assets;  // every asset referenced, each once
};

}  // namespace engine
