/*
 * Builds an error screen directly in code from a camera, a canvas, a coloured backdrop and two
 * centred text blocks. Show unloads the current scenes, makes the new one active and fills it,
 * using AddText for both blocks.
 */
#include "engine/scene/FallbackScreen.h"

#include "engine/object/RectTransform.h"
#include "engine/object/Scene.h"
#include "engine/object/SceneObject.h"
#include "engine/object/World.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace engine {

namespace {

// The boot screen's own blue, so a grown-up sees the game's colours.
constexpr Color kBackdrop{0.36f, 0.67f, 0.89f, 1};

Text& AddText(Scene& scene, SceneObject& canvas, const std::string& name, const std::string& text,
              int size, Vector2 box, float y) {
  SceneObject& object = scene.CreateObject(name, &canvas, true);
  RectTransform& rect = *object.GetRectTransform();
  rect.sizeDelta = box;
  rect.SetAnchoredPosition({0, y});
  Text& label = object.AddComponent<Text>();
  label.text = text;
  label.fontSize = size;
  label.alignment = Alignment::MiddleCenter;
  label.color = Color::White();
  return label;
}

}  // namespace

Scene& FallbackScreen::Show(World& world, const std::string& message, const std::string& detail) {
  for (Scene* old : world.Scenes()) world.UnloadScene(*old);
  Scene& scene = world.CreateScene(kSceneName);
  world.SetActiveScene(scene);
  scene.CreateObject("Main Camera").AddComponent<Camera>().backgroundColor = kBackdrop;
  SceneObject& canvas = scene.CreateObject("Canvas", nullptr, true);
  canvas.AddComponent<Canvas>().sortingOrder = 1000;
  SceneObject& backdrop = scene.CreateObject("Backdrop", &canvas, true);
  RectTransform& fill = *backdrop.GetRectTransform();
  // The anchors span the whole canvas and sizeDelta adds nothing to that, so the backdrop covers
  // the canvas whatever its size.
  fill.anchorMin = {0, 0};
  fill.anchorMax = {1, 1};
  fill.sizeDelta = {0, 0};
  backdrop.AddComponent<Image>().color = kBackdrop;
  // With centred pivots the message spans 80 ± 180, from -100 to 260, and the detail -260 ± 120,
  // from -380 to -140, which leaves 40 units between them.
  AddText(scene, canvas, "Message", message, 56, {1600, 360}, 80);
  AddText(scene, canvas, "Detail", detail, 32, {1700, 240}, -260);
  return scene;
}

}  // namespace engine
