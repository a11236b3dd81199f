// Scene, template, controller and clip files: any bytes are decoded as a
// bundle decodes them and given to every reader, which builds or refuses.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimationClipLoader.h"
#include "engine/anim/AnimatorControllerLoader.h"
#include "engine/anim/LogStateBehaviour.h"
#include "engine/anim/StateBehaviourRegistry.h"
#include "engine/assets/AssetDecoder.h"
#include "engine/assets/JsonAsset.h"
#include "engine/base/Log.h"
#include "engine/scene/SceneDescription.h"
#include "engine/scene/SceneFileReader.h"

namespace {

// Readers kept for the whole fuzzing run. Members are built in declaration order, so the registry
// exists before the controller loader is given it, and the constructor body registers the engine's
// behaviours once both are there.
struct Readers {
  Readers() { engine::RegisterEngineStateBehaviours(behaviours); }
  engine::StateBehaviourRegistry behaviours;
  engine::AnimationClipLoader clips;
  std::shared_ptr<const engine::AnimationClip> anyClip =
      clips.Load(R"({"format": 2, "name": "Any", "length": 1, "tracks": []})", "any", ignored);
  // The lookup ignores the name it is asked for and hands back the same clip, so a controller's
  // clip references resolve whatever the input calls them. It captures this, which holds because
  // the one Readers object is static and stays at its address.
  engine::AnimatorControllerLoader controllers{[this](const std::string&) { return anyClip; },
                                               behaviours};
  std::string ignored;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static engine::Log log;
  // Built on the first input and reused, so a run does not repeat the registration for each input.
  // Whatever the loaders keep carries over from one input to the next.
  static Readers readers;
  const std::string text(reinterpret_cast<const char*>(data), size);
  // Shared by the readers below and not checked: a refusal is as good a result here as a built
  // scene, clip or controller.
  std::string error;
  engine::SceneDescription scene;
  engine::SceneFileReader::Read(text, "fuzz.scene.json", scene, error);

  const auto asset = engine::AssetDecoder::Decode(
      engine::AssetKind::Scene, "fuzz", "fuzz.scene.json",
      std::vector<std::uint8_t>(data, data + size), 48000, "fuzz", log);
  // The cast gives null both for a decode that returned nothing and for an asset of another type,
  // so the one test below covers both before the document is used.
  const auto* json = dynamic_cast<const engine::JsonAsset*>(asset.get());
  if (!json) return 0;
  engine::SceneDescription fromDocument;
  engine::SceneFileReader::ReadDocument(json->Document(), "fuzz.scene.json", fromDocument, error);
  readers.clips.LoadDocument(json->Document(), "fuzz.clip.json", error);
  readers.controllers.LoadDocument(json->Document(), "fuzz.controller.json", error);
  return 0;
}
