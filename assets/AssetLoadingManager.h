// AssetLoadingManager: opens the game's six asset bundles once, at boot, and
// then loads single named assets from them without blocking, calling the
// caller's action with the asset (or none) a few frames later; it also loads
// a scene by name from the scene bundle for the scene switcher's fade.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/assets/AssetKind.h"
#include "engine/assets/Bundle.h"
#include "engine/assets/TextAsset.h"
#include "engine/audio/AudioClip.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Template.h"
#include "runtime/Singleton.h"

class AssetLoadingManager : public Singleton<AssetLoadingManager> {
  ENGINE_COMPONENT(AssetLoadingManager)

 public:
  using Bundle = std::shared_ptr<engine::Bundle>;

  void InitManager(std::string bundleName, std::string newArtQuality,
                   std::function<void()> initComplete);
  void LoadTextAsset(std::string assetName,
                     std::function<void(std::shared_ptr<engine::TextAsset>)> axn);
  void LoadSoundAsset(std::string assetName,
                      std::function<void(std::shared_ptr<const engine::AudioClip>)> axn);
  void LoadSpriteFromMain(std::string assetName,
                          std::function<void(std::shared_ptr<const engine::Sprite>)> axn);
  void LoadPrefabAsset(std::string assetName,
                       std::function<void(std::shared_ptr<const engine::Template>)> axn);
  void LoadSpriteAsset(std::string assetName,
                       std::function<void(std::shared_ptr<const engine::Sprite>)> axn);
  void LoadSpriteFromCommon(std::string assetName,
                            std::function<void(std::shared_ptr<const engine::Sprite>)> axn);
  void LoadPrefabVariantAsset(std::string assetName,
                              std::function<void(std::shared_ptr<const engine::Template>)> axn);
  void LoadLevel(std::string levelName);

  // Told which bundle could not be opened when the opening at boot stops
  // there (initComplete then never comes), so the boot can say so on screen.
  void SetInitFailed(std::function<void(const std::string& bundle)> action) {
    initFailed_ = std::move(action);
  }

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
  engine::Routine Initialize(std::function<void()> initComplete);
  engine::Routine LoadAsset(BundleSlot slot, std::string assetName, engine::AssetKind kind,
                            AssetAction axn);
  engine::Routine InitializeLevelAsync(std::string levelName, bool isAdditive);
  // Opens the slot's bundle if it is not open yet; false when it cannot be.
  engine::ValueRoutine<bool> EnsureBundle(BundleSlot slot, std::string name);
  static void Start(engine::Routine routine);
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
  std::function<void(const std::string&)> initFailed_;
};
