/*
 * Boots the game as a chain of callbacks: Start opens the bundles, then settings, level list,
 * achievements, special words and character templates are loaded in turn, and the player record
 * last, before the scene changes. Each step starts the next one itself, so a step that returns
 * early after ShowContentError leaves the boot stopped with its message. The steps share
 * GameManager's state: `dt` parses into it, and later steps read the settings, the course and the
 * achievements from there. bookId names the bundles at first and, once five characters have
 * answered, the player record.
 */
#include "core/SplashScript.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

#include "assets/AssetLoadingManager.h"
#include "core/GameManager.h"
#include "core/GrownUpGate.h"
#include "core/GrownUpNotice.h"
#include "core/MapLayout.h"
#include "engine/app/Application.h"
#include "engine/assets/Resources.h"
#include "engine/base/Text.h"
#include "engine/input/Input.h"
#include "progress/UserDataManager.h"
#include "runtime/GameRuntime.h"

namespace {

std::string Upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

}  // namespace

void SplashScript::SetBookIdOverride(std::string book) {
  GameRuntime::State().bookIdOverride = std::move(book);
}

const std::string& SplashScript::BookIdOverride() { return GameRuntime::State().bookIdOverride; }

void SplashScript::Start() {
  // Must come before InitManager, which is given the id whose bundles to open.
  if (!BookIdOverride().empty()) bookId = BookIdOverride();
  GrownUpNotice::Ensure(*GetWorld());
  // These first accesses make the three managers, in this order.
  WindowManager* windows = WindowManager::Instance();
  // A second boot (the intro starting over) brings its own loading screen;
  // the old one would otherwise linger among the survivors for good.
  if (engine::SceneObject* old = windows->gearLoader.Get(); old && old != gearLoader.Get())
    old->Destroy();
  windows->gearLoader = gearLoader;
  GameManager::Instance()->artQuality = artQuality;
  AssetLoadingManager* assets = AssetLoadingManager::Instance();
  // Set before InitManager, so that a bundle failing during the opening already has its handler.
  assets->SetInitFailed(*this, [this](const std::string& bundle) { BundleMissing(bundle); });
  // The id is lower-cased for the bundles, and BundleMissing does the same before comparing names.
  // bookId itself keeps its case for the label and the messages.
  assets->InitManager(*this, engine::ToLowerAscii(bookId), artQuality, [this] { LoadSettings(); });
  if (engine::Text* label = buildText.Get())
    label->text = bookId + " build v" + build + " " + Upper(artQuality);
}

void SplashScript::Update() {
  // The device's back key leaves the game from the boot screen, through the
  // grown-ups' gate; the error screen is for the grown-up already.
  if (!GetWorld()->Services().Get<engine::Input>().KeyReleasedThisFrame(engine::Key::Escape))
    return;
  engine::Application* app = GameRuntime::Application();
  if (app && app->StoppedOnError())
    app->RequestQuit();
  else
    GrownUpGate::QuitOnBackKey(*GetWorld());
}

void SplashScript::LoadSettings() {
  GetLog().Info("Assetbundle Inited");
  AssetLoadingManager::Instance()->LoadTextAsset(
      *this, "settings", [this](std::shared_ptr<engine::TextAsset> tA) { SettingsLoaded(tA); });
}

void SplashScript::SettingsLoaded(std::shared_ptr<engine::TextAsset> tA) {
  GetLog().Info("Settings Loaded");
  try {
    dt.ParseSettings(tA.get());
  } catch (const std::exception& e) {
    return ShowContentError(std::string("the settings file cannot be read (") + e.what() + ")");
  }
  // Missing, or not a dict ("No file"): without its stage times no timed stage can be won.
  if (GameManager::Instance()->settings.empty())
    return ShowContentError(
        "the settings file (\"settings\") is missing or is not a dict of settings");
  AssetLoadingManager::Instance()->LoadTextAsset(
      *this, "zbLevel", [this](std::shared_ptr<engine::TextAsset> t) { LevelDataLoaded(t); });
}

