/*
 * Makes the demo's pictures and its sound from formulas. Each picture method describes its shape
 * as a yes-or-no test on a point, and Paint turns that test into pixels with smooth edges and
 * wraps them in a sprite. The beep is computed sample by sample and shares nothing with the
 * pictures.
 */
#include "app/DemoArt.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

// Fills a picture from a coverage function (0..1 per pixel centre, sampled
// 4 x 4 so edges are smooth).
template <class Coverage>
std::shared_ptr<const engine::Sprite> Paint(int w, int h, std::uint32_t rgba, Coverage inside,
                                            const char* name) {
  // Four bytes per pixel. The width is widened before multiplying so that the product is not
  // computed in int.
  std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int hits = 0;
      for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx)
          if (inside(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4)) ++hits;
      const std::size_t i = (static_cast<std::size_t>(y) * w + x) * 4;
      // The colour is written even where nothing was hit; only alpha carries the shape.
      px[i] = static_cast<std::uint8_t>(rgba >> 24);
      px[i + 1] = static_cast<std::uint8_t>(rgba >> 16);
      px[i + 2] = static_cast<std::uint8_t>(rgba >> 8);
      // Multiplying before dividing keeps the precision: alpha 255 with 8 hits gives 2040 / 16 =
      // 127, and 16 hits give the full 255.
      px[i + 3] = static_cast<std::uint8_t>((rgba & 0xFF) * hits / 16);
    }
  return engine::Sprite::FromTexture(engine::Texture::FromPixels(w, h, std::move(px), name), name);
}

}  // namespace

std::shared_ptr<const engine::Sprite> DemoArt::Disc(int size, std::uint32_t rgba) {
  // The test uses r - 1, which leaves a clear pixel around the disc: size 90 has its centre at 45
  // and a radius of 44.
  const double r = size / 2.0;
  return Paint(
      size, size, rgba, [r](double x, double y) { return std::hypot(x - r, y - r) <= r - 1; },
      "disc");
}

std::shared_ptr<const engine::Sprite> DemoArt::RoundedCard(int width, int height, int radius,
                                                           std::uint32_t rgba) {
  return Paint(
      width, height, rgba,
      [=](double x, double y) {
        // Clamping finds the nearest point of the card shrunk by `radius` on each side. In a 300 x
        // 300 card with radius 36, the point (10, 10) clamps to (36, 36), about 36.8 away, so it
        // is outside. Twice the radius must not exceed either side, or clamp gets its bounds
        // reversed.
        const double cx = std::clamp(x, double(radius), double(width - radius));
        const double cy = std::clamp(y, double(radius), double(height - radius));
        return std::hypot(x - cx, y - cy) <= radius;
      },
      "card");
}

std::shared_ptr<const engine::Sprite> DemoArt::Cog(int size, int teeth, std::uint32_t rgba) {
  const double c = size / 2.0, outer = c - 1, inner = c * 0.78, hole = c * 0.3;
  return Paint(
      size, size, rgba,
      [=](double x, double y) {
        const double d = std::hypot(x - c, y - c);
        if (d < hole) return false;
        if (d <= inner) return true;
        // Turns the angle into a count of teeth; with 12 teeth it runs from -6 to 6. The first
        // half of each step is tooth and the rest gap, 15 degrees each. floor keeps this right
        // below zero: -5.75 has the fraction 0.25.
        const double a = std::atan2(y - c, x - c) * teeth / (2 * std::numbers::pi);
        return d <= outer && (a - std::floor(a)) < 0.5;
      },
      "cog");
}

std::shared_ptr<const engine::AudioClip> DemoArt::Beep(int rate, double frequency, double seconds) {
  const int n = static_cast<int>(rate * seconds);
  std::vector<float> samples(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / rate;
    // At half length the peak is 0.4 * 0.5 = 0.2. The sine starts at zero, so the beginning needs
    // no fade.
    const double fade = 1.0 - static_cast<double>(i) / n;  // no click at the end
    samples[static_cast<std::size_t>(i)] =
        static_cast<float>(0.4 * fade * std::sin(2 * std::numbers::pi * frequency * t));
  }
  return engine::AudioClip::Create("beep", 1, rate, std::move(samples));
}
