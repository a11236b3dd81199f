// Assets: bundles (zip archives) opened and their assets loaded in the
// background, results handed to the main thread in a later frame. Depends on
// render (ImageCodec, Sprite), audio (AudioDecoder), libzip and nlohmann/json.
// Main-thread API; the application owns the loader and calls Tick() first
// thing every frame. An asset is decoded once while anything holds it: loads
// of the same bundle, kind and name share the one in memory or in flight.
// Every action has an owner and is dropped when the owner is gone.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/assets/Bundle.h"
#include "engine/assets/JsonAsset.h"
#include "engine/assets/TextAsset.h"
#include "engine/assets/WorkerPool.h"
#include "engine/time/OwnedAction.h"
#include "engine/time/Routine.h"

namespace engine {

class AudioClip;
class Component;
class Log;
class Sprite;

class AssetLoader {
 public:
  template <class T>
  using Action = std::function<void(std::shared_ptr<T>)>;

  // `mixerRate` is the rate sounds are decoded at. `maxEntryBytes` caps every
  // entry read (lowered only by tests). `onWorkerExit` runs on each worker
  // thread as it stops (see WorkerPool).
  AssetLoader(Log& log, int mixerRate, int threads = WorkerPool::kDefaultThreads,
              std::uint64_t maxEntryBytes = Bundle::kMaxEntryBytes,
              std::function<void()> onWorkerExit = {});
  // Drops requests still in flight: their actions never run, and routines
  // awaiting them resume with none.
  ~AssetLoader();
  AssetLoader(const AssetLoader&) = delete;
  AssetLoader& operator=(const AssetLoader&) = delete;

  // Each request comes in three forms: with an owner component, whose action
  // is dropped when the owner is destroyed (or being destroyed) first; as an
  // Awaited result for a routine (`auto s = co_await loader.LoadSprite(b, n);`);
  // and Unowned, only for callers that outlive the loader (the application's
  // own services). Actions run on the main thread in a later frame, never on
  // a worker, and are never copied off the main thread.

  // Opens the bundle file; gives it, or none (and an error in the log) when
  // the file is missing or not a readable zip. Opening a file that is already
  // open gives the same shared Bundle; bundles stay open while the loader lives.
  void OpenBundle(Component& owner, std::string path, Action<Bundle> done);
  Awaited<std::shared_ptr<Bundle>> OpenBundle(std::string path);
  void OpenBundleUnowned(std::string path, Action<Bundle> done);

  // Loads the asset `name` of `kind`; gives it, or none (and an error in the
  // log) when there is no bundle, no such name, a name of another kind, or an
  // entry that is too large or does not decode.
  void LoadAsset(Component& owner, std::shared_ptr<Bundle> bundle, std::string name, AssetKind kind,
                 Action<Asset> done);
  Awaited<std::shared_ptr<Asset>> LoadAsset(std::shared_ptr<Bundle> bundle, std::string name,
                                            AssetKind kind);
  void LoadAssetUnowned(std::shared_ptr<Bundle> bundle, std::string name, AssetKind kind,
                        Action<Asset> done);

  // Typed forms of LoadAsset.
  void LoadText(Component& owner, std::shared_ptr<Bundle> bundle, std::string name,
                Action<TextAsset> done);
  Awaited<std::shared_ptr<TextAsset>> LoadText(std::shared_ptr<Bundle> bundle, std::string name);
  void LoadTextUnowned(std::shared_ptr<Bundle> bundle, std::string name, Action<TextAsset> done);

  void LoadSprite(Component& owner, std::shared_ptr<Bundle> bundle, std::string name,
                  Action<Sprite> done);
  Awaited<std::shared_ptr<Sprite>> LoadSprite(std::shared_ptr<Bundle> bundle, std::string name);
  void LoadSpriteUnowned(std::shared_ptr<Bundle> bundle, std::string name, Action<Sprite> done);

  void LoadAudioClip(Component& owner, std::shared_ptr<Bundle> bundle, std::string name,
                     Action<const AudioClip> done);
  Awaited<std::shared_ptr<const AudioClip>> LoadAudioClip(std::shared_ptr<Bundle> bundle,
                                                          std::string name);
  void LoadAudioClipUnowned(std::shared_ptr<Bundle> bundle, std::string name,
                            Action<const AudioClip> done);

  // `kind` is Template, Scene, Controller or Clip.
  void LoadJson(Component& owner, std::shared_ptr<Bundle> bundle, std::string name, AssetKind kind,
                Action<JsonAsset> done);
  Awaited<std::shared_ptr<JsonAsset>> LoadJson(std::shared_ptr<Bundle> bundle, std::string name,
                                               AssetKind kind);
  void LoadJsonUnowned(std::shared_ptr<Bundle> bundle, std::string name, AssetKind kind,
                       Action<JsonAsset> done);

  // Once per frame, at its start: runs the actions of requests that finished
  // in an earlier frame. An action that throws is logged; the others still run.
  void Tick();

  // Runs on a worker thread each time a result is ready for the next Tick
  // (see WorkerPool::SetOnFinished); {} stops it.
  void SetOnResultReady(std::function<void()> ready) { pool_.SetOnFinished(std::move(ready)); }
  // Results from the workers wait for the next Tick.
  bool HasResultReady() const { return pool_.HasFinished(); }

  // Requests whose action has not run (or been dropped) yet.
  std::size_t Pending() const { return pending_; }
  // Frames begun by Tick so far.
  std::int64_t Frame() const { return pool_.Frame(); }
  int MixerRate() const { return mixerRate_; }
  // Assets decoded so far, each counted once however often it was asked for.
  std::size_t DecodeCount() const { return decodes_; }

 private:
  // Which asset a load asks for; the bundle's address is checked against the
  // bundle itself so a freed one never matches.
  using AssetKey = std::tuple<const Bundle*, AssetKind, std::string>;
  struct Cached {
    std::weak_ptr<Bundle> bundle;
    std::weak_ptr<Asset> asset;
  };

  // Runs `done` as a request's action: counts it off and keeps a throwing
  // action from taking the frame down.
  void Finish(const std::string& what, const std::function<void()>& done);
  void Deliver(const AssetKey& key, const std::string& what, std::shared_ptr<Asset> asset);
  template <class T>
  static Action<T> Guard(Component& owner, Action<T> done);

  Log& log_;
  int mixerRate_;
  std::uint64_t maxEntryBytes_;
  std::size_t pending_ = 0;
  std::size_t decodes_ = 0;
  std::uint64_t nextOpen_ = 1;
  // Main thread only: by the path as asked for and by the file it resolved to.
  std::map<std::string, std::shared_ptr<Bundle>> byRequest_;
  std::map<std::string, std::shared_ptr<Bundle>> byFile_;
  // Main thread only: the actions of opens and loads in flight, kept here so
  // no copy of a caller's captures ever lives on a worker.
  std::map<std::uint64_t, Action<Bundle>> opening_;
  std::map<AssetKey, std::vector<Action<Asset>>> loading_;
  std::map<AssetKey, Cached> cache_;
  WorkerPool pool_;  // last: it stops before the rest goes
};

template <class T>
AssetLoader::Action<T> AssetLoader::Guard(Component& owner, Action<T> done) {
  OwnedAction<void(std::shared_ptr<T>)> owned(owner, std::move(done));
  return [owned = std::move(owned)](std::shared_ptr<T> value) { owned(std::move(value)); };
}

}  // namespace engine
