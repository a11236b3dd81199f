/*
 * Draws an on-screen keyboard and edits one string with it: the keys lengthen or shorten typed_,
 * and Show redraws it after each edit. Build has to run before the first Ask, which sets the
 * title, the starting text and the callback and makes the panel visible. Ok with a valid name
 * passes the text to that callback, while Cancel drops the callback; both hide the panel, which is
 * then ready for another Ask.
 */
#include "grownups/LetterKeypad.h"

#include <utility>

#include "core/ScreenParts.h"
#include "engine/object/SceneObject.h"
#include "engine/ui/Image.h"
#include "profiles/ProfileList.h"

void LetterKeypad::Build(engine::SceneObject& parent) {
  engine::SceneObject& root = ScreenParts::Child(parent, "Letters", {0, 0}, {1920, 1080});
  ScreenParts::Box(root, ScreenParts::kPanel);
  title_ = engine::Handle<engine::Text>(
      &ScreenParts::Label(ScreenParts::Child(root, "Title", {0, 440}, {1600, 90}), "", 52));
  engine::SceneObject& name = ScreenParts::Child(root, "Name", {0, 300}, {1000, 150});
  ScreenParts::Box(name, {1, 1, 1, 0.15f}).raycastTarget = false;
  shown_ = engine::Handle<engine::Text>(&ScreenParts::Label(name, "", 96));
  const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  // Keys stand 150 apart, nine to a row, with column 4 at x = 0: A lands at (-600, 130) and Z, in
  // row 2 and column 7, at (450, -170). That leaves column 8 of row 2 free, at (600, -170).
  constexpr float kStep = kKeySize + 14;
  for (std::size_t i = 0; i < letters.size(); ++i) {
    const int row = static_cast<int>(i / 9);
    const int column = static_cast<int>(i % 9);
    const float x = (static_cast<float>(column) - 4) * kStep;
    const float y = 130 - static_cast<float>(row) * kStep;
    const char letter = letters[i];
    ScreenParts::WordButton(
        *this, root, std::string("Key") + letter, std::string(1, letter), {x, y},
        {kKeySize, kKeySize}, ScreenParts::kKey, [this, letter] { Type(letter); }, 72);
  }
  // The last row's free place takes the space.
  ScreenParts::WordButton(
      *this, root, "Space", "space", {4 * kStep, 130 - 2 * kStep}, {kKeySize, kKeySize},
      ScreenParts::kKey, [this] { Type(' '); }, 34);
  const float bottom = 130 - 3 * kStep - 20;
  ScreenParts::WordButton(*this, root, "Back", "Delete a letter", {-560, bottom}, {420, 140},
                          ScreenParts::kCalm, [this] { Back(); });
  ScreenParts::WordButton(*this, root, "Cancel", "Cancel", {0, bottom}, {360, 140},
                          ScreenParts::kCalm, [this] { Cancel(); });
  ScreenParts::WordButton(
      *this, root, "Ok", "OK", {520, bottom}, {360, 140}, {0.25f, 0.65f, 0.35f, 1},
      [this] { Ok(); }, 64);
  root_ = engine::Handle<engine::SceneObject>(&root);
  root.SetActive(false);
}

void LetterKeypad::Ask(const std::string& title, const std::string& start,
                       std::function<void(const std::string&)> done) {
  if (engine::Text* text = title_.Get()) text->text = title;
  typed_ = start;
  // Asking again while the keypad is open replaces the earlier callback, which then never runs.
  done_ = std::move(done);
  Show();
  if (engine::SceneObject* root = root_.Get()) root->SetActive(true);
}

void LetterKeypad::Type(char letter) {
  if (typed_.size() >= ProfileList::kMaxNameLength) return;
  if (letter == ' ' && (typed_.empty() || typed_.back() == ' ')) return;
  // Capitals start a name and each word of it; the rest read as a name does.
  const bool capital = typed_.empty() || typed_.back() == ' ';
  // Expects only A to Z or a space, as the keys send: the shift to lower case is plain arithmetic
  // on the letter. A, N, N, A gives "Anna".
  typed_ += capital || letter == ' ' ? letter : static_cast<char>(letter - 'A' + 'a');
  Show();
}

void LetterKeypad::Back() {
  if (!typed_.empty()) typed_.pop_back();
  Show();
}

void LetterKeypad::Ok() {
  // Trims a copy, so a refused name leaves typed_ and the label as they were.
  std::string name = typed_;
  while (!name.empty() && name.back() == ' ') name.pop_back();
  if (!ProfileList::IsName(name)) return;  // nothing typed yet: the keypad stays
  // The callback is taken out before Cancel clears done_, and runs last so that it may call Ask
  // again: a Cancel after it would wipe the new question and hide the panel.
  auto done = std::move(done_);
  Cancel();
  if (done) done(name);
}

void LetterKeypad::Cancel() {
  done_ = {};
  if (engine::SceneObject* root = root_.Get()) root->SetActive(false);
}

bool LetterKeypad::IsShown() const {
  const engine::SceneObject* root = root_.Get();
  return root && root->ActiveSelf();
}

void LetterKeypad::Show() {
  // The underscore is a cursor for the label only and never becomes part of typed_.
  if (engine::Text* text = shown_.Get()) text->text = typed_ + "_";
}
