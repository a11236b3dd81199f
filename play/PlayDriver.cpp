/*
 * Plays the game from outside: it steps the application frame by frame, feeds it pointer and key
 * input, waits for conditions and reads back the log, the player and the state. Input is handed to
 * the application's Input and followed by a Frame, so the game handles it before the call returns.
 * Objects are named by path; Resolve turns a path into a screen point for the pointer calls. A log
 * sink attached for the driver's lifetime collects the lines that the waits and the gate's answer
 * check search. Calls that can fail return false and put the reason in `error`.
 */
#include "play/PlayDriver.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>
#include <vector>

#include "core/GrownUpGate.h"
#include "engine/app/Application.h"
#include "engine/app/ScreenTransition.h"
#include "engine/base/CaptureLogSink.h"
#include "engine/base/Log.h"
#include "engine/base/Threading.h"
#include "engine/input/Input.h"
#include "engine/object/RectTransform.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Letterbox.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Clock.h"
#include "engine/ui/BoxHitArea.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSpace.h"
#include "play/StateDump.h"
#include "progress/UserDataManager.h"

namespace {

engine::Vector2 Centre(const engine::RectF& r) { return {r.x + r.width / 2, r.y + r.height / 2}; }

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// %g drops trailing zeros: 2.0 becomes "2" and 0.5 stays "0.5".
std::string SecondsText(double s) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", s);
  return buffer;
}

}  // namespace

// Lines logged before this point are not captured. The application must outlive the driver, whose
// destructor takes the sink off its log again.
PlayDriver::PlayDriver(engine::Application& app, bool paced)
    : app_(app), paced_(paced), log_(std::make_shared<engine::CaptureLogSink>()) {
  app_.GetLog().AddSink(log_);
}

PlayDriver::~PlayDriver() { app_.GetLog().RemoveSink(log_.get()); }

// ---- time

void PlayDriver::Frame() {
  using Wall = std::chrono::steady_clock;
  const auto start = Wall::now();
  app_.Step(1);
  // Without pacing the frames follow each other as fast as they can be computed.
  if (!paced_) return;
  const auto budget = std::chrono::duration<double>(1.0 / app_.FrameRate());
  const auto spent = Wall::now() - start;
  // Sleeps for what is left of the frame: at 60 fps the budget is about 16.7 ms, so after 5 ms of
  // work it waits some 11.7 ms. A frame that ran over is not made up for later.
  if (spent < budget) std::this_thread::sleep_for(budget - spent);
}

// Stops early once the game has asked to quit; a count of zero or less runs nothing.
void PlayDriver::Frames(int count) {
  for (int i = 0; i < count && !app_.QuitRequested(); ++i) Frame();
}

void PlayDriver::Seconds(double seconds) {
  // A window's plain wait is the game's own loop, which sleeps while nothing
  // is due, so what a person watches (or a measurement sees) is the game.
  if (paced_) {
    if (seconds > 0 && !app_.QuitRequested()) app_.Run(seconds);
    return;
  }
  // As Application::Advance: at least `seconds`, 0.5 s at 60 fps is 30 frames.
  Frames(static_cast<int>(std::ceil(seconds * app_.FrameRate() - 1e-6)));
}

// ---- waits

bool PlayDriver::WaitUntil(const std::function<bool()>& condition, const std::string& what,
                           double timeout, std::string& error) {
  // Counted in frames, not game time: a paused game (time scale 0) still times out.
  const int limit = static_cast<int>(std::ceil(std::max(0.0, timeout) * app_.FrameRate() - 1e-6));
  // The condition is tested before the first frame and after the last one. A timeout of 0 thus
  // means one test and no frame, and 2 s at 60 fps means up to 120 frames.
  for (int frame = 0;; ++frame) {
    // Tested before the quit request, so a condition met in the very frame the game quits still
    // counts as met.
    if (condition()) return true;
    if (app_.QuitRequested()) {
      error = "the game quit while waiting for " + what;
      return false;
    }
    if (frame >= limit) {
      error = "waited " + SecondsText(timeout) + " s for " + what + " in vain";
      return false;
    }
    Frame();
  }
}

