/*
 * Opens the book's bundles and the shared ones, and takes texts, sounds, sprites, templates and
 * scenes out of them in routines that run on one manager object. InitManager comes first: it sets
 * the book's bundle names, chooses the folder they are read from and starts opening the bundles.
 * Each asset request then names a slot, a bundle's name paired with the field that holds it once
 * open, and passes through Load to LoadAsset, which opens the bundle if the field is still empty.
 * Results come back through a callback tied to an owner component or through an awaited value;
 * scenes take their own path through LoadLevel.
 */
#include "assets/AssetLoadingManager.h"

#include <charconv>

#include "engine/app/Application.h"
#include "engine/assets/AssetLoader.h"
#include "engine/scene/AssetResolver.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Clock.h"

namespace {

// Needs an application attached to GameRuntime, as the pointer is dereferenced unchecked.
engine::Application& App() { return *GameRuntime::Application(); }

// Seconds as the shortest decimal that reads back as the same float: 0.25.
std::string Seconds(double seconds) {
  // Narrowing to float drops the noise of double arithmetic: 0.30000000000000004 prints as 0.3.
  // The string ends at result.ptr because to_chars writes no terminating zero.
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<float>(seconds));
  return std::string(buffer, result.ptr);
}

}  // namespace

// Without a manager the routine is dropped before it runs, and the caller is not told.
void AssetLoadingManager::Start(engine::Routine routine) {
  // Every routine runs on the one manager, which survives scene changes.
  if (AssetLoadingManager* manager = Instance()) manager->StartRoutine(std::move(routine));
}

double AssetLoadingManager::Now() const { return GetClock().RealTimeSinceStartup(); }

// Call this before InitManager, which asks the shelf once and keeps the folder it answers with;
// later changes here do not move a book already chosen.
void AssetLoadingManager::SetBookPlaces(std::string userBooks, std::string systemBooks) {
  GameRuntime::State().userBooksFolder = std::move(userBooks);
  GameRuntime::State().systemBooksFolder = std::move(systemBooks);
}

BookShelf AssetLoadingManager::Shelf() {
  return BookShelf(GameRuntime::State().userBooksFolder, GameRuntime::State().systemBooksFolder,
                   App().StreamingAssetsFolder());
}

void AssetLoadingManager::InitManager(engine::Component& owner, std::string bundleName,
                                      std::string newArtQuality,
                                      std::function<void()> initComplete) {
  artQuality = std::move(newArtQuality);
  assetBundleName = bundleName;
  // The sprite bundle's name is derived from the book's: "farm" gives "farmsprites.hd".
  // LoadNamedBundleToLocal compares against both names to tell the book's own bundles from the
  // shared ones.
  spriteBundleName = bundleName + "sprites.hd";
  const std::optional<BookShelf::Book> book = Shelf().Find(bundleName);
  // A book the shelf does not know is no error yet: the built-in folder is tried, and a missing
  // bundle shows up when Initialize opens it.
  bookFolder_ = book ? book->folder : App().StreamingAssetsFolder();
  if (book && book->place != BookShelf::Place::BuiltIn)
    GetLog().Info("Book " + book->id + " from " + book->folder);
  initialised = true;
  Start(Initialize(engine::OwnedAction<void()>(owner, std::move(initComplete))));
}

// The name is taken by value because a coroutine's frame keeps its own copy of it; a reference
// could dangle once the routine is suspended.
engine::ValueRoutine<AssetLoadingManager::Bundle> AssetLoadingManager::LoadNamedBundleToLocal(
    std::string bundleToLoad) {
  // The book's own bundles come from the copy the shelf chose, the shared ones are built in.
  const bool ofTheBook = bundleToLoad == assetBundleName || bundleToLoad == spriteBundleName;
  // Before InitManager has run bookFolder_ is empty, and the built-in folder serves for every
  // name.
  const std::string& folder =
      ofTheBook && !bookFolder_.empty() ? bookFolder_ : App().StreamingAssetsFolder();
  const Bundle opened = co_await App().GetAssets().OpenBundle(folder + "/" + bundleToLoad);
  co_yield opened;
}

