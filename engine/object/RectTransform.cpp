#include "engine/object/RectTransform.h"

namespace engine {

RectTransform::RectTransform(const Transform& from) {
  SetLocalPosition(from.LocalPosition());
  SetLocalEulerAngles(from.LocalEulerAngles());
  SetLocalScale(from.LocalScale());
}

}  // namespace engine
