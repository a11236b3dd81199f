// DemoArt: the engine demo's pictures and sound, made in code so the demo
// needs no content files: a disc, a rounded card, a cog and a short beep.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/render/Sprite.h"

class DemoArt {
 public:
  static std::shared_ptr<const engine::Sprite> Disc(int size, std::uint32_t rgba);
  static std::shared_ptr<const engine::Sprite> RoundedCard(int width, int height, int radius,
                                                           std::uint32_t rgba);
  static std::shared_ptr<const engine::Sprite> Cog(int size, int teeth, std::uint32_t rgba);
  static std::shared_ptr<const engine::AudioClip> Beep(int rate, double frequency, double seconds);
};
