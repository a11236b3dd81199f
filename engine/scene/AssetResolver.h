// AssetResolver: loads everything a scene or template file needs before its
// objects are built — sprites, sounds, templates (and what they need in turn)
// and animator controllers with their clips and the clips' sprites — from
// the bundles in the streaming-assets folder, without blocking. Built-in
// resources (an empty bundle name) are read from the resources folder.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/AssetLookup.h"
#include "engine/scene/SceneBuilder.h"

namespace engine {

class AssetLoader;
class Bundle;
class ComponentRegistry;
class Log;
class StateBehaviourRegistry;

class AssetResolver {
 public:
  using Done =
      std::function<void(std::shared_ptr<AssetTable> assets, std::vector<std::string> errors)>;

  AssetResolver(AssetLoader& loader, std::string streamingAssets, std::string resources,
                const ComponentRegistry& components, const StateBehaviourRegistry& behaviours,
                Log& log);

  // Calls `done` once, in a later frame, with every need loaded into the
  // table, or with the errors of what could not be loaded.
  void Resolve(std::vector<AssetNeed> needs, Done done);

 private:
  struct Job;
  struct Group;

  void Start(const std::shared_ptr<Job>& job, const AssetNeed& need,
             const std::shared_ptr<Group>& group);
  void WithBundle(const std::string& name, std::function<void(std::shared_ptr<Bundle>)> then);
  void LoadTemplate(const std::shared_ptr<Job>& job, const AssetNeed& need,
                    const std::shared_ptr<Group>& group);
  void LoadController(const std::shared_ptr<Job>& job, const AssetNeed& need,
                      const std::shared_ptr<Group>& group);
  void LoadResource(const std::shared_ptr<Job>& job, const AssetNeed& need,
                    const std::shared_ptr<Group>& group);

  AssetLoader& loader_;
  std::string streamingAssets_;
  std::string resources_;
  const ComponentRegistry& components_;
  const StateBehaviourRegistry& behaviours_;
  Log& log_;
};

}  // namespace engine
