// ContentLookup: loads what content files refer to, from the bundles the
// tool knows (source folders or built files) and the built-in resources
// folder, with the engine's own decoders and loaders — so a reference that
// resolves here resolves in the game. Every entry loads once; a template or
// controller that refers back to itself is an error, not a hang.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/anim/StateBehaviourRegistry.h"
#include "engine/base/Log.h"
#include "engine/scene/AssetLookup.h"
#include "engine/scene/ComponentRegistry.h"
#include "tools/wwbundle/BundleSource.h"

namespace wwbundle {

class ContentLookup : public engine::AssetLookup {
 public:
  // Sounds are decoded at the game's mixer rate, as the game will.
  static constexpr int kMixerRate = 48000;

  // Everything is borrowed for the lookup's life. An empty `resources`
  // means there is no built-in resources folder to look in.
  ContentLookup(std::vector<const BundleSource*> bundles, std::filesystem::path resources,
                const engine::ComponentRegistry& components,
                const engine::StateBehaviourRegistry& behaviours);

  std::shared_ptr<const void> Find(const engine::AssetRef& ref, std::type_index type,
                                   std::string& error) const override;

  // Loads the entry as its kind — decodes a picture or sound, loads a clip or
  // controller, builds a scene or template, parses JSON — and gives none with
  // every problem in `errors` when it fails. Plain text always loads.
  std::shared_ptr<const void> Load(const BundleSource& bundle, const SourceEntry& entry,
                                   std::vector<std::string>& errors) const;

  // None when no bundle of that name is known.
  const BundleSource* FindBundle(std::string_view name) const;

 private:
  struct Loaded {
    std::shared_ptr<const void> asset;
    std::vector<std::string> errors;
  };

  std::shared_ptr<const void> Decode(const BundleSource& bundle, const SourceEntry& entry,
                                     std::vector<std::string>& errors) const;
  std::shared_ptr<const void> FindResource(const engine::AssetRef& ref, std::type_index type,
                                           std::string& error) const;
  std::shared_ptr<const void> LoadScene(const SourceEntry& entry, const std::string& text,
                                        std::vector<std::string>& errors) const;

  std::vector<const BundleSource*> bundles_;
  std::filesystem::path resources_;
  const engine::ComponentRegistry& components_;
  const engine::StateBehaviourRegistry& behaviours_;
  mutable engine::Log log_;
  mutable std::map<const SourceEntry*, Loaded> loaded_;
  mutable std::set<const SourceEntry*> loading_;
};

}  // namespace wwbundle
