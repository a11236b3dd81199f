// SceneDescription: a scene or template file as read, before any object
// exists — the object tree with transforms, components and their field
// values, and every asset it refers to (so they can be loaded first).
//
// The file format (JSON, "format": 2):
//   { "format": 2, "kind": "scene" | "template", "name": "Splash",
//     "objects": [ {
//       "name": "Camera", "active": true,
//       "transform": { "localPosition": [0, 0, -10], "localRotation": [0, 0, 0],
//                      "localScale": [1, 1, 1] },
//       "components": [ { "type": "Camera", "enabled": true, "fields": { "isMain": true } } ] },
//     { "name": "Canvas",
//       "rect": { "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "pivot": [0.5, 0.5],
//                 "sizeDelta": [100, 100], "anchoredPosition": [0, 0] },   // UI objects
//       "components": [ { "type": "Image",
//                         "fields": { "color": [1, 1, 1, 1], "type": "Filled",
//                                     "sprite": { "bundle": "b", "name": "gear" },
//                                     "target": { "object": "Canvas/Gear" } } } ],
//       "children": [ ... ] },
//     { "name": "Spinner", "template": { "bundle": "animassets.hd", "name": "Spinner" },
//       "transform": { "localPosition": [300, 0] } } ] }
// "transform" holds fields of Transform, "rect" (which makes a UI object) fields
// of RectTransform, its own and Transform's — the names of their field tables,
// checked like any component's and set in table order, so "anchoredPosition"
// sees the anchors and pivot. An object has one or the other. Enum fields take
// their value's name ("alignment": "MiddleCenter"), or its number.
// Object references are paths from a root of the same file ("Root/Child"); an
// asset with an empty or missing bundle is a built-in resource. A template has
// exactly one root object. An object with "template" is a copy of that
// template's root under the object's own name; its "transform", "rect",
// "active", components and children, where given, apply on top of the copy.
//
// Format 1 is still read: there "transform" said "position", "rotation" and
// "scale", "rect" said "size" and "position" (the anchored position), and an
// object could have both.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/object/FieldValue.h"

namespace engine {

struct ComponentDescription {
  std::string type;
  bool enabled = true;
  std::vector<std::pair<std::string, FieldValue>> fields;  // in file order
};

struct ObjectDescription {
  std::string name;
  std::optional<AssetRef> templateRef;
  std::optional<bool> active;  // none: as made (true, or the template's)
  // The "transform" (type Transform) or "rect" (type RectTransform) fields.
  std::optional<ComponentDescription> transform;
  std::vector<ComponentDescription> components;
  std::vector<ObjectDescription> children;

  bool IsUi() const { return transform && transform->type == "RectTransform"; }
};

struct SceneDescription {
  static constexpr int kFormat = 2;
  // The oldest format still read; its names are translated to today's.
  static constexpr int kOldestFormat = 1;

  std::string file;  // where it came from, for messages
  std::string kind;  // "scene" or "template"
  std::string name;
  int format = kFormat;  // as the file gave it
  std::vector<ObjectDescription> roots;
  std::vector<AssetRef> assets;  // every asset referenced, each once
};

}  // namespace engine
