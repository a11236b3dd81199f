// SceneManager: loads scenes by name, by path or by build index — the boot
// scene (index 0) from the built-in resources, every other scene from the
// scene bundle — replacing the loaded scenes or adding to them. Loading
// never blocks: the file and every asset it needs load first, then the new
// scene's objects are all created (OnCreate) before any of them starts.
// Persistent objects are never touched. A scene that cannot be found or
// built is logged, the current scene stays and the load's outcome says why;
// a boot scene that cannot be loaded leaves the built-in error screen.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/scene/SceneDescription.h"
#include "engine/time/Routine.h"

namespace engine {

class AssetLoader;
class AssetResolver;
class Bundle;
class ComponentRegistry;
class Log;
class Scene;
class World;

enum class SceneLoadMode { Single, Additive };

// How a load ended; the default (a load dropped unfinished) reads as failed.
struct SceneLoadOutcome {
  bool loaded = false;
  std::string error;  // why not, as logged
};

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
  Awaited<SceneLoadOutcome> LoadScene(const std::string& nameOrPath,
                                      SceneLoadMode mode = SceneLoadMode::Single);
  // 0 is the boot scene; 1 and up the scene bundle's scenes in bundle order.
  Awaited<SceneLoadOutcome> LoadScene(int buildIndex, SceneLoadMode mode = SceneLoadMode::Single);
  // The boot scene's name ("Splash"); empty when none is set.
  std::string BootSceneName() const;
  // True once the boot scene could not be loaded and the error screen shows.
  bool BootFailed() const { return bootFailed_; }

  // The name of the active scene; empty before the first load.
  std::string ActiveSceneName() const;
  bool IsLoading() const { return loading_ > 0; }
  // The scene bundle's scene paths, once it has been opened; empty before.
  const std::vector<std::string>& ScenePaths() const { return scenePaths_; }

 private:
  using Done = Completer<SceneLoadOutcome>;
  void FromBundle(const std::string& nameOrPath, int buildIndex, SceneLoadMode mode, Done done);
  void Prepare(std::shared_ptr<SceneDescription> description, std::string name, SceneLoadMode mode,
               bool boot, Done done);
  void Install(const SceneDescription& description, const std::string& name, SceneLoadMode mode,
               std::vector<std::unique_ptr<class SceneObject>> roots, const Done& done);
  void Fail(const std::string& what, const Done& done);
  // The boot scene is where the game says what is wrong; without it the
  // engine's own plain screen says so, with letters that need no file.
  void FailBoot(const std::string& what, const Done& done);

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
  bool bootFailed_ = false;
};

}  // namespace engine
