// ScreenParts: the few pieces the grown-ups' screens are built of in code — a
// rectangle on a canvas, a coloured box, a label, a big button with a word —
// at tablet size, so every screen of the corner reads alike from arm's length.
#pragma once

#include <functional>
#include <string>

#include "engine/base/Color.h"
#include "engine/base/Vector3.h"
#include "engine/ui/Alignment.h"

namespace engine {
class Behaviour;
class Button;
class Image;
class SceneObject;
class Text;
}  // namespace engine

class ScreenParts {
 public:
  static constexpr engine::Color kPanel = {0.12f, 0.16f, 0.3f, 1};
  static constexpr engine::Color kKey = {0.95f, 0.62f, 0.12f, 1};
  static constexpr engine::Color kCalm = {0.3f, 0.45f, 0.75f, 1};
  static constexpr engine::Color kDanger = {0.85f, 0.25f, 0.25f, 1};
  static constexpr engine::Color kDim = {0, 0, 0, 0.72f};
  // The smallest a tap target may be, in canvas units.
  static constexpr float kMinTarget = 130;

  // A child with a rectangle of `size` centred at `position` of its parent.
  static engine::SceneObject& Child(engine::SceneObject& parent, const std::string& name,
                                    engine::Vector2 position, engine::Vector2 size);
  static engine::Image& Box(engine::SceneObject& object, engine::Color color);
  static engine::Text& Label(engine::SceneObject& object, const std::string& text, int fontSize,
                             engine::Alignment alignment = engine::Alignment::MiddleCenter);
  // A box with a centred word that runs `action` when tapped (`owner` owns the callback).
  static engine::Button& WordButton(engine::Behaviour& owner, engine::SceneObject& parent,
                                    const std::string& name, const std::string& word,
                                    engine::Vector2 position, engine::Vector2 size,
                                    engine::Color color, std::function<void()> action,
                                    int fontSize = 48);
  // The label of a WordButton made above.
  static engine::Text* WordOf(engine::SceneObject& button);
};
