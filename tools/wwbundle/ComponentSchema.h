// ComponentSchema: what content is checked against, written out as text —
// every component type and state behaviour that files may name, with their
// fields (name, kind, enum names, asset type) and operations. The build
// makes the bundles depend on this file rather than on wwbundle itself, and
// it is rewritten only when it changes, so a change to game code that leaves
// every field table as it was rebuilds no bundle.
#pragma once

#include <filesystem>
#include <string>

#include "engine/anim/StateBehaviourRegistry.h"
#include "engine/scene/ComponentRegistry.h"

namespace wwbundle {

class ComponentSchema {
 public:
  // The same registries give the same text, byte for byte: names in order,
  // fields in table order, one item a line.
  static std::string Describe(const engine::ComponentRegistry& components,
                              const engine::StateBehaviourRegistry& behaviours);

  // Writes `text` to `file` unless the file already holds exactly that, so
  // its time stamp says when the schema last changed. `changed` tells which;
  // false with the reason in `error` when it cannot be written.
  static bool WriteIfChanged(const std::filesystem::path& file, const std::string& text,
                             bool& changed, std::string& error);
};

}  // namespace wwbundle