engine::Routine AssetLoadingManager::Initialize(engine::OwnedAction<void()> initComplete) {
  // Pairs each bundle's name with the field it fills. The pointers lead to the manager's own
  // members, so a name is read when its turn comes, and the book's main bundle is opened last.
  const std::pair<std::string*, Bundle*> order[] = {
      {&sceneBundleName, &locallyLoadedSceneBundle},
      {&prefabBundleName, &locallyLoadedPrefabBundle},
      {&spriteBundleName, &locallyLoadedSpriteBundle},
      {&commonSpriteBundleName, &locallyLoadedCommonSpriteBundle},
      {&animBundleName, &locallyLoadedAnimBundle},
      {&assetBundleName, &locallyLoadedMainBundle},
  };
  for (const auto& [name, field] : order) {
    const std::optional<Bundle> opened = co_await LoadNamedBundleToLocal(*name);
    // Two failures are caught here: the inner routine gave no value, or it gave a null bundle.
    // Fields filled earlier in the loop keep their bundles, so a failure at the anim bundle leaves
    // the four before it open.
    if (!opened || !*opened) {
      // The rest stay unopened and initComplete never runs.
      initFailed_(*name);
      co_return;
    }
    *field = *opened;
  }
  initialised = true;
  initComplete();
}

// Makes sure a slot's bundle is open and yields whether it is. The bundle stays in the slot's
// field, so later loads skip the opening; after a failure the field stays empty and the next
// request tries again. The name is the asset or level wanted and serves only the log.
engine::ValueRoutine<bool> AssetLoadingManager::EnsureBundle(BundleSlot slot, std::string name) {
  if (*slot.bundle) {
    GetLog().Info("Bundle present, extracting!" + name);
    co_yield true;
    // Ends the routine after its answer; without this it would go on to open the bundle a second
    // time.
    co_return;
  }
  GetLog().Info("Bundle not present, loading!");
  const std::optional<Bundle> opened = co_await LoadNamedBundleToLocal(*slot.name);
  if (!opened || !*opened) {
    GetLog().Info("Bundle is null!");
    co_yield false;
    co_return;
  }
  *slot.bundle = *opened;
  co_yield true;
}

// Loads one asset from a slot's bundle and hands it to the action, which can end in three ways. If
// the bundle does not open, the action is not called at all; if the bundle opens but the asset
// fails to load, it is called with null; otherwise it gets the asset. Callers that wait for the
// callback must allow for the first case.
engine::Routine AssetLoadingManager::LoadAsset(BundleSlot slot, std::string assetName,
                                               engine::AssetKind kind, AssetAction axn) {
  // Taken before EnsureBundle, so the time logged below includes opening the bundle when this load
  // is the one that opens it.
  const double start = Now();
  const std::optional<bool> possible = co_await EnsureBundle(slot, assetName);
  if (!possible || !*possible) {
    GetLog().Info("Error loading " + assetName);
    co_return;
  }
  engine::AssetLoader& loader = App().GetAssets();
  // A copy, so this load keeps using the same bundle even if the slot's field changes while it
  // waits.
  const Bundle bundle = *slot.bundle;
  std::shared_ptr<const void> result;
  switch (kind) {
    case engine::AssetKind::TextAsset: result = co_await loader.LoadText(bundle, assetName); break;
    case engine::AssetKind::AudioClip:
      result = co_await loader.LoadAudioClip(bundle, assetName);
      break;
    case engine::AssetKind::Sprite: result = co_await loader.LoadSprite(bundle, assetName); break;
    case engine::AssetKind::Template: {
      // A template needs what its objects refer to (pictures, controllers...).
      // The resolver outlives every scene; the log it writes to is the application's.
      const engine::AssetRef ref{*slot.name, assetName};
      // Turns the resolver's callback into something this routine can await. The callback captures
      // copies of the completer, the log pointer and the reference, and not the manager, so it
      // does not depend on this object.
      engine::Completer<std::shared_ptr<const void>> resolved;
      engine::Log* log = &App().GetLog();
      App().GetAssetResolver().Resolve(
          {{ref, typeid(engine::Template)}},
          [resolved, log, ref](std::shared_ptr<engine::AssetTable> table,
                               std::vector<std::string> errors) {
            // One error is enough to fail the whole template: it is then given as null even if the
            // table holds it, so no caller receives a template with missing parts.
            for (const auto& e : errors) log->Error(e);
            std::string unused;
            resolved.Complete(errors.empty() ? table->Find(ref, typeid(engine::Template), unused)
                                             : nullptr);
          });
      result = co_await resolved.GetAwaited();
      break;
    }
    default: break;
  }
  GetLog().Info(assetName + (result ? " was" : " was not") + " loaded successfully in " +
                Seconds(Now() - start) + " seconds");
  // An empty action is allowed; the load then only opens the bundle and logs its result.
  if (axn) axn(result);
}

