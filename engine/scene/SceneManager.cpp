/*
 * Loads scenes in steps that end in exactly one outcome. LoadScene counts the load in loading_ and
 * returns an Awaited, while its Completer is copied along through the callbacks. The boot scene's
 * text comes from the built-in resources and other scenes from the bundle; both routes meet in
 * Prepare, which resolves the assets and builds the objects before Install touches the loaded
 * scenes. The callbacks capture this, so the manager must outlive the loads it has started.
 */
#include "engine/scene/SceneManager.h"

#include <nlohmann/json.hpp>

#include "engine/assets/AssetKind.h"
#include "engine/assets/AssetLoader.h"
#include "engine/assets/JsonAsset.h"
#include "engine/assets/Resources.h"
#include "engine/base/Log.h"
#include "engine/object/World.h"
#include "engine/scene/AssetResolver.h"
#include "engine/scene/FallbackScreen.h"
#include "engine/scene/SceneBuilder.h"
#include "engine/scene/SceneFileReader.h"

namespace engine {

namespace {
// "Scenes/Splash" gives "Splash"; a path without a slash comes back whole, so an unset boot scene
// has an empty name.
std::string LastComponent(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
}  // namespace

SceneManager::SceneManager(World& world, AssetLoader& loader, AssetResolver& resolver,
                           const ComponentRegistry& components, Log& log,
                           std::string streamingAssets, std::string resources)
    : world_(world),
      loader_(loader),
      resolver_(resolver),
      components_(components),
      log_(log),
      streamingAssets_(std::move(streamingAssets)),
      resources_(std::move(resources)) {}

std::string SceneManager::ActiveSceneName() const {
  const Scene* active = world_.ActiveScene();
  return active ? active->Name() : std::string();
}

std::string SceneManager::BootSceneName() const { return LastComponent(bootScene_); }

// Ends one load, so it must run once per load and never after Install: the Completer ignores a
// second completion, but loading_ would still drop again.
void SceneManager::Fail(const std::string& what, const Done& done) {
  log_.Error(what);
  --loading_;
  done.Complete({false, what});
}

// The player gets the plain message and the exact reason on the fallback screen, while the outcome
// carries only the reason. Fail finishes the load, so callers must not call it as well. Nothing
// here sets bootFailed_ back to false.
void SceneManager::FailBoot(const std::string& what, const Done& done) {
  bootFailed_ = true;
  const std::string message =
      "The game cannot start: one of its built-in files is missing or damaged. Please "
      "reinstall the game to repair it.";
  log_.Error(message);
  FallbackScreen::Show(world_, message, what);
  Fail(what, done);
}

Awaited<SceneLoadOutcome> SceneManager::LoadScene(int buildIndex, SceneLoadMode mode) {
  // Returns before the count goes up, because the overload by name counts the load itself.
  if (buildIndex == 0) return LoadScene(LastComponent(bootScene_), mode);
  Done done;
  ++loading_;
  FromBundle({}, buildIndex, mode, done);
  return done.GetAwaited();
}

Awaited<SceneLoadOutcome> SceneManager::LoadScene(const std::string& nameOrPath,
                                                  SceneLoadMode mode) {
  Done done;
  ++loading_;
  // Without the empty test, an empty name would match an unset boot scene. The boot scene is tried
  // first, so it wins over a bundle scene of the same name.
  if (!bootScene_.empty() &&
      (nameOrPath == LastComponent(bootScene_) || nameOrPath == bootScene_)) {
    const std::string file = bootScene_ + ".scene.json";
    Resources resources(resources_, log_);
    auto text = resources.LoadText(file);
    // The second try uses the path without the suffix: for "Scenes/Splash", first
    // "Scenes/Splash.scene.json", then "Scenes/Splash".
    if (!text) text = resources.LoadText(bootScene_);
    if (!text) {
      FailBoot("Scene " + nameOrPath + " is missing from the built-in resources: \"" + file + "\"",
               done);
      return done.GetAwaited();
    }
    // Shared, because the description is still needed in Prepare's callback, which may run after
    // this function has returned.
    auto description = std::make_shared<SceneDescription>();
    std::string error;
    if (!SceneFileReader::Read(text->Text(), "resources/" + bootScene_, *description, error)) {
      FailBoot(error, done);
      return done.GetAwaited();
    }
    const std::string name = description->name.empty() ? nameOrPath : description->name;
    Prepare(description, name, mode, true, done);
    return done.GetAwaited();
  }
  FromBundle(nameOrPath, -1, mode, done);
  return done.GetAwaited();
}

void SceneManager::FromBundle(const std::string& nameOrPath, int buildIndex, SceneLoadMode mode,
                              Done done) {
  // The lambda copies the name and the Completer, so neither depends on the caller's arguments
  // still being there when the bundle arrives.
  loader_.OpenBundleUnowned(
      streamingAssets_ + "/" + sceneBundle_,
      [this, nameOrPath, buildIndex, mode, done](std::shared_ptr<Bundle> bundle) {
        if (!bundle) return Fail("Scene bundle \"" + sceneBundle_ + "\" cannot be opened", done);
        scenePaths_ = bundle->ScenePaths();
        std::string path;
        // Index 0 is the boot scene, so bundle scenes count from 1: with three paths, index 1
        // takes scenePaths_[0], 3 takes scenePaths_[2] and 4 fails. The search by name passes -1
        // and takes the other branch.
        if (buildIndex > 0) {
          if (static_cast<std::size_t>(buildIndex) > scenePaths_.size())
            return Fail("No scene of build index " + std::to_string(buildIndex), done);
          path = scenePaths_[static_cast<std::size_t>(buildIndex) - 1];
        } else {
          // The first match in bundle order wins, so of two paths with the same asset name the
          // later one can be reached only by its full path or its index.
          for (const auto& p : scenePaths_)
            if (p == nameOrPath || AssetNameOfPath(p) == nameOrPath) {
              path = p;
              break;
            }
          if (path.empty())
            return Fail("Scene " + nameOrPath + " is not in \"" + sceneBundle_ + "\"", done);
        }
        loader_.LoadJsonUnowned(
            bundle, AssetNameOfPath(path), AssetKind::Scene,
            [this, path, mode, done](std::shared_ptr<JsonAsset> asset) {
              if (!asset) return Fail("Scene " + path + " cannot be read", done);
              auto description = std::make_shared<SceneDescription>();
              std::string error;
              if (!SceneFileReader::ReadDocument(asset->Document(), sceneBundle_ + "/" + path,
                                                 *description, error))
                return Fail(error, done);
              const std::string name =
                  description->name.empty() ? AssetNameOfPath(path) : description->name;
              Prepare(description, name, mode, false, done);
            });
      });
}

void SceneManager::Prepare(std::shared_ptr<SceneDescription> description, std::string name,
                           SceneLoadMode mode, bool boot, Done done) {
  resolver_.Resolve(SceneBuilder::AssetsNeeded(*description, components_),
                    [this, description, name, mode, boot, done](std::shared_ptr<AssetTable> assets,
                                                                std::vector<std::string> errors) {
                      // Building needs the finished asset table, so it is tried only when every
                      // asset resolved. Build adds to the same list, hence the second test; if it
                      // fails, the new roots are dropped and the loaded scenes stay as they were.
                      if (errors.empty()) {
                        auto roots = SceneBuilder(components_, *assets).Build(*description, errors);
                        if (errors.empty()) {
                          Install(*description, name, mode, std::move(roots), done);
                          return;
                        }
                      }
                      // Each error is logged singly, while an ordinary load's outcome holds just
                      // the summary, such as "Scene Trophy was not loaded: 2 errors".
                      for (const auto& e : errors) log_.Error(e);
                      const std::string what = "Scene " + name +
                                               " was not loaded: " + std::to_string(errors.size()) +
                                               (errors.size() == 1 ? " error" : " errors");
                      // The boot scene's first error names the file that broke it.
                      if (boot) return FailBoot(errors.front(), done);
                      Fail(what, done);
                    });
}

void SceneManager::Install(const SceneDescription&, const std::string& name, SceneLoadMode mode,
                           std::vector<std::unique_ptr<SceneObject>> roots, const Done& done) {
  // Old scenes go only now, when the new objects are already built and nothing is left to fail
  // with an error. An additive load keeps them, but its scene still becomes the active one.
  if (mode == SceneLoadMode::Single)
    for (Scene* old : world_.Scenes()) world_.UnloadScene(*old);
  Scene& scene = world_.CreateScene(name);
  world_.SetActiveScene(scene);
  scene.AdoptAll(std::move(roots));
  // Lowered before completing, so whoever sees the outcome no longer finds this load counted in
  // IsLoading().
  --loading_;
  done.Complete({true, {}});
}

}  // namespace engine
