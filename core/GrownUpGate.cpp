/*
 * Builds a hidden question panel once, then shows and hides it through its cover object, whose
 * active flag is the sole record of the gate being open. Open stores the caller's action and draws
 * a question; PressDigit collects digits and, when enough are in, runs the action, asks again or
 * shuts the gate for a while. Update handles the Escape key and brings a question back after a
 * wait. The frame numbers of the last opening and closing keep one key press from doing both.
 */
#include "core/GrownUpGate.h"

#include <utility>

#include "core/ScreenParts.h"
#include "engine/app/Application.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/input/Input.h"
#include "engine/object/Scene.h"
#include "engine/object/SceneObject.h"
#include "engine/object/World.h"
#include "engine/time/Clock.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "runtime/GameRuntime.h"

namespace {

constexpr float kGap = 24;
constexpr const char* kAsk = "For grown-ups: tap these numbers";

}  // namespace

GrownUpGate& GrownUpGate::Ensure(engine::World& world) {
  if (GrownUpGate* found = world.FindFirst<GrownUpGate>()) return *found;
  engine::SceneObject& object = world.PersistentScene().CreateObject(kObjectName, nullptr, true);
  return object.AddComponent<GrownUpGate>();
}

void GrownUpGate::Ask(engine::World& world, std::string why, std::function<void()> onOpen) {
  Ensure(world).Open(std::move(why), std::move(onOpen));
}

bool GrownUpGate::IsOpenIn(const engine::World& world) {
  const GrownUpGate* gate = world.FindFirst<GrownUpGate>();
  return gate && gate->IsOpen();
}

void GrownUpGate::OnBackKey(engine::World& world, std::string why, std::function<void()> onOpen) {
  GrownUpGate& gate = Ensure(world);
  // The same key press that closed the gate must not open it again.
  if (gate.IsOpen() || gate.closedFrame_ == gate.GetClock().FrameCount()) return;
  gate.Open(std::move(why), std::move(onOpen));
}

void GrownUpGate::QuitOnBackKey(engine::World& world) {
  OnBackKey(world, "quit", [] {
    // With no application attached, a right answer just closes the gate.
    if (engine::Application* app = GameRuntime::Application()) app->RequestQuit();
  });
}

void GrownUpGate::OnCreate() { Build(); }

// A dim cover over the whole screen takes every tap the gate does not; the
// question on the left, the keypad on the right, within reach of one hand.
void GrownUpGate::Build() {
  engine::SceneObject& owner = Owner();
  owner.AddComponent<engine::Canvas>().sortingOrder = kSortingOrder;
  engine::SceneObject& root = ScreenParts::Child(owner, "Cover", {0, 0}, {1920, 1080});
  ScreenParts::Box(root, ScreenParts::kDim);
  engine::SceneObject& panel = ScreenParts::Child(root, "Panel", {0, 0}, {1560, 900});
  ScreenParts::Box(panel, ScreenParts::kPanel);

  engine::SceneObject& title = ScreenParts::Child(panel, "Title", {-360, 330}, {760, 90});
  ScreenParts::Label(title, kAsk, 44);
  engine::SceneObject& question = ScreenParts::Child(panel, "Question", {-360, 170}, {760, 200});
  question_ = engine::Handle<engine::Text>(&ScreenParts::Label(question, "", 76));
  engine::SceneObject& typed = ScreenParts::Child(panel, "Typed", {-360, -10}, {600, 140});
  // The box is only a backdrop for the typed digits, so it must not catch taps.
  ScreenParts::Box(typed, {1, 1, 1, 0.12f}).raycastTarget = false;
  typed_ = engine::Handle<engine::Text>(&ScreenParts::Label(typed, "", 96));
  engine::SceneObject& hint = ScreenParts::Child(panel, "Hint", {-360, -150}, {760, 100});
  hint_ = engine::Handle<engine::Text>(&ScreenParts::Label(hint, "", 36));
  ScreenParts::WordButton(
      *this, panel, "Close", "Back", {-360, -330}, {360, 150}, ScreenParts::kCalm,
      [this] { Close(); }, 56);

  // 1 2 3 / 4 5 6 / 7 8 9 / 0, as on a telephone.
  engine::SceneObject& keypad = ScreenParts::Child(panel, "Keypad", {400, -20}, {520, 680});
  for (int digit = 0; digit <= 9; ++digit) {
    // Digits 1 to 9 fill cells 0 to 8, and 0 takes cell 10, the middle of the fourth row. Keys are
    // 174 units apart (150 plus the gap of 24), so digit 6 is cell 5, column 2, row 1, at x 174
    // and y 87.
    const int cell = digit == 0 ? 10 : digit - 1;
    const float x = static_cast<float>(cell % 3 - 1) * (kKeySize + kGap);
    const float y = (1.5f - static_cast<float>(cell / 3)) * (kKeySize + kGap);
    ScreenParts::WordButton(
        *this, keypad, "Key" + std::to_string(digit), std::to_string(digit), {x, y},
        {kKeySize, kKeySize}, ScreenParts::kKey, [this, digit] { PressDigit(digit); }, 84);
  }
  keypad_ = engine::Handle<engine::SceneObject>(&keypad);
  root_ = engine::Handle<engine::SceneObject>(&root);
  // Hidden last, so IsOpen answers false until Open shows the cover.
  root.SetActive(false);
}

