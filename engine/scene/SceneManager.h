// SceneManager: loads scenes by name, by path or by build index — the boot
// scene (index 0) from the built-in resources, every other scene from the
// scene bundle — replacing the loaded scenes or adding to them. Loading
// never blocks: the file and every asset it needs load first, then the new
// scene's objects are all created (OnCreate) before any of them starts.
// Persistent objects are never touched. A scene that cannot be found or
// built is logged and the current scene stays.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/scene/SceneDescription.h"

namespace engine {

class AssetLoader;
class AssetResolver;
class Bundle;
class ComponentRegistry;
class Log;
class Scene;
class World;

enum class SceneLoadMode { Single, Additive };

class SceneManager {
 public:
  SceneManager(World& world, AssetLoader& loader, AssetResolver& resolver,
               const ComponentRegistry& components, Log& log, std::string streamingAssets,
               std::string resources);

  // The boot scene: a scene file in the built-in resources, e.g. "Scenes/Splash".
  void SetBootScene(std::string resourcePath) { bootScene_ = std::move(resourcePath); }
  // The bundle file (in the streaming assets) every other scene comes from.
  void SetSceneBundle(std::string bundleFile) { sceneBundle_ = std::move(bundleFile); }

  // By a scene's name ("Trophy"), or by its path in the scene bundle
  // ("Scenes/Trophy.scene.json"); the boot scene by its name too.
  void LoadScene(const std::string& nameOrPath, SceneLoadMode mode = SceneLoadMode::Single);
  // 0 is the boot scene; 1 and up the scene bundle's scenes in bundle order.
  void LoadScene(int buildIndex, SceneLoadMode mode = SceneLoadMode::Single);

  // The name of the active scene; empty before the first load.
  std::string ActiveSceneName() const;
  bool IsLoading() const { return loading_ > 0; }
  // The scene bundle's scene paths, once it has been opened; empty before.
  const std::vector<std::string>& ScenePaths() const { return scenePaths_; }

 private:
  void FromBundle(const std::string& nameOrPath, int buildIndex, SceneLoadMode mode);
  void Prepare(std::shared_ptr<SceneDescription> description, std::string name, SceneLoadMode mode);
  void Install(const SceneDescription& description, const std::string& name, SceneLoadMode mode,
               std::vector<std::unique_ptr<class SceneObject>> roots);
  void Fail(const std::string& what);

  World& world_;
  AssetLoader& loader_;
  AssetResolver& resolver_;
  const ComponentRegistry& components_;
  Log& log_;
  std::string streamingAssets_;
  std::string resources_;
  std::string bootScene_;
  std::string sceneBundle_ = "common";
  std::vector<std::string> scenePaths_;
  int loading_ = 0;
};

}  // namespace engine