void SplashScript::LevelDataLoaded(std::shared_ptr<engine::TextAsset> tA) {
  GetLog().Info("Leveldata Loaded");
  dt.ParseLevelData(tA.get());
  // A list that is missing or refused parses as empty ("No file"); a game
  // without a single unit has nothing to play.
  const GameManager* game = GameManager::Instance();
  if (!HasCourse(game->LevelData()))
    return ShowContentError("the level list (\"zbLevel\") is missing, damaged or has no units");
  // A course the child cannot play to its end is refused here, not found out
  // at a dead node halfway through it.
  if (const std::optional<std::string> refusal = CourseRefusal(game->GetCourse(), BookOfSettings()))
    return ShowContentError(*refusal);
  AssetLoadingManager::Instance()->LoadTextAsset(
      *this, "achievements",
      [this](std::shared_ptr<engine::TextAsset> t) { AchievementsLoaded(t); });
}

void SplashScript::AchievementsLoaded(std::shared_ptr<engine::TextAsset> tA) {
  GetLog().Info("Achievements Loaded");
  try {
    dt.ParseAchievements(tA.get());
  } catch (const std::exception& e) {
    return ShowContentError(std::string("the achievements file cannot be read (") + e.what() + ")");
  }
  LoadSpecialWords();
}

void SplashScript::LoadSpecialWords() {
  // Read from the application's resources folder and not through the asset manager, so the text is
  // there on return and the next step is called directly, without a callback.
  engine::Resources resources(GameRuntime::Application()->ResourcesFolder(), GetLog());
  const auto text = resources.LoadText("Data/specialword");
  GetLog().Info("Special words Loaded");
  try {
    dt.ParseSpecialWords(text.get());
  } catch (const std::exception& e) {
    return ShowContentError(std::string("the special words file cannot be read (") + e.what() +
                            ")");
  }
  OnIntroLoad();
}

void SplashScript::OnIntroLoad() {
  GameManager::Instance()->AllCharacters = {};
  charNum = 0;
  // Five requests go out whatever the list holds, because OnCharacterLoad goes on only at the
  // fifth answer. With three names, the last two requests ask for plain "Holder"; a sixth name is
  // ignored.
  for (std::size_t i = 0; i < 5; ++i) {
    const std::string name = i < characterNames.size() ? characterNames[i] : std::string();
    AssetLoadingManager::Instance()->LoadPrefabVariantAsset(
        *this, name + "Holder",
        [this](std::shared_ptr<const engine::Template> t) { OnCharacterLoad(std::move(t)); });
  }
}

void SplashScript::OnCharacterLoad(std::shared_ptr<const engine::Template> character) {
  GameManager* game = GameManager::Instance();
  // The slots fill in the order the loads complete; a missing template counts too.
  if (charNum >= 0 && charNum < static_cast<std::int32_t>(game->AllCharacters.size()))
    game->AllCharacters[static_cast<std::size_t>(charNum)] = std::move(character);
  ++charNum;
  // Exactly 5, so the record is loaded once: answers one to four only count, and a sixth would not
  // start it again.
  if (charNum != 5) return;
  GetLog().Info("All characters loaded!");
  // From here the settings' book replaces the scene's or the override's, so the player record goes
  // by the book that the content names.
  bookId = BookOfSettings();
  UserDataManager::LoadUserData(
      bookId, [this] { LoadUserBackendData(); }, [this] { NewUserDetected(); });
}

void SplashScript::NewUserDetected() {
  GetLog().Info("New user");
  GameManager* game = GameManager::Instance();
  UserDataManager::CreateNewUserData(bookId, static_cast<int>(game->GetCourse().NodeCount()),
                                     static_cast<int>(game->achievements.size()));
  // Invoke is given the method as text, which must match the Operation in RegisterFields. A new
  // record then takes the same last step as a loaded one, after a delay of 0.5.
  Invoke("LoadUserBackendData", 0.5);
}

// A header followed by a line of blanks gives false, a header followed by a single "x" gives true;
// whether the lines can be played is for CourseRefusal to say.
bool SplashScript::HasCourse(const std::vector<std::string>& levelData) {
  // Line 0 is the header; any line after it with more than blanks is a unit.
  for (std::size_t i = 1; i < levelData.size(); ++i)
    if (levelData[i].find_first_not_of(" \t\r") != std::string::npos) return true;
  return false;
}

std::string SplashScript::BookOfSettings() const {
  const GameManager* game = GameManager::Instance();
  if (auto it = game->settings.find(GameManager::BOOKID); it != game->settings.end())
    if (auto book = it->second.AsText()) return std::string(*book);
  return bookId;
}