namespace {

// The caller's action, typed, and run only while the caller lives.
template <class T>
std::function<void(std::shared_ptr<const void>)> Typed(
    engine::Component& owner, std::function<void(std::shared_ptr<T>)> axn) {
  engine::OwnedAction<void(std::shared_ptr<T>)> owned(owner, std::move(axn));
  return [owned = std::move(owned)](std::shared_ptr<const void> a) {
    // Undoes the erasure to const void that lets one LoadAsset serve each kind. The cast is
    // unchecked, so the AssetKind passed to Load must match T. Dropping const matters only for a T
    // that is not const, such as TextAsset.
    owned(std::const_pointer_cast<T>(std::static_pointer_cast<const T>(a)));
  };
}

}  // namespace

// The slot functions are passed as pointers, so a static call can say which bundle it wants before
// the manager has been fetched; Load applies the function once it has one. The slot points into
// that manager and must not outlive it.
AssetLoadingManager::BundleSlot AssetLoadingManager::MainSlot(AssetLoadingManager& m) {
  return {&m.assetBundleName, &m.locallyLoadedMainBundle};
}
AssetLoadingManager::BundleSlot AssetLoadingManager::PrefabSlot(AssetLoadingManager& m) {
  return {&m.prefabBundleName, &m.locallyLoadedPrefabBundle};
}
AssetLoadingManager::BundleSlot AssetLoadingManager::SpriteSlot(AssetLoadingManager& m) {
  return {&m.spriteBundleName, &m.locallyLoadedSpriteBundle};
}
AssetLoadingManager::BundleSlot AssetLoadingManager::CommonSpriteSlot(AssetLoadingManager& m) {
  return {&m.commonSpriteBundleName, &m.locallyLoadedCommonSpriteBundle};
}
AssetLoadingManager::BundleSlot AssetLoadingManager::AnimSlot(AssetLoadingManager& m) {
  return {&m.animBundleName, &m.locallyLoadedAnimBundle};
}

// With no manager the action is destroyed uncalled and nothing is logged.
void AssetLoadingManager::Load(BundleSlot (*slot)(AssetLoadingManager&), std::string assetName,
                               engine::AssetKind kind, AssetAction axn) {
  // Each load fetches the one manager and runs there, whoever asked.
  if (AssetLoadingManager* self = Instance())
    self->StartRoutine(self->LoadAsset(slot(*self), std::move(assetName), kind, std::move(axn)));
}