bool PlayDriver::WaitForScene(const std::string& name, double timeout, std::string& error) {
  auto& scenes = app_.GetScenes();
  // Active and done loading: the scene's objects have all been created.
  if (WaitUntil([&] { return scenes.ActiveSceneName() == name && !scenes.IsLoading(); },
                "the scene " + Quoted(name), timeout, error))
    return true;
  // Added to the reason from WaitUntil, so the message tells whether the game stayed where it was
  // or went to another scene.
  error += " (the active scene is " + Quoted(scenes.ActiveSceneName()) + ")";
  return false;
}

// Searches the lines already captured as well, so old text ends the wait at once. Call ForgetLog
// first to wait for a new line.
bool PlayDriver::WaitForLog(const std::string& text, double timeout, std::string& error) {
  return WaitUntil([&] { return LogContains(text); }, "a log line with " + Quoted(text), timeout,
                   error);
}

// The path is looked up again on every frame, so an object created or replaced during the wait is
// found, and no pointer is kept across frames.
bool PlayDriver::WaitForObject(const std::string& path, double timeout, std::string& error) {
  if (WaitUntil(
          [&] {
            const engine::SceneObject* o = Find(path);
            return o && o->ActiveInHierarchy();
          },
          "an active object " + Quoted(path), timeout, error))
    return true;
  error += Find(path) ? " (it is there but inactive)" : " (there is no such object)";
  return false;
}

// ---- objects

engine::SceneObject* PlayDriver::Find(const std::string& path) const {
  // An empty path names no object.
  if (path.empty()) return nullptr;
  engine::World& world = app_.GetWorld();
  engine::Scene* active = world.ActiveScene();
  // The active scene is searched first, then the other loaded scenes, then the persistent one.
  // When the same path exists in several, the active scene's object wins.
  if (active)
    if (engine::SceneObject* o = active->Find(path)) return o;
  for (engine::Scene* scene : world.Scenes())
    if (scene != active)
      if (engine::SceneObject* o = scene->Find(path)) return o;
  return world.PersistentScene().Find(path);
}

// Gives the upright screen box of a UI element from its RectTransform, or of a world object from
// its BoxHitArea seen through the main camera. An object with neither, or a hit area without a
// main camera, has no box.
std::optional<engine::RectF> PlayDriver::ScreenRect(const engine::SceneObject& object) const {
  const engine::Letterbox& letterbox = app_.GetLetterbox();
  if (const engine::RectTransform* rt = object.GetRectTransform())
    return engine::UiSpace::ScreenBounds(*rt, engine::UiSpace::ToCanvas(object.GetTransform()),
                                         letterbox);
  const engine::BoxHitArea* area = object.GetComponent<engine::BoxHitArea>();
  const engine::Camera* camera = engine::Camera::Main(app_.GetWorld());
  if (!area || !camera) return std::nullopt;
  const engine::Matrix4 toWorld = object.GetTransform().LocalToWorld();
  const engine::Vector2 half{area->size.x / 2, area->size.y / 2};
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  // The two low bits of i choose the corner: 0 is left and low, 1 right and low, 2 left and high,
  // 3 right and high. All four are needed, since under a rotation any of them can be the outermost
  // on screen.
  for (int i = 0; i < 4; ++i) {
    const engine::Vector2 local{area->offset.x + (i & 1 ? half.x : -half.x),
                                area->offset.y + (i & 2 ? half.y : -half.y)};
    const engine::Vector3 w = toWorld.TransformPoint({local.x, local.y, 0});
    const engine::Vector2 s = letterbox.CanvasToScreen(camera->WorldToCanvas(w));
    // Corner 0 sets the bounds, so the initial zeros never count as a point.
    x0 = i == 0 ? s.x : std::min(x0, s.x);
    y0 = i == 0 ? s.y : std::min(y0, s.y);
    x1 = i == 0 ? s.x : std::max(x1, s.x);
    y1 = i == 0 ? s.y : std::max(y1, s.y);
  }
  return engine::RectF{x0, y0, x1 - x0, y1 - y0};
}

