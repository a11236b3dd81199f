// Camera: looks at the world. The main camera decides the picture's aspect
// ratio (the window is letterboxed to it), the background colour and
// whether the frame is cleared first. World units are canvas units at the
// default orthographic size (540: half of the 1080 reference height).
#pragma once

#include "engine/base/Color.h"
#include "engine/base/Matrix4.h"
#include "engine/base/Vector3.h"
#include "engine/object/Component.h"
#include "engine/object/EnumNames.h"

namespace engine {

class World;

enum class CameraClearFlags { SolidColor, Nothing };

template <>
struct EnumNames<CameraClearFlags> {
  static std::vector<std::pair<std::string_view, CameraClearFlags>> Entries() {
    return {
        {"SolidColor", CameraClearFlags::SolidColor},
        {"Nothing", CameraClearFlags::Nothing},
    };
  }
};

class Camera : public Component {
  ENGINE_COMPONENT(Camera)

  template <class R>
  static void RegisterFields(R& r) {
    r.Field("isMain", &Camera::isMain)
        .Field("backgroundColor", &Camera::backgroundColor)
        .Field("clearFlags", &Camera::clearFlags)
        .Field("depth", &Camera::depth)
        .Field("orthographicSize", &Camera::orthographicSize)
        .Field("aspect", &Camera::aspect);
  }

  // The first live camera marked main; none when there is none.
  static Camera* Main(const World& world);

  // World position to canvas units (origin at the picture's centre, y up).
  Vector2 WorldToCanvas(Vector3 world) const;
  Vector3 CanvasToWorld(Vector2 canvas) const;
  // WorldToCanvas as a matrix, to put in front of an object's placement.
  Matrix4 WorldToCanvasMatrix() const;

  bool isMain = true;
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
  CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
  int depth = 0;
  float orthographicSize = 540;
  float aspect = 16.0f / 9.0f;
};

}  // namespace engine
