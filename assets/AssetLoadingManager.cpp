#include "assets/AssetLoadingManager.h"

#include <charconv>

#include "engine/app/Application.h"
#include "engine/assets/AssetLoader.h"
#include "engine/scene/AssetResolver.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Clock.h"

namespace {

engine::Application& App() { return *GameRuntime::Application(); }

// Seconds as the shortest decimal that reads back as the same float: 0.25.
std::string Seconds(double seconds) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<float>(seconds));
  return std::string(buffer, result.ptr);
}

}  // namespace

void AssetLoadingManager::Start(engine::Routine routine) {
  if (AssetLoadingManager* manager = Instance()) manager->StartRoutine(std::move(routine));
}

double AssetLoadingManager::Now() const { return GetClock().RealTimeSinceStartup(); }

void AssetLoadingManager::InitManager(std::string bundleName, std::string newArtQuality,
                                      std::function<void()> initComplete) {
  artQuality = std::move(newArtQuality);
  assetBundleName = bundleName;
  spriteBundleName = bundleName + "sprites.hd";
  initialised = true;
  Start(Initialize(std::move(initComplete)));
}

engine::ValueRoutine<AssetLoadingManager::Bundle> AssetLoadingManager::LoadNamedBundleToLocal(
    std::string bundleToLoad) {
  auto result = std::make_shared<Bundle>();
  auto finished = std::make_shared<bool>(false);
  App().GetAssets().OpenBundle(App().StreamingAssetsFolder() + "/" + bundleToLoad,
                               [result, finished](Bundle bundle) {
                                 *result = std::move(bundle);
                                 *finished = true;
                               });
  engine::WaitUntil opened{[finished] { return *finished; }};  // named: see WaitUntil
  co_await opened;
  co_yield *result;
}

engine::Routine AssetLoadingManager::Initialize(std::function<void()> initComplete) {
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
    if (!opened || !*opened) {
      // The rest stay unopened and initComplete never runs.
      if (initFailed_) initFailed_(*name);
      co_return;
    }
    *field = *opened;
  }
  initialised = true;
  if (initComplete) initComplete();
}

