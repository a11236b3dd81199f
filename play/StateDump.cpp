/*
 * Writes the state of the running game at one moment as JSON text: clock, scene, objects,
 * interaction flags, selection and player record. Json gathers it through the PlayDriver and its
 * Application without advancing a frame, and the helpers above it each build one part. Objects
 * come from a walk down from the roots of the active scene and of the persistent one. A manager,
 * player record or rectangle that does not exist is written as null, so its key is still there for
 * a reader to test.
 */
#include "play/StateDump.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "core/GameManager.h"
#include "core/WindowManager.h"
#include "engine/app/Application.h"
#include "engine/app/ScreenTransition.h"
#include "engine/base/Log.h"
#include "engine/input/Input.h"
#include "engine/object/Scene.h"
#include "engine/object/SceneObject.h"
#include "engine/object/World.h"
#include "engine/render/Letterbox.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Clock.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"
#include "play/PlayDriver.h"
#include "progress/UserData.h"
#include "progress/UserDataManager.h"

namespace {

using JsonDoc = nlohmann::ordered_json;

// Hundredths of a pixel are plenty, and keep the file readable.
double Round(float v) { return std::round(static_cast<double>(v) * 100) / 100; }

// Adds the object and then its children to one flat list, parent before child; the path alone
// shows the nesting. The early return leaves out the whole branch, so testing ActiveSelf is
// enough: the walk starts at a root and gets to a child only through active parents.
void AddObjects(const PlayDriver& driver, const engine::SceneObject& object, JsonDoc& out) {
  if (!object.ActiveSelf() || object.IsDestroyPending()) return;
  JsonDoc entry;
  entry["path"] = object.Path();
  entry["name"] = object.Name();
  if (const auto rect = driver.ScreenRect(object))
    entry["rect"] = {{"x", Round(rect->x)},
                     {"y", Round(rect->y)},
                     {"width", Round(rect->width)},
                     {"height", Round(rect->height)}};
  else
    entry["rect"] = nullptr;
  entry["tapReaches"] = driver.TapReaches(object);
  // What a label says, so a script can check a name or a count on screen.
  if (const engine::Text* text = object.GetComponent<engine::Text>()) entry["text"] = text->text;
  // `entry` is moved from here and must not be used below; the children build their own and append
  // to the same `out`.
  out.push_back(std::move(entry));
  for (const auto& child : object.Children()) AddObjects(driver, *child, out);
}

// Starts as an explicit array, because a default JsonDoc is null: no scene, or one with nothing
// active, gives [] and a reader can loop over it without a test.
JsonDoc ObjectsOf(const PlayDriver& driver, const engine::Scene* scene) {
  JsonDoc out = JsonDoc::array();
  if (scene)
    for (const auto& root : scene->Roots()) AddObjects(driver, *root, out);
  return out;
}

// Keeps "no list" apart from "an empty list": the first becomes null, the second []. Both arms are
// made JsonDoc so that the conditional has one type.
template <class T>
JsonDoc OptionalList(const std::optional<std::vector<T>>& list) {
  return list ? JsonDoc(*list) : JsonDoc(nullptr);
}

JsonDoc PlayerJson(const UserData* user) {
  // Converts to a JSON null, so `player` is null as a whole until there is a record.
  if (!user) return nullptr;
  // JsonDoc is the ordered kind, so the keys appear in the file in the order they are assigned
  // here.
  JsonDoc p;
  p["isFirstRun"] = user->isFirstRun;
  p["isSoundEnabled"] = user->isSoundEnabled;
  p["isMusicEnabled"] = user->isMusicEnabled;
  p["currentUnit"] = user->currentUnit;
  p["currentStage"] = user->currentStage;
  p["currentBonus"] = user->currentBonus;
  p["bookId"] = user->bookId ? JsonDoc(*user->bookId) : JsonDoc(nullptr);
  p["achievements"] = OptionalList(user->achievements);
  p["trophies"] = OptionalList(user->trophies);
  p["completedUnits"] = OptionalList(user->completedUnits);
  p["tutorialStatus"] = OptionalList(user->tutorialStatus);
  return p;
}

}  // namespace

std::string StateDump::Json(const PlayDriver& driver) {
  engine::Application& app = driver.App();
  engine::World& world = app.GetWorld();
  JsonDoc state;
  state["frame"] = app.GetClock().FrameCount();
  state["time"] = app.GetClock().Time();
  // Pictures actually drawn and shown (a window skips unchanged ones).
  state["framesDrawn"] = app.FramesDrawn();
  state["scene"] = app.GetScenes().ActiveSceneName();
  state["sceneLoading"] = app.GetScenes().IsLoading();
  state["transitionRunning"] = app.GetTransition().IsRunning();
  const engine::Letterbox& letterbox = app.GetLetterbox();
  state["screen"] = {{"width", letterbox.WindowWidth()}, {"height", letterbox.WindowHeight()}};
  // The two lists stay apart because persistent objects outlive a scene change; an object in the
  // second may have come from an earlier scene.
  state["objects"] = ObjectsOf(driver, world.ActiveScene());
  state["persistentObjects"] = ObjectsOf(driver, &world.PersistentScene());

  // Found, not made: the managers exist once the boot has created them.
  if (const WindowManager* wm = world.FindFirst<WindowManager>())
    state["interaction"] = {{"gameInteractionEnabled", wm->gameInteractionEnabled},
                            {"gameUIInteractionEnabled", wm->gameUIInteractionEnabled},
                            {"gamePopupInteractionEnabled", wm->gamePopupInteractionEnabled}};
  else
    state["interaction"] = nullptr;
  // One null stands for the whole group, so a reader tests `selection` once before using the
  // fields inside it.
  if (const GameManager* gm = world.FindFirst<GameManager>())
    state["selection"] = {{"selectedUnit", gm->selectedUnit},
                          {"currentUnitType", gm->currentUnitType},
                          {"selectedDifficulty", gm->selectedDifficulty},
                          {"isReloading", gm->isReloading},
                          {"isPaused", gm->isPaused}};
  else
    state["selection"] = nullptr;
  state["player"] = PlayerJson(driver.Player());
  // Which child's record that is ("1", the first, unless another was chosen).
  state["profile"] =
      world.FindFirst<UserDataManager>() ? JsonDoc(UserDataManager::ProfileId()) : JsonDoc(nullptr);
  // Names come from content; never let a stray byte make the dump unwritable.
  return state.dump(2, ' ', false, JsonDoc::error_handler_t::replace);
}
