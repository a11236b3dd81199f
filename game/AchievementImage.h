// AchievementImage: the view of one achievement picture in an end popup's
// row; the popup puts the earned achievement's picture into `innerImage`.
#pragma once

#include "engine/behaviour/Behaviour.h"
#include "engine/object/Handle.h"
#include "engine/ui/Image.h"

class AchievementImage : public engine::Behaviour {
  ENGINE_COMPONENT(AchievementImage)

 public:
  template <class R>
  static void RegisterFields(R& r) {
    r.Field("innerImage", &AchievementImage::innerImage);
  }

  engine::Handle<engine::Image> innerImage;
};