std::optional<std::string> SplashScript::CourseRefusal(const Course& course,
                                                       std::string_view book) {
  // Problems in the lines come before the fit with the map, and only the first is quoted: with
  // three, the text ends in "(and 2 more lines)", with two in "(and 1 more line)", with one in
  // nothing extra.
  const std::vector<Course::Problem>& problems = course.Problems();
  if (!problems.empty()) {
    std::string more;
    if (problems.size() > 1)
      more = " (and " + std::to_string(problems.size() - 1) + " more line" +
             (problems.size() > 2 ? "s" : "") + ")";
    return "the level list (\"zbLevel\") cannot be played to its end: " + problems.front().Text() +
           more;
  }
  // The map the book's settings name, or its id's.
  const GameManager* game = GameManager::Instance();
  // The settings passed may be a temporary that is gone after this line; the layout stays valid
  // because For returns one of the static constants. No problem text is asked for, so an unknown
  // layout name falls back on the id silently here.
  const MapLayout& layout = MapLayout::For(game ? game->settings : DataParser::Settings(), book);
  if (const std::optional<std::string> misfit = course.MisfitFor(layout))
    return "the level list (\"zbLevel\") does not fit the map: " + *misfit;
  return std::nullopt;
}

std::vector<std::string> SplashScript::InstalledBooks(const std::string& streamingAssets) {
  std::vector<std::string> books;
  for (const BookShelf::Book& book : BookShelf({}, {}, streamingAssets).Books())
    books.push_back(book.id);
  return books;
}

void SplashScript::BundleMissing(const std::string& bundle) {
  const std::string book = engine::ToLowerAscii(bookId);
  const BookShelf shelf = AssetLoadingManager::Shelf();
  // For the id "KX1" these are "kx1" and "kx1sprites.hd"; a failure of any other bundle goes
  // straight to the damaged-content message.
  const bool ofTheBook = bundle == book || bundle == book + "sprites.hd";
  const std::filesystem::path builtIn = GameRuntime::Application()->StreamingAssetsFolder();
  // With an error code, exists gives false on a file system error instead of throwing, and the
  // book then counts as absent.
  std::error_code ec;
  const bool partlyThere = std::filesystem::exists(builtIn / book, ec) ||
                           std::filesystem::exists(builtIn / (book + "sprites.hd"), ec);
  // A book that is not there at all is a wrong id, not damaged content.
  if (!ofTheBook || partlyThere || shelf.Find(book))
    return ShowContentError("the bundle \"" + bundle + "\" is missing or damaged");
  // Only neighbours are compared, ignoring case: "rv1", "RV1", "rv2" lists two books, but equal
  // ids that stand apart would both appear.
  std::vector<std::string> books;
  for (const BookShelf::Book& b : shelf.Books())
    if (books.empty() || engine::ToLowerAscii(books.back()) != engine::ToLowerAscii(b.id))
      books.push_back(b.id);
  std::string list;
  for (const auto& b : books) list += (list.empty() ? "" : ", ") + b;
  ShowMessage("The game cannot start: no book \"" + bookId + "\" is installed. " +
              (books.empty() ? std::string("No book is installed.")
                             : "The installed " +
                                   std::string(books.size() == 1 ? "book is: " : "books are: ") +
                                   list + "."));
}

void SplashScript::ShowContentError(const std::string& what) {
  ShowMessage("The game cannot start: " + what +
              ". Please reinstall the game to repair its content.");
}

void SplashScript::ShowMessage(const std::string& message) {
  // Reported first, since the label is optional: a scene without logText still reports the stop.
  WindowManager::ReportStop(message);
  if (engine::Text* label = logText.Get()) {
    label->text = message;
    label->Owner().SetActive(true);
  }
}

// Reached from a loaded record and from a newly created one; both are fitted to the node and
// achievement counts of the book just read before the next scene opens.
void SplashScript::LoadUserBackendData() {
  UserDataManager::FitRecordToBook(
      bookId, static_cast<int>(GameManager::Instance()->GetCourse().NodeCount()),
      static_cast<int>(GameManager::Instance()->achievements.size()));
  GetLog().Info("User loaded");
  WindowManager::ChangeScene(sceneToLoad);
}
