// AssetLoadingManager: opens the game's six asset bundles once, at boot, and
// then loads single named assets from them without blocking, calling the
// caller's action with the asset (or none) a few frames later; it also loads
// a scene by name from the scene bundle for the scene switcher's fade.
// The loads run on the manager, so they outlive a scene change; the action
// runs only while its owner (the caller, usually `*this`) still lives. A
// routine awaits the forms without an action: `auto s = co_await m->LoadSpriteAsset("cat");`.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "assets/BookShelf.h"
#include "engine/assets/AssetKind.h"
#include "engine/assets/Bundle.h"
#include "engine/assets/TextAsset.h"
#include "engine/audio/AudioClip.h"
#include "engine/render/Sprite.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Template.h"
#include "engine/time/OwnedAction.h"
#include "engine/time/Routine.h"
#include "runtime/Singleton.h"

class AssetLoadingManager : public Singleton<AssetLoadingManager> {
  ENGINE_COMPONENT(AssetLoadingManager)

 public:
  using Bundle = std::shared_ptr<engine::Bundle>;

  template <class T>
  using Action = std::function<void(std::shared_ptr<T>)>;
  template <class T>
  using Result = engine::Awaited<std::shared_ptr<T>>;

  void InitManager(engine::Component& owner, std::string bundleName, std::string newArtQuality,
                   std::function<void()> initComplete);
  void LoadTextAsset(engine::Component& owner, std::string assetName,
                     Action<engine::TextAsset> axn);
  void LoadSoundAsset(engine::Component& owner, std::string assetName,
                      Action<const engine::AudioClip> axn);
  void LoadSpriteFromMain(engine::Component& owner, std::string assetName,
                          Action<const engine::Sprite> axn);
  void LoadPrefabAsset(engine::Component& owner, std::string assetName,
                       Action<const engine::Template> axn);
  void LoadSpriteAsset(engine::Component& owner, std::string assetName,
                       Action<const engine::Sprite> axn);
  void LoadSpriteFromCommon(engine::Component& owner, std::string assetName,
                            Action<const engine::Sprite> axn);
  void LoadPrefabVariantAsset(engine::Component& owner, std::string assetName,
                              Action<const engine::Template> axn);
  // Loads the scene named `levelName` (the boot scene from the built-in
  // resources, any other from the scene bundle); the outcome says whether it
  // came, and after "Error loading " why not.
  engine::Awaited<engine::SceneLoadOutcome> LoadLevel(std::string levelName);

  // The same loads for a routine; none when the load fails or cannot start.
  Result<engine::TextAsset> LoadTextAsset(std::string assetName);
  Result<const engine::AudioClip> LoadSoundAsset(std::string assetName);
  Result<const engine::Sprite> LoadSpriteFromMain(std::string assetName);
  Result<const engine::Template> LoadPrefabAsset(std::string assetName);
  Result<const engine::Sprite> LoadSpriteAsset(std::string assetName);
  Result<const engine::Sprite> LoadSpriteFromCommon(std::string assetName);
  Result<const engine::Template> LoadPrefabVariantAsset(std::string assetName);

  // Told which bundle could not be opened when the opening at boot stops
  // there (initComplete then never comes), so the boot can say so on screen.
  void SetInitFailed(engine::Component& owner,
                     std::function<void(const std::string& bundle)> action) {
    initFailed_ = engine::OwnedAction<void(const std::string&)>(owner, std::move(action));
  }

  // The per-user and system books folders (BookShelf); until set, books are
  // found in the built-in StreamingAssets folder only. Process-wide.
  static void SetBookPlaces(std::string userBooks, std::string systemBooks);
  // Every place this game finds books, the built-in folder included.
  static BookShelf Shelf();
  // Where the book's own two bundles are read from: the folder of the copy
  // the shelf plays, set by InitManager (the shared bundles stay built in).
  const std::string& BookFolder() const { return bookFolder_; }

  static const std::string& ArtQuality() { return artQuality; }
  bool IsInitialised() const { return initialised; }

 private:
  // Which open-bundle field a load uses, with the field that names its file.
  struct BundleSlot {
    std::string* name;
    Bundle* bundle;
  };
  using AssetAction = std::function<void(std::shared_ptr<const void>)>;

  engine::ValueRoutine<Bundle> LoadNamedBundleToLocal(std::string bundleToLoad);
  engine::Routine Initialize(engine::OwnedAction<void()> initComplete);
  engine::Routine LoadAsset(BundleSlot slot, std::string assetName, engine::AssetKind kind,
                            AssetAction axn);
  engine::Routine InitializeLevelAsync(std::string levelName, bool isAdditive,
                                       engine::Completer<engine::SceneLoadOutcome> done);
  // Opens the slot's bundle if it is not open yet; false when it cannot be.
  engine::ValueRoutine<bool> EnsureBundle(BundleSlot slot, std::string name);
  static void Start(engine::Routine routine);
  // Starts the load of `kind` from `slot` on the manager; `axn` gets the asset or none.
  static void Load(BundleSlot (*slot)(AssetLoadingManager&), std::string assetName,
                   engine::AssetKind kind, AssetAction axn);
  template <class T>
  static Result<T> Await(BundleSlot (*slot)(AssetLoadingManager&), std::string assetName,
                         engine::AssetKind kind);
  static BundleSlot MainSlot(AssetLoadingManager& m);
  static BundleSlot PrefabSlot(AssetLoadingManager& m);
  static BundleSlot SpriteSlot(AssetLoadingManager& m);
  static BundleSlot CommonSpriteSlot(AssetLoadingManager& m);
  static BundleSlot AnimSlot(AssetLoadingManager& m);
  double Now() const;

  std::string sceneBundleName = "common";
  std::string prefabBundleName = "commonassets";
  std::string assetBundleName;
  std::string spriteBundleName;
  std::string commonSpriteBundleName = "commonsprites.hd";
  std::string animBundleName = "animassets.hd";
  bool initialised = false;
  static inline std::string artQuality = "hd";
  Bundle locallyLoadedMainBundle;
  Bundle locallyLoadedSceneBundle;
  Bundle locallyLoadedPrefabBundle;
  Bundle locallyLoadedSpriteBundle;
  Bundle locallyLoadedCommonSpriteBundle;
  Bundle locallyLoadedAnimBundle;
  engine::OwnedAction<void(const std::string&)> initFailed_;
  std::string bookFolder_;
};
