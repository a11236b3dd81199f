// Image: a sprite (or, without one, a plain colour rectangle) filling its
// RectTransform, whole or filled part way — horizontally, vertically or
// radially around the centre, as progress bars and timers need — and
// optionally drawn in greyscale.
#pragma once

#include <memory>
#include <utility>

#include "engine/object/EnumNames.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Graphic.h"

namespace engine {

enum class ImageType { Simple, Filled };

template <>
struct EnumNames<ImageType> {
  static std::vector<std::pair<std::string_view, ImageType>> Entries() {
    return {
        {"Simple", ImageType::Simple},
        {"Filled", ImageType::Filled},
    };
  }
};
enum class FillMethod { Horizontal, Vertical, Radial360 };

template <>
struct EnumNames<FillMethod> {
  static std::vector<std::pair<std::string_view, FillMethod>> Entries() {
    return {
        {"Horizontal", FillMethod::Horizontal},
        {"Vertical", FillMethod::Vertical},
        {"Radial360", FillMethod::Radial360},
    };
  }
};
enum class ImageMaterial { None, Greyscale };

template <>
struct EnumNames<ImageMaterial> {
  static std::vector<std::pair<std::string_view, ImageMaterial>> Entries() {
    return {
        {"None", ImageMaterial::None},
        {"Greyscale", ImageMaterial::Greyscale},
    };
  }
};

// fillOrigin values per method.
enum class OriginHorizontal { Left, Right };
enum class OriginVertical { Bottom, Top };
enum class Origin360 { Bottom, Right, Top, Left };

class Image : public Graphic, public SpriteHolder {
  ENGINE_COMPONENT(Image)

  template <class R>
  static void RegisterFields(R& r) {
    Graphic::RegisterFields(r);
    r.Field("sprite", &Image::sprite)
        .Field("type", &Image::type)
        .Field("fillMethod", &Image::fillMethod)
        .Field("fillOrigin", &Image::fillOrigin)
        .Field("fillAmount", &Image::fillAmount)
        .Field("fillClockwise", &Image::fillClockwise)
        .Field("preserveAspect", &Image::preserveAspect)
        .Field("material", &Image::material);
  }

  void Draw(const UiDrawContext& context) const override;
  // The geometry in the object's own space; empty when nothing shows.
  void BuildMesh(UiMesh& mesh) const;
  // The texture drawn: the sprite's, its grey copy, or none for a plain colour.
  std::shared_ptr<const Texture> DrawTexture() const;

  // Animation clips swap the sprite through this.
  std::shared_ptr<const Sprite> GetHeldSprite() const override { return sprite; }
  void SetHeldSprite(std::shared_ptr<const Sprite> s) override { sprite = std::move(s); }

  float FillAmount() const;  // clamped to 0..1
  void SetFillAmount(float amount);

  std::shared_ptr<const Sprite> sprite;  // set in code
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  int fillOrigin = 0;
  float fillAmount = 1;
  bool fillClockwise = true;
  bool preserveAspect = false;
  ImageMaterial material = ImageMaterial::None;
};

}  // namespace engine