// Asking again while the gate is already up replaces the pending action and the question.
void GrownUpGate::Open(std::string why, std::function<void()> onOpen) {
  why_ = std::move(why);
  onOpen_ = std::move(onOpen);
  // Misses are counted per opening, but shutUntil_ is left alone, so reopening does not shorten a
  // wait.
  wrong_ = 0;
  openedFrame_ = GetClock().FrameCount();
  GetLog().Info("Grown-up gate: asked (" + why_ + ")");
  NewQuestion();
  if (engine::SceneObject* root = root_.Get()) root->SetActive(true);
}

void GrownUpGate::NewQuestion() {
  entered_.clear();
  // An answer left empty means that no question is set; Update looks for this to know when to ask
  // one after a wait.
  answer_.clear();
  words_.clear();
  const bool shut = IsShut();
  if (engine::SceneObject* keypad = keypad_.Get()) keypad->SetActive(!shut);
  if (!shut)
    for (int i = 0; i < kDigits; ++i) {
      const int digit = GetRandom().Range(0, 10);
      // The digit is kept twice, as a character to compare and as a word to show: 7, 2, 9 give
      // "729" and "seven, two, nine".
      answer_ += static_cast<char>('0' + digit);
      words_ += (i ? ", " : "") + std::string(kNumberWords[digit]);
    }
  if (engine::Text* question = question_.Get())
    question->text = shut ? "Please wait a moment" : words_;
  if (engine::Text* hint = hint_.Get())
    hint->text = shut     ? "Three wrong answers: the gate opens again soon."
                 : wrong_ ? "Not quite. Here is a new one."
                          : "";
  ShowTyped();
}

// Places not typed yet show as underscores, so after a single 7 the line reads "7  _  _".
void GrownUpGate::ShowTyped() {
  std::string shown;
  for (int i = 0; i < kDigits; ++i)
    shown += (i ? "  " : "") +
             (i < static_cast<int>(entered_.size()) ? std::string(1, entered_[i]) : "_");
  if (engine::Text* typed = typed_.Get()) typed->text = shown;
}

// A negative shutUntil_ means no wait was set. A third miss at 100 seconds sets it to 120, and the
// gate is usable again from exactly 120.
bool GrownUpGate::IsShut() const { return shutUntil_ >= 0 && GetClock().Time() < shutUntil_; }

void GrownUpGate::PressDigit(int digit) {
  if (!IsOpen() || IsShut() || digit < 0 || digit > 9) return;
  entered_ += static_cast<char>('0' + digit);
  ShowTyped();
  // Nothing is judged before the last digit, so a wrong first digit gives no hint.
  if (static_cast<int>(entered_.size()) < kDigits) return;
  if (entered_ == answer_) {
    GetLog().Info("Grown-up gate: opened (" + why_ + ")");
    // The action is moved out first because Close clears onOpen_. It runs last, so it finds the
    // gate closed and may open it again without Close wiping the new request.
    std::function<void()> action = std::move(onOpen_);
    Close();
    if (action) action();
    return;
  }
  ++wrong_;
  GetLog().Info("Grown-up gate: wrong answer " + std::to_string(wrong_) + " of " +
                std::to_string(kTries));
  if (wrong_ >= kTries) {
    // Close does not reset this time, so an Ask during the wait shows the waiting text and no
    // keypad.
    shutUntil_ = GetClock().Time() + kShutSeconds;
    Close();
    return;
  }
  NewQuestion();
}

void GrownUpGate::Close() {
  // A repeated close must not move closedFrame_, which OnBackKey compares with the current frame.
  if (!IsOpen()) return;
  // Dropping the action here means a question left unanswered never runs it later.
  onOpen_ = {};
  closedFrame_ = GetClock().FrameCount();
  if (engine::SceneObject* root = root_.Get()) root->SetActive(false);
  GetLog().Info("Grown-up gate: closed");
}

bool GrownUpGate::IsOpen() const {
  const engine::SceneObject* root = root_.Get();
  return root && root->ActiveSelf();
}

void GrownUpGate::Update() {
  // Hiding switches off the cover and not the gate's own object, so a hidden gate has to skip its
  // work here.
  if (!IsOpen()) return;
  // The back key is the way out of the gate too (not the press that opened it).
  if (openedFrame_ != GetClock().FrameCount() &&
      GetWorld()->Services().Get<engine::Input>().KeyReleasedThisFrame(engine::Key::Escape)) {
    Close();
    return;
  }
  // Shut while it was open: the keypad comes back once the wait is over.
  if (answer_.empty() && !IsShut()) NewQuestion();
}
