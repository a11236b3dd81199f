/*
 * Builds screen pieces in code by creating child objects and adding components to them. WordButton
 * joins the other helpers: Child makes the rectangle, Box its background, a second Child with
 * Label its word, and a Button is added last. WordOf finds that word again by the child's name.
 */
#include "core/ScreenParts.h"

#include <utility>

#include "engine/behaviour/Behaviour.h"
#include "engine/object/RectTransform.h"
#include "engine/object/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

engine::SceneObject& ScreenParts::Child(engine::SceneObject& parent, const std::string& name,
                                        engine::Vector2 position, engine::Vector2 size) {
  engine::SceneObject& child = parent.CreateChild(name, true);
  // Used without a check, so the child must come out of CreateChild with a rectangle.
  engine::RectTransform* rect = child.GetRectTransform();
  rect->sizeDelta = size;
  rect->SetAnchoredPosition(position);
  return child;
}

engine::Image& ScreenParts::Box(engine::SceneObject& object, engine::Color color) {
  auto& image = object.AddComponent<engine::Image>();
  image.color = color;
  return image;
}

engine::Text& ScreenParts::Label(engine::SceneObject& object, const std::string& text, int fontSize,
                                 engine::Alignment alignment) {
  auto& label = object.AddComponent<engine::Text>();
  label.text = text;
  label.fontSize = fontSize;
  label.color = engine::Color::White();
  label.alignment = alignment;
  return label;
}

engine::Button& ScreenParts::WordButton(engine::Behaviour& owner, engine::SceneObject& parent,
                                        const std::string& name, const std::string& word,
                                        engine::Vector2 position, engine::Vector2 size,
                                        engine::Color color, std::function<void()> action,
                                        int fontSize) {
  engine::SceneObject& button = Child(parent, name, position, size);
  Box(button, color);
  // WordOf looks this child up by the name "Label", so the two strings must stay the same.
  engine::SceneObject& label = Child(button, "Label", {0, 0}, size);
  // The label covers the whole box; as a raycast target it would stand in front of the button and
  // take the tap.
  Label(label, word, fontSize).raycastTarget = false;
  auto& clickable = button.AddComponent<engine::Button>();
  owner.OnClick(clickable, std::move(action));
  return clickable;
}

engine::Text* ScreenParts::WordOf(engine::SceneObject& button) {
  engine::SceneObject* label = button.Find("Label");
  return label ? label->GetComponent<engine::Text>() : nullptr;
}
