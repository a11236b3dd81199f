#include "engine/assets/AssetLoader.h"

#include <exception>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/assets/AssetDecoder.h"
#include "engine/assets/AudioClipAsset.h"
#include "engine/assets/SpriteAsset.h"
#include "engine/base/Log.h"

namespace engine {

namespace {

std::string KindText(AssetKind kind) { return std::string(AssetKindName(kind)); }

// Worker side of a load: find the entry, read it under the cap, decode it.
std::shared_ptr<Asset> LoadFromBundle(const Bundle* bundle, const std::string& name, AssetKind kind,
                                      int mixerRate, Log& log) {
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
  return AssetDecoder::Decode(kind, entry->name, entry->path, std::move(bytes), mixerRate, where,
                              log);
}

std::string ResolvedPath(const std::string& path) {
  std::error_code ec;
  auto resolved = std::filesystem::weakly_canonical(path, ec);
  return ec ? path : resolved.string();
}

}  // namespace

AssetLoader::AssetLoader(Log& log, int mixerRate, int threads, std::uint64_t maxEntryBytes,
                         std::function<void()> onWorkerExit)
    : log_(log),
      mixerRate_(mixerRate),
      maxEntryBytes_(maxEntryBytes),
      pool_(log, threads, std::move(onWorkerExit)) {}

AssetLoader::~AssetLoader() = default;

// ---------------------------------------------------------------- bundles

void AssetLoader::OpenBundle(std::string path, std::function<void(std::shared_ptr<Bundle>)> done) {
  ++pending_;
  const std::string what = "Bundle '" + path + "'";
  if (auto it = byRequest_.find(path); it != byRequest_.end()) {
    // Already open: still answered in a later frame, like every request.
    pool_.Submit([this, what, bundle = it->second, done = std::move(done)] {
      return WorkerPool::Completion([this, what, bundle, done] {
        Finish(what, [&] {
          if (done) done(bundle);
        });
      });
    });
    return;
  }
  pool_.Submit([this, what, path, done = std::move(done), maxBytes = maxEntryBytes_, &log = log_] {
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
      bundle.reset();
      log.Error(what + ": " + e.what());
    }
    return WorkerPool::Completion([this, what, path, file, bundle, done]() mutable {
      if (bundle) {
        // Two opens of one file in flight at once: the first to land is kept.
        bundle = byFile_.emplace(file, bundle).first->second;
        byRequest_.emplace(path, bundle);
      }
      Finish(what, [&] {
        if (done) done(bundle);
      });
    });
  });
}

// ---------------------------------------------------------------- assets

void AssetLoader::LoadAsset(std::shared_ptr<Bundle> bundle, std::string name, AssetKind kind,
                            std::function<void(std::shared_ptr<Asset>)> done) {
  ++pending_;
  const std::string what =
      "Asset '" + name + "'" + (bundle ? " from '" + bundle->FileName() + "'" : std::string());
  pool_.Submit([this, what, bundle = std::move(bundle), name = std::move(name), kind,
                done = std::move(done), rate = mixerRate_, &log = log_] {
    std::shared_ptr<Asset> asset;
    try {
      asset = LoadFromBundle(bundle.get(), name, kind, rate, log);
    } catch (const std::exception& e) {
      asset.reset();
      log.Error(what + ": " + e.what());
    }
    return WorkerPool::Completion([this, what, asset, done] {
      Finish(what, [&] {
        if (done) done(asset);
      });
    });
  });
}

void AssetLoader::LoadText(std::shared_ptr<Bundle> bundle, std::string name,
                           std::function<void(std::shared_ptr<TextAsset>)> done) {
  LoadAsset(std::move(bundle), std::move(name), AssetKind::TextAsset,
            [done = std::move(done)](std::shared_ptr<Asset> asset) {
              if (done) done(std::dynamic_pointer_cast<TextAsset>(asset));
            });
}

void AssetLoader::LoadSprite(std::shared_ptr<Bundle> bundle, std::string name,
                             std::function<void(std::shared_ptr<Sprite>)> done) {
  LoadAsset(std::move(bundle), std::move(name), AssetKind::Sprite,
            [done = std::move(done)](std::shared_ptr<Asset> asset) {
              auto sprite = std::dynamic_pointer_cast<SpriteAsset>(asset);
              if (done) done(sprite ? sprite->GetSprite() : nullptr);
            });
}

void AssetLoader::LoadAudioClip(std::shared_ptr<Bundle> bundle, std::string name,
                                std::function<void(std::shared_ptr<const AudioClip>)> done) {
  LoadAsset(std::move(bundle), std::move(name), AssetKind::AudioClip,
            [done = std::move(done)](std::shared_ptr<Asset> asset) {
              auto clip = std::dynamic_pointer_cast<AudioClipAsset>(asset);
              if (done) done(clip ? clip->Clip() : nullptr);
            });
}

void AssetLoader::LoadJson(std::shared_ptr<Bundle> bundle, std::string name, AssetKind kind,
                           std::function<void(std::shared_ptr<JsonAsset>)> done) {
  // Any other kind is refused by the load, with the error logged there.
  const bool json = kind == AssetKind::Template || kind == AssetKind::Scene ||
                    kind == AssetKind::Controller || kind == AssetKind::Clip;
  LoadAsset(std::move(bundle), std::move(name), json ? kind : AssetKind::Other,
            [done = std::move(done)](std::shared_ptr<Asset> asset) {
              if (done) done(std::dynamic_pointer_cast<JsonAsset>(asset));
            });
}

// ---------------------------------------------------------------- frames

void AssetLoader::Tick() { pool_.Drain(); }

void AssetLoader::Finish(const std::string& what, const std::function<void()>& done) {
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