engine::SceneObject* PlayDriver::HitAt(engine::Vector2 screen) const {
  return app_.GetEventSystem().HitTest(screen, app_.GetLetterbox());
}

// Asks the event system what a tap at the centre of the object would hit. A hit on a descendant
// counts too, such as the label on a button.
bool PlayDriver::TapReaches(const engine::SceneObject& object) const {
  if (!object.ActiveInHierarchy()) return false;
  const auto rect = ScreenRect(object);
  if (!rect || rect->width <= 0 || rect->height <= 0) return false;
  const engine::SceneObject* hit = HitAt(Centre(*rect));
  return hit && (hit == &object || hit->IsDescendantOf(object));
}

// Finds the object and the screen point the pointer calls will use, with a separate message for
// each way this can fail. It does not check whether something else covers that point; TapReaches
// does.
bool PlayDriver::Resolve(const std::string& path, engine::SceneObject*& object,
                         engine::Vector2& centre, std::string& error) const {
  object = Find(path);
  if (!object) {
    error = "there is no object " + Quoted(path) + " in the scene " +
            Quoted(app_.GetScenes().ActiveSceneName());
    return false;
  }
  if (!object->ActiveInHierarchy()) {
    error = Quoted(path) + " is not active";
    return false;
  }
  const auto rect = ScreenRect(*object);
  if (!rect) {
    error = Quoted(path) + " is not on screen: it is neither a UI element nor has a hit area";
    return false;
  }
  centre = Centre(*rect);
  const engine::Letterbox& letterbox = app_.GetLetterbox();
  // Only the centre has to lie within the letterbox's content; an object partly outside can still
  // be used.
  if (!letterbox.Content().Contains(centre)) {
    error = Quoted(path) + " lies outside the picture";
    return false;
  }
  return true;
}

// ---- pointer and keys

bool PlayDriver::Tap(const std::string& path, std::string& error) {
  engine::SceneObject* object = nullptr;
  engine::Vector2 at;
  if (!Resolve(path, object, at, error)) return false;
  // Press and release get a frame each, so the game sees the pointer held in between. The point
  // was worked out beforehand, so the release still works if the press destroys the object.
  app_.GetInput().PointerDown(at);
  Frame();
  app_.GetInput().PointerUp(at);
  Frame();
  return true;
}

bool PlayDriver::Press(const std::string& path, std::string& error) {
  engine::SceneObject* object = nullptr;
  engine::Vector2 at;
  if (!Resolve(path, object, at, error)) return false;
  // The pointer stays down after this call, until Release or ReleaseAt lifts it.
  app_.GetInput().PointerDown(at);
  Frame();
  return true;
}

bool PlayDriver::Release(const std::string& path, std::string& error) {
  // With an empty path the pointer is released where it is.
  engine::Vector2 at = app_.GetInput().PointerPosition();
  engine::SceneObject* object = nullptr;
  if (!path.empty() && !Resolve(path, object, at, error)) return false;
  // Both checks come before any input, so a failed Release leaves the pointer as it was.
  if (!app_.GetInput().PointerHeld()) {
    error = "the pointer is not down";
    return false;
  }
  // Moved first, so the pointer is already over the target when the release is handled.
  app_.GetInput().PointerMove(at);
  app_.GetInput().PointerUp(at);
  Frame();
  return true;
}

