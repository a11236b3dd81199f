/*
 * Builds a hidden strip with a message and an OK button, then polls the shared notice list every
 * frame. Update appends the texts not yet taken and shows the strip; Close empties the text and
 * hides it. The count in shown_ only moves forward, so a dismissed notice does not come back.
 */
#include "core/GrownUpNotice.h"

#include "engine/object/RectTransform.h"
#include "engine/object/Scene.h"
#include "engine/object/SceneObject.h"
#include "engine/object/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "runtime/GameRuntime.h"

namespace {

// The size is set before the position, and both are in the parent's canvas units.
engine::SceneObject& UiChild(engine::SceneObject& parent, const std::string& name,
                             engine::Vector2 position, engine::Vector2 size) {
  engine::SceneObject& child = parent.CreateChild(name, true);
  engine::RectTransform* rect = child.GetRectTransform();
  rect->sizeDelta = size;
  rect->SetAnchoredPosition(position);
  return child;
}

engine::Text& Label(engine::SceneObject& object, int fontSize, engine::Alignment alignment) {
  auto& text = object.AddComponent<engine::Text>();
  text.fontSize = fontSize;
  text.color = engine::Color::White();
  text.alignment = alignment;
  return text;
}

}  // namespace

GrownUpNotice& GrownUpNotice::Ensure(engine::World& world) {
  if (GrownUpNotice* found = world.FindFirst<GrownUpNotice>()) return *found;
  engine::SceneObject& object = world.PersistentScene().CreateObject(kObjectName, nullptr, true);
  return object.AddComponent<GrownUpNotice>();
}

void GrownUpNotice::OnCreate() { Build(); }

// A strip along the bottom edge, right of the intro's play button and below every
// control of every scene (the lowest, the end popups' buttons, end 150 units above
// the edge): the child can play on while the grown-up reads.
void GrownUpNotice::Build() {
  engine::SceneObject& root = Owner();
  root.AddComponent<engine::Canvas>().sortingOrder = kSortingOrder;
  engine::SceneObject& panel = UiChild(root, "Panel", kPanelCentre, kPanelSize);
  panel.AddComponent<engine::Image>().color = {0.12f, 0.16f, 0.3f, 0.94f};
  // With the current sizes closeX is 530, so the button spans 462 to 598 and stops one margin
  // short of the panel's edge at 602.
  const float closeX = kPanelSize.x / 2 - kMargin - kCloseSize / 2;
  // The six margins are three left of the text, two between text and button and one right of the
  // button. The width is 1204 - 136 - 24 = 1044, so the text spans -590 to 454.
  const float messageWidth = kPanelSize.x - kCloseSize - 6 * kMargin;
  engine::SceneObject& message =
      UiChild(panel, "Message", {-kPanelSize.x / 2 + 3 * kMargin + messageWidth / 2, 0},
              {messageWidth, kPanelSize.y - kMargin});
  engine::Text& text = Label(message, kFontSize, engine::Alignment::MiddleLeft);
  text.lineSpacing = 0.85f;
  message_ = engine::Handle<engine::Text>(&text);
  engine::SceneObject& close = UiChild(panel, "Close", {closeX, 0}, {kCloseSize, kCloseSize});
  close.AddComponent<engine::Image>().color = {0.95f, 0.62f, 0.12f, 1};
  Label(UiChild(close, "Label", {0, 0}, {kCloseSize, kCloseSize}), 54,
        engine::Alignment::MiddleCenter)
      .text = "OK";
  OnClick(close.AddComponent<engine::Button>(), [this] { Close(); });
  panel.SetActive(false);
  panel_ = engine::Handle<engine::SceneObject>(&panel);
}

void GrownUpNotice::Update() {
  const auto& all = GameRuntime::Notices().All();
  // shown_ is an index into the list, so this relies on notices being added at the end and not
  // removed.
  if (shown_ >= all.size()) return;
  // Notices arriving while the banner is up join it on a new line: with two shown and a third
  // posted, only the third is appended.
  for (; shown_ < all.size(); ++shown_)
    onScreen_ += (onScreen_.empty() ? "" : "\n") + all[shown_].text;
  if (engine::Text* text = message_.Get()) text->text = onScreen_;
  if (engine::SceneObject* panel = panel_.Get()) panel->SetActive(true);
}

void GrownUpNotice::Close() {
  // Without this the next notice would bring the dismissed texts back with it.
  onScreen_.clear();
  if (engine::SceneObject* panel = panel_.Get()) panel->SetActive(false);
}

bool GrownUpNotice::IsShowing() const {
  const engine::SceneObject* panel = panel_.Get();
  return panel && panel->ActiveSelf();
}
