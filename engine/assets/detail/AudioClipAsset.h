// AudioClipAsset: a sound from a bundle, decoded at the mixer's rate.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "engine/assets/Asset.h"
#include "engine/audio/AudioClip.h"

namespace engine {

class AudioClipAsset : public Asset {
 public:
  AudioClipAsset(std::string name, std::string path, std::shared_ptr<const AudioClip> clip)
      : Asset(AssetKind::AudioClip, std::move(name), std::move(path)), clip_(std::move(clip)) {}

  const std::shared_ptr<const AudioClip>& Clip() const { return clip_; }

 private:
  std::shared_ptr<const AudioClip> clip_;
};

}  // namespace engine
