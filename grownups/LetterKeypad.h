// LetterKeypad: a child's name typed on big letter keys (A to Z, a space, one
// letter back), over the grown-ups' corner. OK hands the name on; Cancel
// leaves it. Built once with the corner and shown when a name is wanted.
#pragma once

#include <functional>
#include <string>

#include "engine/behaviour/Behaviour.h"
#include "engine/object/Handle.h"
#include "engine/ui/Text.h"

class LetterKeypad : public engine::Behaviour {
  ENGINE_COMPONENT(LetterKeypad)

 public:
  static constexpr float kKeySize = 136;

  // Builds the keys under `parent`, hidden.
  void Build(engine::SceneObject& parent);
  // Shows the keypad with `start` typed; `done` gets the name on OK.
  void Ask(const std::string& title, const std::string& start,
           std::function<void(const std::string&)> done);
  void Type(char letter);
  void Back();
  void Ok();
  void Cancel();
  bool IsShown() const;
  const std::string& Typed() const { return typed_; }

 private:
  void Show();

  engine::Handle<engine::SceneObject> root_;
  engine::Handle<engine::Text> title_;
  engine::Handle<engine::Text> shown_;
  std::function<void(const std::string&)> done_;
  std::string typed_;
};
