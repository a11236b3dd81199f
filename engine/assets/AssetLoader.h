// Assets: bundles (zip archives) opened and their assets loaded in the
// background, results handed to the main thread in a later frame. Depends on
// render (ImageCodec, Sprite), audio (AudioDecoder), libzip and nlohmann/json.
// Main-thread API; the application owns the loader and calls Tick() first
// thing every frame. No caching of assets: each load reads and decodes anew.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/assets/Asset.h"
#include "engine/assets/Bundle.h"
#include "engine/assets/JsonAsset.h"
#include "engine/assets/TextAsset.h"
#include "engine/assets/WorkerPool.h"

namespace engine {

class AudioClip;
class Log;
class Sprite;

class AssetLoader {
 public:
  // `mixerRate` is the rate sounds are decoded at. `maxEntryBytes` caps every
  // entry read (lowered only by tests). `onWorkerExit` runs on each worker
  // thread as it stops (see WorkerPool).
  AssetLoader(Log& log, int mixerRate, int threads = WorkerPool::kDefaultThreads,
              std::uint64_t maxEntryBytes = Bundle::kMaxEntryBytes,
              std::function<void()> onWorkerExit = {});
  // Drops requests still in flight: their actions never run.
  ~AssetLoader();
  AssetLoader(const AssetLoader&) = delete;
  AssetLoader& operator=(const AssetLoader&) = delete;

  // Opens the bundle file; `done` gets it, or none (and an error in the log)
  // when the file is missing or not a readable zip. Opening a file that is
  // already open gives the same shared Bundle; bundles stay open as long as
  // the loader lives.
  void OpenBundle(std::string path, std::function<void(std::shared_ptr<Bundle>)> done);

  // Loads the asset `name` of `kind`; `done` gets it, or none (and an error in
  // the log) when there is no bundle, no such name, a name of another kind,
  // or an entry that is too large or does not decode.
  void LoadAsset(std::shared_ptr<Bundle> bundle, std::string name, AssetKind kind,
                 std::function<void(std::shared_ptr<Asset>)> done);
  // Typed forms of LoadAsset.
  void LoadText(std::shared_ptr<Bundle> bundle, std::string name,
                std::function<void(std::shared_ptr<TextAsset>)> done);
  void LoadSprite(std::shared_ptr<Bundle> bundle, std::string name,
                  std::function<void(std::shared_ptr<Sprite>)> done);
  void LoadAudioClip(std::shared_ptr<Bundle> bundle, std::string name,
                     std::function<void(std::shared_ptr<const AudioClip>)> done);
  // `kind` is Template or Scene.
  void LoadJson(std::shared_ptr<Bundle> bundle, std::string name, AssetKind kind,
                std::function<void(std::shared_ptr<JsonAsset>)> done);

  // Once per frame, at its start: runs the actions of requests that finished
  // in an earlier frame. An action that throws is logged; the others still run.
  void Tick();

  // Requests whose action has not run yet.
  std::size_t Pending() const { return pending_; }
  // Frames begun by Tick so far.
  std::int64_t Frame() const { return pool_.Frame(); }
  int MixerRate() const { return mixerRate_; }

 private:
  // Runs `done` as a request's action: counts it off and keeps a throwing
  // action from taking the frame down.
  void Finish(const std::string& what, const std::function<void()>& done);

  Log& log_;
  int mixerRate_;
  std::uint64_t maxEntryBytes_;
  std::size_t pending_ = 0;
  // Main thread only: by the path as asked for and by the file it resolved to.
  std::map<std::string, std::shared_ptr<Bundle>> byRequest_;
  std::map<std::string, std::shared_ptr<Bundle>> byFile_;
  WorkerPool pool_;  // last: it stops before the rest goes
};

}  // namespace engine
