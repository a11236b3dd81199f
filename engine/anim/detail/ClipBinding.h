// ClipBinding: one clip bound to the object tree it animates — each track's
// target object found once by path, then written every frame. Missing
// objects or components are warned about once per track and skipped.
#pragma once

#include <memory>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/object/Handle.h"
#include "engine/object/SceneObject.h"

namespace engine {

class Log;

class ClipBinding {
 public:
  // Finds each track's object under `root`; a missing one is sought again
  // on every apply, since content may create it later.
  void Bind(std::shared_ptr<const AnimationClip> clip, SceneObject& root);
  void Clear();
  const AnimationClip* Clip() const { return clip_.get(); }

  // Writes every track's value at `clipTime`. Changing an object's active
  // flag runs lifecycle callbacks, which may destroy anything: false when
  // `guard` (the binding's owner) is gone, and the binding is then not to be
  // touched again.
  bool Apply(float clipTime, Handle<Component> guard, Log* log);

 private:
  struct Target {
    Handle<SceneObject> object;
    bool warned = false;
  };

  SceneObject* Resolve(std::size_t index, Log* log);
  void Warn(Target& target, const AnimationTrack& track, const char* what, Log* log);

  std::shared_ptr<const AnimationClip> clip_;
  Handle<SceneObject> root_;
  std::vector<Target> targets_;
};

}  // namespace engine