bool PlayDriver::Drag(const std::string& from, const std::string& to, std::string& error) {
  engine::SceneObject* source = nullptr;
  engine::SceneObject* target = nullptr;
  engine::Vector2 a, b;
  // Both ends are resolved before the press, so a bad target does not leave a card picked up. The
  // points are fixed from here on: a target that moves during the drag is not followed.
  if (!Resolve(from, source, a, error) || !Resolve(to, target, b, error)) return false;
  engine::Input& input = app_.GetInput();
  input.PointerDown(a);
  Frame();
  for (int i = 1; i <= kDragSteps; ++i) {
    // Runs from 1 / kDragSteps up to 1, so the last move ends on the target. Between x 100 and
    // 300, t = 0.5 gives 200. Each move gets its own frame, which lets the game follow the drag.
    const float t = static_cast<float>(i) / kDragSteps;
    input.PointerMove({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t});
    Frame();
  }
  input.PointerUp(b);
  Frame();
  return true;
}

engine::Vector2 PlayDriver::CanvasToScreen(engine::Vector2 canvas) const {
  return app_.GetLetterbox().CanvasToScreen(canvas);
}

// Takes a canvas point instead of a path and checks nothing: the press goes to whatever is there.
void PlayDriver::PressAt(engine::Vector2 canvas) {
  app_.GetInput().PointerDown(CanvasToScreen(canvas));
  Frame();
}

void PlayDriver::MoveTo(engine::Vector2 canvas) {
  app_.GetInput().PointerMove(CanvasToScreen(canvas));
  Frame();
}

// Sends no move of its own, so call MoveTo first if the game must see the pointer arrive.
void PlayDriver::ReleaseAt(engine::Vector2 canvas) {
  app_.GetInput().PointerUp(CanvasToScreen(canvas));
  Frame();
}

void PlayDriver::TapKey(engine::Key key) {
  // Down and up get a frame each, so the key is seen as held for one frame.
  app_.GetInput().KeyDown(key);
  Frame();
  app_.GetInput().KeyUp(key);
  Frame();
}

// ---- the grown-ups' gate

bool PlayDriver::AnswerGate(bool right, std::string& error) {
  GrownUpGate* gate = app_.GetWorld().FindFirst<GrownUpGate>();
  if (!gate || !gate->IsOpen()) {
    error = "no grown-ups' gate is open in the scene " + Quoted(app_.GetScenes().ActiveSceneName());
    return false;
  }
  // The paths below depend on the names in the gate's object tree; a renamed child there makes the
  // keypad or the question count as missing.
  const std::string panel = gate->Owner().Path() + "/Cover/Panel/";
  const engine::SceneObject* keypad = Find(panel + "Keypad");
  const engine::SceneObject* question = Find(panel + "Question");
  const engine::Text* shown = question ? question->GetComponent<engine::Text>() : nullptr;
  const std::string asked = shown ? shown->text : "";
  if (!keypad || !keypad->ActiveInHierarchy()) {
    error = "the grown-ups' gate is shut after " + std::to_string(GrownUpGate::kTries) +
            " wrong answers: it shows " + Quoted(asked) + " and no keys";
    return false;
  }

  // What is on screen, as a grown-up reads it: "seven, two, nine".
  std::vector<int> digits;
  // The added comma ends the last word like the others: "seven, two, nine," gives three words. An
  // empty question gives one empty word, which matches no number.
  std::string rest = asked + ",";
  for (std::size_t comma; (comma = rest.find(',')) != std::string::npos; rest.erase(0, comma + 1)) {
    std::string word = rest.substr(0, comma);
    // Trims the spaces on both sides. A word of spaces only becomes empty here, and the next line
    // then has nothing to remove.
    word.erase(0, word.find_first_not_of(' '));
    word.erase(word.find_last_not_of(' ') + 1);
    const auto* begin = std::begin(GrownUpGate::kNumberWords);
    const auto* end = std::end(GrownUpGate::kNumberWords);
    // The position in kNumberWords is the digit, so the table's order matters.
    const auto* found = std::find_if(begin, end, [&](const char* w) { return word == w; });
    if (found == end) {
      // One unknown word discards the digits read so far, so a half-understood question fails the
      // count check below instead of being answered.
      digits.clear();
      break;
    }
    digits.push_back(static_cast<int>(found - begin));
  }
  if (static_cast<int>(digits.size()) != GrownUpGate::kDigits) {
    error = "the grown-ups' gate asks " + Quoted(asked) + ", not " +
            std::to_string(GrownUpGate::kDigits) + " numbers written as words";
    return false;
  }
  // One digit off is wrong whatever the question.
  if (!right) digits.front() = (digits.front() + 1) % 10;

  // Counts the captured lines that contain the text. A plain search would not do, because an
  // earlier answer may have left the same line in the log.
  const auto count = [this](const std::string& text) {
    const auto lines = log_->Messages();
    return std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
      return line.find(text) != std::string::npos;
    });
  };
  // These texts must match what the gate logs; if its wording changes, a correct answer is
  // reported here as failed.
  const char* const outcome = right ? "Grown-up gate: opened" : "Grown-up gate: wrong answer";
  // Taken before the first key is tapped, as the outcome is judged by the increase.
  const auto before = count(outcome);
  for (const int digit : digits) {
    const std::string key = panel + "Keypad/Key" + std::to_string(digit);
    // Looked up anew for each digit, since every tap runs frames in which the game may change its
    // objects.
    const engine::SceneObject* object = Find(key);
    // A tap on a covered key would reach what covers it and the answer would
    // go astray without a word: say what is in the way instead.
    if (!object || !TapReaches(*object)) {
      const auto rect = object ? ScreenRect(*object) : std::nullopt;
      const engine::SceneObject* hit = rect ? HitAt(Centre(*rect)) : nullptr;
      error = "the gate's key " + std::to_string(digit) + " cannot be tapped" +
              (hit ? ": a tap there reaches " + Quoted(hit->Path()) : std::string());
      return false;
    }
    if (!Tap(key, error)) return false;
  }
  // No further wait follows: the gate must have logged the outcome by the end of the last tap's
  // two frames.
  if (count(outcome) > before) return true;
  error = right ? "the right answer to " + Quoted(asked) + " did not open the grown-ups' gate"
                : "the wrong answer to " + Quoted(asked) + " was not counted by the gate";
  return false;
}