// The awaited form of Load. T and kind must agree here as well, since the callback casts back
// without a check.
template <class T>
AssetLoadingManager::Result<T> AssetLoadingManager::Await(BundleSlot (*slot)(AssetLoadingManager&),
                                                          std::string assetName,
                                                          engine::AssetKind kind) {
  // A load that cannot start or never lands drops the completer: the routine gets none.
  engine::Completer<std::shared_ptr<T>> result;
  Load(slot, std::move(assetName), kind, [result](std::shared_ptr<const void> a) {
    result.Complete(std::const_pointer_cast<T>(std::static_pointer_cast<const T>(a)));
  });
  // The waiting routine can tell two failures apart: a null pointer means the asset did not load
  // from an open bundle, while no value at all means the callback was not reached.
  return result.GetAwaited();
}

// The callback forms, from here to LoadPrefabVariantAsset, differ only in slot, kind and type. The
// owner guards the action: if it is gone when the load ends, the asset is dropped quietly.
void AssetLoadingManager::LoadTextAsset(engine::Component& owner, std::string assetName,
                                        Action<engine::TextAsset> axn) {
  Load(MainSlot, std::move(assetName), engine::AssetKind::TextAsset, Typed(owner, std::move(axn)));
}

void AssetLoadingManager::LoadSoundAsset(engine::Component& owner, std::string assetName,
                                         Action<const engine::AudioClip> axn) {
  Load(MainSlot, std::move(assetName), engine::AssetKind::AudioClip, Typed(owner, std::move(axn)));
}

// Takes a sprite stored in the book's main bundle; LoadSpriteAsset looks in the book's separate
// sprite bundle and LoadSpriteFromCommon in the shared one.
void AssetLoadingManager::LoadSpriteFromMain(engine::Component& owner, std::string assetName,
                                             Action<const engine::Sprite> axn) {
  Load(MainSlot, std::move(assetName), engine::AssetKind::Sprite, Typed(owner, std::move(axn)));
}

void AssetLoadingManager::LoadPrefabAsset(engine::Component& owner, std::string assetName,
                                          Action<const engine::Template> axn) {
  Load(PrefabSlot, std::move(assetName), engine::AssetKind::Template, Typed(owner, std::move(axn)));
}

void AssetLoadingManager::LoadSpriteAsset(engine::Component& owner, std::string assetName,
                                          Action<const engine::Sprite> axn) {
  Load(SpriteSlot, std::move(assetName), engine::AssetKind::Sprite, Typed(owner, std::move(axn)));
}

void AssetLoadingManager::LoadSpriteFromCommon(engine::Component& owner, std::string assetName,
                                               Action<const engine::Sprite> axn) {
  Load(CommonSpriteSlot, std::move(assetName), engine::AssetKind::Sprite,
       Typed(owner, std::move(axn)));
}

// Variants load as templates like prefabs do, but from the anim bundle, so a name found by
// LoadPrefabAsset need not exist here.
void AssetLoadingManager::LoadPrefabVariantAsset(engine::Component& owner, std::string assetName,
                                                 Action<const engine::Template> axn) {
  Load(AnimSlot, std::move(assetName), engine::AssetKind::Template, Typed(owner, std::move(axn)));
}

// The awaited forms take no owner, because the result goes to the routine that waits and not to a
// stored callback. Each must use the same slot and kind as its callback twin above.
AssetLoadingManager::Result<engine::TextAsset> AssetLoadingManager::LoadTextAsset(
    std::string assetName) {
  return Await<engine::TextAsset>(MainSlot, std::move(assetName), engine::AssetKind::TextAsset);
}

AssetLoadingManager::Result<const engine::AudioClip> AssetLoadingManager::LoadSoundAsset(
    std::string assetName) {
  return Await<const engine::AudioClip>(MainSlot, std::move(assetName),
                                        engine::AssetKind::AudioClip);
}

AssetLoadingManager::Result<const engine::Sprite> AssetLoadingManager::LoadSpriteFromMain(
    std::string assetName) {
  return Await<const engine::Sprite>(MainSlot, std::move(assetName), engine::AssetKind::Sprite);
}

