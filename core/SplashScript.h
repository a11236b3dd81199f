// SplashScript: the boot scene's controller. It opens the book's bundles,
// reads the settings, the level list, the achievements and the special
// words into the game state one after another, loads the five character
// templates, loads or creates the player record and opens the first scene.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Course.h"
#include "core/DataParser.h"
#include "core/WindowManager.h"
#include "engine/behaviour/Behaviour.h"
#include "engine/object/Handle.h"
#include "engine/scene/Template.h"
#include "engine/ui/Text.h"

class SplashScript : public engine::Behaviour {
  ENGINE_COMPONENT(SplashScript)

 public:
  template <class R>
  static void RegisterFields(R& r) {
    r.Field("gearLoader", &SplashScript::gearLoader)
        .Field("build", &SplashScript::build)
        .Field("buildText", &SplashScript::buildText)
        .Field("logText", &SplashScript::logText)
        .Field("bookId", &SplashScript::bookId)
        .Field("sceneToLoad", &SplashScript::sceneToLoad)
        .Field("artQuality", &SplashScript::artQuality)
        .Field("characterNames", &SplashScript::characterNames)
        .Operation("LoadUserBackendData", &SplashScript::LoadUserBackendData);
  }

  engine::Handle<engine::SceneObject> gearLoader;
  std::string build;
  engine::Handle<engine::Text> buildText;
  engine::Handle<engine::Text> logText;
  std::string bookId;
  WindowManager::GameScenes sceneToLoad = WindowManager::GameScenes::intro;
  DataParser dt;
  std::string artQuality = "hd";
  std::vector<std::string> characterNames;
  std::int32_t charNum = 0;
  // The command line's --book, which wins over the scene's book id; empty:
  // none. Process-wide (GameRuntime's state), so a reset forgets it.
  static void SetBookIdOverride(std::string book);
  static const std::string& BookIdOverride();

  // The steps of the boot chain, each started by the one before.
  void LoadSettings();
  void SettingsLoaded(std::shared_ptr<engine::TextAsset> tA);
  void LevelDataLoaded(std::shared_ptr<engine::TextAsset> tA);
  void AchievementsLoaded(std::shared_ptr<engine::TextAsset> tA);
  void LoadSpecialWords();
  void OnIntroLoad();
  void OnCharacterLoad(std::shared_ptr<const engine::Template> character);
  void NewUserDetected();
  void LoadUserBackendData();
  // The boot cannot go on: says why on screen (logText) and in the log, and
  // asks for the content to be reinstalled.
  void ShowContentError(const std::string& what);
  // True when the level list holds at least one unit after its header.
  static bool HasCourse(const std::vector<std::string>& levelData);
  // Why the book's course cannot be played to its end on the map of `book`:
  // the first line that stops it (and how many more), or a course with more
  // nodes than that map has; none for a course that can. wwbundle's book
  // check refuses the same books.
  static std::optional<std::string> CourseRefusal(const Course& course, std::string_view book);
  // The ids of the books whose bundles are in `streamingAssets`, sorted.
  static std::vector<std::string> InstalledBooks(const std::string& streamingAssets);

 protected:
  void Start() override;
  void Update() override;

 private:
  // The book the settings file names ("Book"), else the scene's or --book's.
  std::string BookOfSettings() const;
  // Opening stopped at `bundle`: damaged content, or a book id with no bundles.
  void BundleMissing(const std::string& bundle);
  void ShowMessage(const std::string& message);
};