// ---- log, player, state

void PlayDriver::Say(const std::string& message) {
  // The driver's own sink is taken off for this one line. Otherwise a message that quotes some
  // text would satisfy a later WaitForLog for that text.
  app_.GetLog().RemoveSink(log_.get());
  app_.GetLog().Info(message);
  app_.GetLog().AddSink(log_);
}

std::vector<std::string> PlayDriver::LogLines() const { return log_->Messages(); }

std::vector<std::string> PlayDriver::LogLines(engine::LogLevel level) const {
  return log_->Messages(level);
}

void PlayDriver::ForgetLog() { log_->Clear(); }

// The text has to lie within a single line; an empty text matches as soon as any line is captured.
bool PlayDriver::LogContains(const std::string& text) const {
  const auto lines = log_->Messages();
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

const UserData* PlayDriver::Player() const {
  // Looked up, never made: reading the state must not create a manager.
  const UserDataManager* manager = app_.GetWorld().FindFirst<UserDataManager>();
  // Points at the manager's own user object, not a copy, so fetch it again after running frames.
  // Null when there is no manager or no current user.
  return manager && manager->currentUser ? &*manager->currentUser : nullptr;
}

std::string PlayDriver::StateJson() const { return StateDump::Json(*this); }

bool PlayDriver::WriteState(const std::string& file, std::string& error) const {
  // Replaces an existing file; binary mode keeps the line ends the same on all platforms.
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (out) out << StateJson() << "\n";
  // Tested again after the writing, so a failed open and a failed write are reported in the same
  // way.
  if (!out) {
    error = "cannot write the state file " + Quoted(file);
    return false;
  }
  return true;
}

bool PlayDriver::Screenshot(const std::string& file, std::string& error) {
  if (app_.Screenshot(file, error)) return true;
  // The right side is built before it is assigned, so the application's reason is still there to
  // be appended.
  error = "cannot write the screenshot " + Quoted(file) + ": " + error;
  return false;
}