engine::ValueRoutine<bool> AssetLoadingManager::EnsureBundle(BundleSlot slot, std::string name) {
  if (*slot.bundle) {
    GetLog().Info("Bundle present, extracting!" + name);
    co_yield true;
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

engine::Routine AssetLoadingManager::LoadAsset(BundleSlot slot, std::string assetName,
                                               engine::AssetKind kind, AssetAction axn) {
  const double start = Now();
  const std::optional<bool> possible = co_await EnsureBundle(slot, assetName);
  if (!possible || !*possible) {
    GetLog().Info("Error loading " + assetName);
    co_return;
  }
  auto result = std::make_shared<std::shared_ptr<const void>>();
  auto finished = std::make_shared<bool>(false);
  auto land = [result, finished](std::shared_ptr<const void> asset) {
    *result = std::move(asset);
    *finished = true;
  };
  engine::AssetLoader& loader = App().GetAssets();
  const Bundle bundle = *slot.bundle;
  switch (kind) {
    case engine::AssetKind::TextAsset:
      loader.LoadText(bundle, assetName, [land](std::shared_ptr<engine::TextAsset> t) { land(t); });
      break;
    case engine::AssetKind::AudioClip:
      loader.LoadAudioClip(bundle, assetName,
                           [land](std::shared_ptr<const engine::AudioClip> c) { land(c); });
      break;
    case engine::AssetKind::Sprite:
      loader.LoadSprite(bundle, assetName, [land](std::shared_ptr<engine::Sprite> s) { land(s); });
      break;
    case engine::AssetKind::Template: {
      // A template needs what its objects refer to (pictures, controllers...).
      const engine::AssetRef ref{*slot.name, assetName};
      App().GetAssetResolver().Resolve(
          {{ref, typeid(engine::Template)}},
          [this, land, ref](std::shared_ptr<engine::AssetTable> table, std::vector<std::string> errors) {
            for (const auto& e : errors) GetLog().Error(e);
            std::string unused;
            land(errors.empty() ? table->Find(ref, typeid(engine::Template), unused) : nullptr);
          });
      break;
    }
    default: land(nullptr); break;
  }
  engine::WaitUntil landed{[finished] { return *finished; }};  // named: see WaitUntil
  co_await landed;
  GetLog().Info(assetName + (*result ? " was" : " was not") + " loaded successfully in " +
                Seconds(Now() - start) + " seconds");
  if (axn) axn(*result);
}

void AssetLoadingManager::LoadTextAsset(std::string assetName,
                                        std::function<void(std::shared_ptr<engine::TextAsset>)> axn) {
  AssetLoadingManager* self = Instance();
  if (!self) return;
  Start(self->LoadAsset({&self->assetBundleName, &self->locallyLoadedMainBundle}, assetName,
                        engine::AssetKind::TextAsset, [axn](std::shared_ptr<const void> a) {
                          if (axn)
                            axn(std::const_pointer_cast<engine::TextAsset>(
                                std::static_pointer_cast<const engine::TextAsset>(a)));
                        }));
}

namespace {
template <class T>
std::function<void(std::shared_ptr<const void>)> Typed(std::function<void(std::shared_ptr<const T>)> axn) {
  return [axn = std::move(axn)](std::shared_ptr<const void> a) {
    if (axn) axn(std::static_pointer_cast<const T>(a));
  };
}
}  // namespace

void AssetLoadingManager::LoadSoundAsset(
    std::string assetName, std::function<void(std::shared_ptr<const engine::AudioClip>)> axn) {
  if (AssetLoadingManager* self = Instance())
    Start(self->LoadAsset({&self->assetBundleName, &self->locallyLoadedMainBundle}, assetName,
                          engine::AssetKind::AudioClip, Typed(std::move(axn))));
}

void AssetLoadingManager::LoadSpriteFromMain(
    std::string assetName, std::function<void(std::shared_ptr<const engine::Sprite>)> axn) {
  if (AssetLoadingManager* self = Instance())
    Start(self->LoadAsset({&self->assetBundleName, &self->locallyLoadedMainBundle}, assetName,
                          engine::AssetKind::Sprite, Typed(std::move(axn))));
}

void AssetLoadingManager::LoadPrefabAsset(
    std::string assetName, std::function<void(std::shared_ptr<const engine::Template>)> axn) {
  if (AssetLoadingManager* self = Instance())
    Start(self->LoadAsset({&self->prefabBundleName, &self->locallyLoadedPrefabBundle}, assetName,
                          engine::AssetKind::Template, Typed(std::move(axn))));
}

void AssetLoadingManager::LoadSpriteAsset(
    std::string assetName, std::function<void(std::shared_ptr<const engine::Sprite>)> axn) {
  if (AssetLoadingManager* self = Instance())
    Start(self->LoadAsset({&self->spriteBundleName, &self->locallyLoadedSpriteBundle}, assetName,
                          engine::AssetKind::Sprite, Typed(std::move(axn))));
}

void AssetLoadingManager::LoadSpriteFromCommon(
    std::string assetName, std::function<void(std::shared_ptr<const engine::Sprite>)> axn) {
  if (AssetLoadingManager* self = Instance())
    Start(self->LoadAsset({&self->commonSpriteBundleName, &self->locallyLoadedCommonSpriteBundle},
                          assetName, engine::AssetKind::Sprite, Typed(std::move(axn))));
}

void AssetLoadingManager::LoadPrefabVariantAsset(
    std::string assetName, std::function<void(std::shared_ptr<const engine::Template>)> axn) {
  if (AssetLoadingManager* self = Instance())
    Start(self->LoadAsset({&self->animBundleName, &self->locallyLoadedAnimBundle}, assetName,
                          engine::AssetKind::Template, Typed(std::move(axn))));
}

void AssetLoadingManager::LoadLevel(std::string levelName) {
  if (AssetLoadingManager* self = Instance())
    Start(self->InitializeLevelAsync(std::move(levelName), false));
}

engine::Routine AssetLoadingManager::InitializeLevelAsync(std::string levelName, bool isAdditive) {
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
        found = path;
        break;
      }
  }
  if (found.empty()) {
    GetLog().Info("Error loading " + levelName);
    co_return;
  }
  GetLog().Info("Valid path found!" + found);
  App().GetScenes().SetSceneBundle(sceneBundleName);
  App().GetScenes().LoadScene(found, isAdditive ? engine::SceneLoadMode::Additive
                                                : engine::SceneLoadMode::Single);
}