AssetLoadingManager::Result<const engine::Template> AssetLoadingManager::LoadPrefabAsset(
    std::string assetName) {
  return Await<const engine::Template>(PrefabSlot, std::move(assetName),
                                       engine::AssetKind::Template);
}

AssetLoadingManager::Result<const engine::Sprite> AssetLoadingManager::LoadSpriteAsset(
    std::string assetName) {
  return Await<const engine::Sprite>(SpriteSlot, std::move(assetName), engine::AssetKind::Sprite);
}

AssetLoadingManager::Result<const engine::Sprite> AssetLoadingManager::LoadSpriteFromCommon(
    std::string assetName) {
  return Await<const engine::Sprite>(CommonSpriteSlot, std::move(assetName),
                                     engine::AssetKind::Sprite);
}

AssetLoadingManager::Result<const engine::Template> AssetLoadingManager::LoadPrefabVariantAsset(
    std::string assetName) {
  return Await<const engine::Template>(AnimSlot, std::move(assetName), engine::AssetKind::Template);
}

// Loads a level in place of the current scenes, as it passes false for additive. Without a manager
// the completer is dropped uncompleted, and the waiting routine gets no outcome.
engine::Awaited<engine::SceneLoadOutcome> AssetLoadingManager::LoadLevel(std::string levelName) {
  engine::Completer<engine::SceneLoadOutcome> done;
  if (AssetLoadingManager* self = Instance())
    Start(self->InitializeLevelAsync(std::move(levelName), false, done));
  return done.GetAwaited();
}

// Each way out of this routine completes done first, so whoever awaits LoadLevel learns the
// outcome, with a reason where the level was not found.
engine::Routine AssetLoadingManager::InitializeLevelAsync(
    std::string levelName, bool isAdditive, engine::Completer<engine::SceneLoadOutcome> done) {
  const auto mode = isAdditive ? engine::SceneLoadMode::Additive : engine::SceneLoadMode::Single;
  engine::SceneManager& scenes = App().GetScenes();
  // The boot scene is not in the scene bundle: it ships in the built-in resources.
  if (!levelName.empty() && levelName == scenes.BootSceneName()) {
    const engine::SceneLoadOutcome outcome = co_await scenes.LoadScene(levelName, mode);
    if (!outcome.loaded) GetLog().Info("Error loading " + levelName);
    done.Complete(outcome);
    co_return;
  }
  const double start = Now();
  const std::optional<bool> open =
      co_await EnsureBundle({&sceneBundleName, &locallyLoadedSceneBundle}, levelName);
  std::string found;
  if (open && *open) {
    const auto paths = locallyLoadedSceneBundle->ScenePaths();
    GetLog().Info(levelName + " was" + " loaded successfully in " + Seconds(Now() - start) +
                  " seconds");
    for (const auto& path : paths)
      if (path.find(levelName) != std::string::npos) {
        // The first path containing the name wins, so "Farm" finds "Scenes/Farm.scene" without its
        // folder or ending. Where one level's name is part of another's, the bundle's order
        // decides, and an empty name takes the first path.
        found = path;
        break;
      }
  }
  if (found.empty()) {
    GetLog().Info("Error loading " + levelName);
    // An empty path has two causes, and the reason given tells them apart: the bundle opened but
    // lists no such scene, or it did not open.
    done.Complete({false, open && *open
                              ? "it is not in the bundle \"" + sceneBundleName + "\""
                              : "the bundle \"" + sceneBundleName + "\" cannot be opened"});
    co_return;
  }
  GetLog().Info("Valid path found!" + found);
  // Comes before LoadScene because the path found is one inside this bundle.
  scenes.SetSceneBundle(sceneBundleName);
  const engine::SceneLoadOutcome outcome = co_await scenes.LoadScene(found, mode);
  // A scene file that is broken or names what this game lacks fails like a missing one.
  if (!outcome.loaded) GetLog().Info("Error loading " + levelName);
  done.Complete(outcome);
}
