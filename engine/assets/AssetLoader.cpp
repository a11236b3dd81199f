/*
 * Requests are registered on the main thread, carried out by the pool's workers and answered from
 * Tick, which runs the completion a worker returned. Actions that wait for a worker stay in maps
 * under an id or an asset key, and the job carries just that, so the maps need no lock. The owned,
 * awaited and typed forms reduce to OpenBundleUnowned or LoadAssetUnowned, wrapping the action on
 * the way in and converting the asset on the way out. Finish runs the actions and keeps the count
 * of pending requests in step.
 */
#include "engine/assets/AssetLoader.h"

#include <exception>
#include <filesystem>
#include <system_error>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/assets/AssetDecoder.h"
#include "engine/assets/detail/AudioClipAsset.h"
#include "engine/assets/detail/SpriteAsset.h"
#include "engine/base/Log.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/Sprite.h"

namespace engine {

namespace {

std::string KindText(AssetKind kind) { return std::string(AssetKindName(kind)); }

// A picture whose pixels the renderer let go is read and decoded again from
// its bundle, should the renderer lose its copy (a device reset).
void RestoreFromBundle(const std::shared_ptr<Asset>& asset, const std::shared_ptr<Bundle>& bundle,
                       const Bundle::Entry& entry) {
  auto sprite = std::dynamic_pointer_cast<SpriteAsset>(asset);
  if (!sprite || !sprite->GetSprite() || !sprite->GetSprite()->GetTexture()) return;
  // The callback holds the bundle weakly, so a living texture does not keep the archive open, and
  // has its own copy of the entry. If the bundle is gone, or the read or decode fails, it returns
  // false and leaves `rgba` untouched.
  sprite->GetSprite()->GetTexture()->SetRestore(
      [from = std::weak_ptr<Bundle>(bundle), entry](std::vector<std::uint8_t>& rgba) {
        const std::shared_ptr<Bundle> open = from.lock();
        std::vector<std::uint8_t> bytes;
        std::string error;
        if (!open || !open->Read(entry, bytes, error)) return false;
        auto texture = ImageCodec::Decode(bytes, entry.name, error);
        if (!texture) return false;
        rgba = texture->Pixels();
        return true;
      });
}

// Worker side of a load: find the entry, read it under the cap, decode it.
std::shared_ptr<Asset> LoadFromBundle(const std::shared_ptr<Bundle>& bundle,
                                      const std::string& name, AssetKind kind, int mixerRate,
                                      Log& log) {
  if (!bundle) {
    log.Error("Asset '" + name + "': no bundle to load it from");
    return nullptr;
  }
  const std::string source = "Bundle '" + bundle->FileName() + "'";
  if (kind == AssetKind::Other) {
    log.Error(source + ": '" + name + "' asked for without a loadable kind");
    return nullptr;
  }
  const Bundle::Entry* entry = bundle->Find(name, kind);
  if (!entry) {
    // A second lookup just for the message: it tells a name that exists under another kind from a
    // name that does not exist at all.
    if (const Bundle::Entry* other = bundle->FindAnyKind(name))
      log.Error(source + ": asset '" + name + "' is a " + KindText(other->kind) + " ('" +
                other->path + "'), not a " + KindText(kind));
    else
      log.Error(source + ": no " + KindText(kind) + " named '" + name + "'");
    return nullptr;
  }
  const std::string where = source + ", entry '" + entry->path + "'";
  std::vector<std::uint8_t> bytes;
  std::string error;
  if (!bundle->Read(*entry, bytes, error)) {
    log.Error(where + ": " + error);
    return nullptr;
  }
  auto asset =
      AssetDecoder::Decode(kind, entry->name, entry->path, std::move(bytes), mixerRate, where, log);
  // Done on the worker, before the main thread gets the asset, so the texture is never changed
  // while someone else uses it.
  if (asset && kind == AssetKind::Sprite) RestoreFromBundle(asset, bundle, *entry);
  return asset;
}

std::string ResolvedPath(const std::string& path) {
  // Gives different spellings of one file a single key for `byFile_`: `words.bundle` and
  // `./words.bundle` resolve alike. A path that cannot be resolved is used as asked for, so the
  // open still succeeds, but another spelling may then get a Bundle of its own.
  std::error_code ec;
  auto resolved = std::filesystem::weakly_canonical(path, ec);
  return ec ? path : resolved.string();
}

}  // namespace

// `pool_` is declared last, so the other fields are set before a worker can start. Workers write
// to `log` as well, so it must outlive the loader.
AssetLoader::AssetLoader(Log& log, int mixerRate, int threads, std::uint64_t maxEntryBytes,
                         std::function<void()> onWorkerExit)
    : log_(log),
      mixerRate_(mixerRate),
      maxEntryBytes_(maxEntryBytes),
      pool_(log, threads, std::move(onWorkerExit)) {}

AssetLoader::~AssetLoader() = default;

// ---------------------------------------------------------------- bundles

void AssetLoader::OpenBundle(Component& owner, std::string path, Action<Bundle> done) {
  OpenBundleUnowned(std::move(path), Guard(owner, std::move(done)));
}

Awaited<std::shared_ptr<Bundle>> AssetLoader::OpenBundle(std::string path) {
  // The copy captured by the action and the local one stand for a single result: completing the
  // first answers whoever awaits the value returned from the second.
  Completer<std::shared_ptr<Bundle>> result;
  OpenBundleUnowned(std::move(path), [result](std::shared_ptr<Bundle> b) { result.Complete(b); });
  return result.GetAwaited();
}

void AssetLoader::OpenBundleUnowned(std::string path, Action<Bundle> done) {
  // Counted off again in Finish, so each path below has to end in one `land`, or Pending() stays
  // too high.
  ++pending_;
  const std::uint64_t id = nextOpen_++;
  // Keyed by a fresh id and not by the path, because one path can be requested twice before either
  // open lands, and each request has its own action.
  opening_.emplace(id, std::move(done));
  const std::string what = "Bundle '" + path + "'";
  // Ends the open on the main thread: takes the action back and runs it.
  auto land = [this, id, what](std::shared_ptr<Bundle> bundle) {
    auto it = opening_.find(id);
    if (it == opening_.end()) return;
    // Taken out of the map before it runs, since the action may open another bundle and so change
    // `opening_`.
    Action<Bundle> action = std::move(it->second);
    opening_.erase(it);
    Finish(what, [&] {
      if (action) action(bundle);
    });
  };
  // Looks up the spelling asked for, as resolving a path touches the disk and is left to the
  // worker. A new spelling of an open file is therefore opened again and merged in the completion.
  if (auto it = byRequest_.find(path); it != byRequest_.end()) {
    // Already open: still answered in a later frame, like every request.
    pool_.Later([land, bundle = it->second] { land(bundle); });
    return;
  }
  // `this` is used only by the returned completion, on the main thread; the worker's part works
  // with the copied path and cap and the log.
  pool_.Submit([this, land, what, path, maxBytes = maxEntryBytes_, &log = log_] {
    std::shared_ptr<Bundle> bundle;
    std::string file;
    try {
      std::string error;
      bundle = Bundle::Open(path, error, maxBytes);
      if (bundle)
        file = ResolvedPath(path);
      else
        log.Error(what + ": " + error);
    } catch (const std::exception& e) {
      // The exception may come after the open itself worked, while resolving the path; dropping
      // the bundle makes that a plain failure.
      bundle.reset();
      log.Error(what + ": " + e.what());
    }
    return WorkerPool::Completion([this, land, path, file, bundle]() mutable {
      // A failed open is not remembered, so a later request for the path tries the file again.
      if (bundle) {
        // Two opens of one file in flight at once: the first to land is kept.
        bundle = byFile_.emplace(file, bundle).first->second;
        // If `a.bundle` and `./a.bundle` land in turn, the second one's own Bundle is let go, its
        // caller gets the first, and both spellings lead there from now on.
        byRequest_.emplace(path, bundle);
      }
      land(bundle);
    });
  });
}

// ---------------------------------------------------------------- assets

void AssetLoader::LoadAsset(Component& owner, std::shared_ptr<Bundle> bundle, std::string name,
                            AssetKind kind, Action<Asset> done) {
  LoadAssetUnowned(std::move(bundle), std::move(name), kind, Guard(owner, std::move(done)));
}

Awaited<std::shared_ptr<Asset>> AssetLoader::LoadAsset(std::shared_ptr<Bundle> bundle,
                                                       std::string name, AssetKind kind) {
  Completer<std::shared_ptr<Asset>> result;
  LoadAssetUnowned(std::move(bundle), std::move(name), kind,
                   [result](std::shared_ptr<Asset> a) { result.Complete(a); });
  return result.GetAwaited();
}

void AssetLoader::LoadAssetUnowned(std::shared_ptr<Bundle> bundle, std::string name, AssetKind kind,
                                   Action<Asset> done) {
  ++pending_;
  // Built now, while `name` and `bundle` still hold their values; both are moved from further
  // down.
  const std::string what =
      "Asset '" + name + "'" + (bundle ? " from '" + bundle->FileName() + "'" : std::string());
  // Answered through Later, so the action never runs inside the call that made the request.
  if (!bundle) {
    log_.Error("Asset '" + name + "': no bundle to load it from");
    pool_.Later([this, what, done = std::move(done)] {
      Finish(what, [&] {
        if (done) done(nullptr);
      });
    });
    return;
  }
  // The mixer rate is not part of the key; that works because `mixerRate_` is set once, in the
  // constructor.
  AssetKey key{bundle.get(), kind, name};
  if (auto it = cache_.find(key); it != cache_.end()) {
    // The cache holds weak pointers, so an asset nobody uses any longer fails to lock; its stale
    // entry is erased and the asset is decoded again.
    std::shared_ptr<Asset> asset = it->second.asset.lock();
    if (asset && it->second.bundle.lock() == bundle) {
      // In memory already: still answered in a later frame, like every request.
      pool_.Later([this, what, asset, done = std::move(done)] {
        Finish(what, [&] {
          if (done) done(asset);
        });
      });
      return;
    }
    cache_.erase(it);
  }
  // The first request for a key makes the list and submits the job; later ones only join the list.
  // Three requests for one sprite made before it lands give one job, add three to `pending_` and,
  // if it decodes, one to `decodes_`.
  auto [loading, first] = loading_.try_emplace(key);
  loading->second.push_back(std::move(done));
  if (!first) return;  // the load in flight answers this one too
  pool_.Submit([this, key, what, bundle = std::move(bundle), name = std::move(name), kind,
                rate = mixerRate_, &log = log_] {
    std::shared_ptr<Asset> asset;
    // Deliver has to run even when the load throws, or the waiting actions would stay in
    // `loading_` and later requests would join a load that has already ended.
    try {
      asset = LoadFromBundle(bundle, name, kind, rate, log);
    } catch (const std::exception& e) {
      asset.reset();
      log.Error(what + ": " + e.what());
    }
    // Capturing `bundle` keeps its address from being reused by another Bundle until Deliver has
    // removed the key from `loading_`.
    return WorkerPool::Completion([this, key, what, asset, bundle] {
      // A failed load leaves nothing in the cache, so asking again tries again.
      if (asset) {
        ++decodes_;
        // Stored before Deliver, so an action that asks for the same asset at once finds it in
        // memory; the captured `asset` keeps it alive until the actions have run.
        cache_[key] = {bundle, asset};
      }
      Deliver(key, what, asset);
    });
  });
}

void AssetLoader::Deliver(const AssetKey& key, const std::string& what,
                          std::shared_ptr<Asset> asset) {
  auto it = loading_.find(key);
  if (it == loading_.end()) return;
  // The list leaves the map before any action runs: one that requests the same key then hits the
  // cache or starts a new load and does not grow the vector being walked.
  std::vector<Action<Asset>> actions = std::move(it->second);
  loading_.erase(it);
  // Actions run in the order of their requests, each through its own Finish, because each was
  // counted in `pending_` separately.
  for (auto& action : actions)
    Finish(what, [&] {
      if (action) action(asset);
    });
}

// ---------------------------------------------------------------- typed forms

namespace {

// The typed value shares the asset's life, so the cache keeps finding the
// asset for as long as anyone holds what it gave them.
std::shared_ptr<TextAsset> AsText(const std::shared_ptr<Asset>& a) {
  return std::dynamic_pointer_cast<TextAsset>(a);
}
std::shared_ptr<Sprite> AsSprite(const std::shared_ptr<Asset>& a) {
  auto sprite = std::dynamic_pointer_cast<SpriteAsset>(a);
  // The aliasing constructor gives a pointer to the sprite that counts as a reference to the
  // asset. A plain copy of the sprite's pointer would let the asset expire, and the next load
  // would decode it again.
  return sprite && sprite->GetSprite() ? std::shared_ptr<Sprite>(a, sprite->GetSprite().get())
                                       : nullptr;
}
std::shared_ptr<const AudioClip> AsClip(const std::shared_ptr<Asset>& a) {
  auto clip = std::dynamic_pointer_cast<AudioClipAsset>(a);
  // The same aliasing as in AsSprite, for the sound.
  return clip && clip->Clip() ? std::shared_ptr<const AudioClip>(a, clip->Clip().get()) : nullptr;
}
std::shared_ptr<JsonAsset> AsJson(const std::shared_ptr<Asset>& a) {
  return std::dynamic_pointer_cast<JsonAsset>(a);
}

template <class T, class Convert>
AssetLoader::Action<Asset> Typed(AssetLoader::Action<T> done, Convert convert) {
  return [done = std::move(done), convert](std::shared_ptr<Asset> asset) {
    // An empty `done` has to be caught here, because the wrapper itself is never empty and passes
    // the check in Deliver.
    if (done) done(convert(asset));
  };
}

template <class T, class Convert>
AssetLoader::Action<Asset> Completing(Completer<std::shared_ptr<T>> result, Convert convert) {
  // A null asset converts to null, so a routine waiting on a failed load still gets its answer.
  return [result, convert](std::shared_ptr<Asset> asset) { result.Complete(convert(asset)); };
}

// Any other kind is refused by the load, with the error logged there.
AssetKind JsonKind(AssetKind kind) {
  // Left as it is, a kind such as Sprite would be decoded and then turned into null by AsJson with
  // nothing logged. As Other it is refused before its entry is read.
  const bool json = kind == AssetKind::Template || kind == AssetKind::Scene ||
                    kind == AssetKind::Controller || kind == AssetKind::Clip;
  return json ? kind : AssetKind::Other;
}

}  // namespace

void AssetLoader::LoadText(Component& owner, std::shared_ptr<Bundle> bundle, std::string name,
                           Action<TextAsset> done) {
  // Guard wraps the typed action and Typed then wraps the guarded one, so the asset is converted
  // first and the owner checked after. The other typed forms with an owner are built the same way.
  LoadTextUnowned(std::move(bundle), std::move(name), Guard(owner, std::move(done)));
}
Awaited<std::shared_ptr<TextAsset>> AssetLoader::LoadText(std::shared_ptr<Bundle> bundle,
                                                          std::string name) {
  Completer<std::shared_ptr<TextAsset>> result;
  // The kind and the converter must match: with another converter the load would succeed and the
  // caller would still get null.
  LoadAssetUnowned(std::move(bundle), std::move(name), AssetKind::TextAsset,
                   Completing(result, AsText));
  return result.GetAwaited();
}
void AssetLoader::LoadTextUnowned(std::shared_ptr<Bundle> bundle, std::string name,
                                  Action<TextAsset> done) {
  LoadAssetUnowned(std::move(bundle), std::move(name), AssetKind::TextAsset,
                   Typed(std::move(done), AsText));
}

void AssetLoader::LoadSprite(Component& owner, std::shared_ptr<Bundle> bundle, std::string name,
                             Action<Sprite> done) {
  LoadSpriteUnowned(std::move(bundle), std::move(name), Guard(owner, std::move(done)));
}
Awaited<std::shared_ptr<Sprite>> AssetLoader::LoadSprite(std::shared_ptr<Bundle> bundle,
                                                         std::string name) {
  Completer<std::shared_ptr<Sprite>> result;
  LoadAssetUnowned(std::move(bundle), std::move(name), AssetKind::Sprite,
                   Completing(result, AsSprite));
  return result.GetAwaited();
}
void AssetLoader::LoadSpriteUnowned(std::shared_ptr<Bundle> bundle, std::string name,
                                    Action<Sprite> done) {
  LoadAssetUnowned(std::move(bundle), std::move(name), AssetKind::Sprite,
                   Typed(std::move(done), AsSprite));
}

void AssetLoader::LoadAudioClip(Component& owner, std::shared_ptr<Bundle> bundle, std::string name,
                                Action<const AudioClip> done) {
  LoadAudioClipUnowned(std::move(bundle), std::move(name), Guard(owner, std::move(done)));
}
Awaited<std::shared_ptr<const AudioClip>> AssetLoader::LoadAudioClip(std::shared_ptr<Bundle> bundle,
                                                                     std::string name) {
  Completer<std::shared_ptr<const AudioClip>> result;
  LoadAssetUnowned(std::move(bundle), std::move(name), AssetKind::AudioClip,
                   Completing(result, AsClip));
  return result.GetAwaited();
}
void AssetLoader::LoadAudioClipUnowned(std::shared_ptr<Bundle> bundle, std::string name,
                                       Action<const AudioClip> done) {
  LoadAssetUnowned(std::move(bundle), std::move(name), AssetKind::AudioClip,
                   Typed(std::move(done), AsClip));
}

void AssetLoader::LoadJson(Component& owner, std::shared_ptr<Bundle> bundle, std::string name,
                           AssetKind kind, Action<JsonAsset> done) {
  LoadJsonUnowned(std::move(bundle), std::move(name), kind, Guard(owner, std::move(done)));
}
Awaited<std::shared_ptr<JsonAsset>> AssetLoader::LoadJson(std::shared_ptr<Bundle> bundle,
                                                          std::string name, AssetKind kind) {
  Completer<std::shared_ptr<JsonAsset>> result;
  // A kind that is not JSON still makes a full request, so the routine gets its null in a later
  // frame like any other failure.
  LoadAssetUnowned(std::move(bundle), std::move(name), JsonKind(kind), Completing(result, AsJson));
  return result.GetAwaited();
}
void AssetLoader::LoadJsonUnowned(std::shared_ptr<Bundle> bundle, std::string name, AssetKind kind,
                                  Action<JsonAsset> done) {
  LoadAssetUnowned(std::move(bundle), std::move(name), JsonKind(kind),
                   Typed(std::move(done), AsJson));
}

// ---------------------------------------------------------------- frames

void AssetLoader::Tick() { pool_.Drain(); }

void AssetLoader::Finish(const std::string& what, const std::function<void()>& done) {
  // Counted off before the action runs, so the action sees Pending() without its own request and a
  // throw cannot leave the count too high.
  --pending_;
  try {
    done();
  } catch (const std::exception& e) {
    log_.Error(what + ": its completion action threw: " + e.what());
  } catch (...) {
    log_.Error(what + ": its completion action threw an unknown exception");
  }
}

}  // namespace engine
