#include "tools/wwbundle/BookChecker.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>

#include "core/Course.h"
#include "core/DataParser.h"
#include "core/GameManager.h"
#include "core/LevelLine.h"
#include "core/MapLayout.h"
#include "core/WindowManager.h"

namespace wwbundle {

namespace fs = std::filesystem;

namespace {

// The 1-based line of `offset`; past the end counts as the last line.
std::size_t LineOf(std::string_view text, std::size_t offset) {
  const auto end = text.begin() + static_cast<std::ptrdiff_t>(std::min(offset, text.size()));
  return 1 + static_cast<std::size_t>(std::count(text.begin(), end, '\n'));
}

std::string At(const std::string& origin, std::size_t line) {
  return origin + ":" + std::to_string(line) + ": ";
}

std::string KindWord(ContentKind kind) {
  switch (kind) {
    case ContentKind::Sprite: return "picture";
    case ContentKind::AudioClip: return "sound";
    case ContentKind::Template: return "template";
    default: return std::string(ContentKindName(kind));
  }
}

// The scene table's number of scenes: GameScenes runs from splash to game4.
constexpr std::int32_t kSceneCount =
    static_cast<std::int32_t>(WindowManager::GameScenes::game4) + 1;

// Where an ask goes: the book's own bundles are named after the book.
enum class Where { Templates, BookPictures, SharedPictures, Animated };

// What a scene's script asks the asset loading manager for by name, by the
// script's component type: the scene asks only when it carries the script.
struct NamedAsk {
  std::string_view component;
  Where where;
  ContentKind kind;
  std::vector<std::string> names;
};

std::vector<std::string> Badges() {
  std::vector<std::string> names;
  for (int review = 1; review <= 4; ++review)
    for (int tier = 1; tier <= 4; ++tier)
      names.push_back("badge_" + std::to_string(review) + "_" + std::to_string(tier));
  return names;
}

const std::vector<NamedAsk>& NamedAsks() {
  static const std::vector<NamedAsk> asks = {
      {"IntroScript", Where::BookPictures, ContentKind::Sprite, {"P_Arm_01", "logo"}},
      {"IntroScript", Where::SharedPictures, ContentKind::Sprite, {"intro_splash"}},
      {"PracticeScene",
       Where::Templates,
       ContentKind::Template,
       {"PracticeLine", "GridHolder", "PracticeCard"}},
      {"DragAndDropGame", Where::Animated, ContentKind::Template, {"Weight_Prefab"}},
      {"ReviewEndPopup", Where::SharedPictures, ContentKind::Sprite, Badges()},
  };
  return asks;
}

// The scene-value arrays of achievement pictures, by achievement index.
constexpr std::string_view kAchievementPictureFields[] = {"allAchievementSprites",
                                                          "achievementIcons"};

// Every component of a scene or template file: its type and its fields.
void Components(const nlohmann::json& objects,
                const std::function<void(const std::string&, const nlohmann::json&)>& visit) {
  if (!objects.is_array()) return;
  for (const nlohmann::json& object : objects) {
    if (!object.is_object()) continue;
    if (auto it = object.find("components"); it != object.end() && it->is_array())
      for (const nlohmann::json& component : *it)
        if (component.is_object() && component.contains("type") && component["type"].is_string())
          visit(component["type"].get<std::string>(),
                component.contains("fields") ? component["fields"] : nlohmann::json::object());
    if (auto it = object.find("children"); it != object.end()) Components(*it, visit);
  }
}

}  // namespace

std::string BookChecker::Lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

BookChecker::BookChecker(std::string bookId, std::vector<const BundleSource*> bundles,
                         fs::path resources, const engine::ComponentRegistry& components)
    : bookId_(std::move(bookId)),
      bundles_(std::move(bundles)),
      resources_(std::move(resources)),
      components_(components) {}

const BundleSource* BookChecker::Find(std::string_view name) const {
  for (const BundleSource* b : bundles_)
    if (b->Name() == name) return b;
  return nullptr;
}

bool BookChecker::ReadText(const BundleSource& bundle, std::string_view name, Text& out,
                           std::vector<std::string>& problems) const {
  const SourceEntry* entry = bundle.Find(name, ContentKind::TextAsset);
  if (!entry) {
    problems.push_back(bundle.Name() + ": no text \"" + std::string(name) +
                       "\": the boot stops at it");
    return false;
  }
  std::vector<std::uint8_t> bytes;
  std::string error;
  if (!bundle.Read(*entry, bytes, error)) {
    problems.push_back(error);
    return false;
  }
  out.origin = entry->origin;
  out.text.assign(bytes.begin(), bytes.end());
  return true;
}

bool BookChecker::Require(std::string_view bundleName, ContentKind kind, const std::string& name,
                          const std::string& who, std::vector<std::string>& problems) const {
  const BundleSource* bundle = Find(bundleName);
  if (!bundle) return false;  // a missing bundle is named once, by Check
  if (bundle->Find(name, kind)) return true;
  problems.push_back(who + ": no " + KindWord(kind) + " \"" + name + "\" in \"" +
                     std::string(bundleName) + "\"");
  return false;
}

void BookChecker::CheckSettings(std::vector<std::string>& problems) const {
  const std::string main = Lower(bookId_);
  const BundleSource* bundle = Find(main);
  Text file;
  if (!bundle || !ReadText(*bundle, "settings", file, problems)) return;
  DataParser::Settings settings;
  if (DataParser::ReadSettings(file.text, file.origin, settings, problems) !=
      DataParser::ReadResult::Read)
    return;
  const std::size_t keyAt = file.text.find("<key>" + std::string(GameManager::BOOKID) + "</key>");
  const std::size_t line = LineOf(file.text, keyAt);
  const std::string book(settings[std::string(GameManager::BOOKID)].AsText().value_or(""));
  // The bundles go by the lower-case id, the save file and the map by this value.
  if (Lower(book) != main)
    problems.push_back(At(file.origin, line) + "\"Book\" is \"" + book +
                       "\", but the book's bundles are named \"" + main + "\"");
}

std::size_t BookChecker::CheckAchievements(std::vector<std::string>& problems) const {
  const BundleSource* bundle = Find(Lower(bookId_));
  Text file;
  if (!bundle || !ReadText(*bundle, "achievements", file, problems)) return 0;
  std::vector<Achievement> achievements;
  if (DataParser::ReadAchievements(file.text, file.origin, achievements, problems) !=
      DataParser::ReadResult::Read)
    return 0;
  if (achievements.size() < kAwardedAchievements)
    problems.push_back(file.origin + ": " + std::to_string(achievements.size()) +
                       " achievements, but the games award indices 0 to " +
                       std::to_string(kAwardedAchievements - 1));
  return achievements.size();
}

void BookChecker::CheckLevelList(std::vector<std::string>& problems) const {
  const std::string main = Lower(bookId_);
  const std::string pictures = main + std::string(kPictureSuffix);
  const BundleSource* bundle = Find(main);
  Text file;
  if (!bundle || !ReadText(*bundle, "zbLevel", file, problems)) return;

  // A card's sound may be a special word's, as the game plays it.
  std::vector<SpecialWord> specialWords;
  if (!resources_.empty()) {
    const fs::path path = resources_ / "Data" / "specialword.plist";
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      problems.push_back(path.string() + ": missing: the boot stops without the special words");
    } else {
      const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      DataParser::ReadSpecialWords(text, path.string(), specialWords, problems);
    }
  }

  const DataParser::LevelText list = DataParser::SplitLevelData(file.text);
  const std::size_t count = list.lines.size();
  if (count < 2) {
    problems.push_back(At(file.origin, 1) + "a header line and at least one node line are needed");
    return;
  }
  {
    // No part of the game reads the header; a node there would never be played.
    const std::vector<std::string> fields = LevelLine::SplitFields(list.lines[0]);
    bool node = fields.size() >= LevelLine::kFieldCount;
    try {
      if (node) LevelLine::IntField(fields, 0, 0);
    } catch (const std::exception&) {
      node = false;
    }
    if (node)
      problems.push_back(At(file.origin, 1) +
                         "reads as a node line, but the first line is the header, which the "
                         "game skips");
  }
  // What stops the boot, by the boot's own rules: every line, and a course
  // longer than the book's map.
  const Course course = Course::Read(list.lines);
  for (const Course::Problem& problem : course.Problems())
    problems.push_back(At(file.origin, problem.fileLine) + problem.message);
  if (const std::optional<std::string> misfit = course.MisfitFor(MapLayout::ForBook(bookId_)))
    problems.push_back(file.origin + ": " + *misfit);

  std::vector<std::size_t> bareLineFeeds;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t lineNo = i + 1;
    if (i + 1 < count && !list.hadCarriageReturn[i]) bareLineFeeds.push_back(lineNo);
    if (i == 0) continue;
    const std::string at = At(file.origin, lineNo);
    const bool last = i + 1 == count;
    const LevelLine& line = *course.Node(static_cast<std::int64_t>(i));
    // What the game plays through but reads wrongly, once the numbers read.
    if (course.Readable(static_cast<std::int64_t>(i))) {
      if (line.unitType >= LevelLine::kSingleTap && line.unitType <= LevelLine::kReview &&
          line.IsUnit() == (line.unitType == LevelLine::kReview))
        problems.push_back(at + "\"" + line.unitName + "\" is a " +
                           (line.IsUnit() ? "unit" : "review") +
                           " by its name (\"Unit\" or \"Chapter\" in it makes a unit), but its "
                           "game type is " +
                           std::to_string(line.unitType));
      if (last && line.nextUnit != LevelLine::kLastNode)
        problems.push_back(at + "next is " + std::to_string(line.nextUnit) +
                           ", but the last node's must be -1");
      if (!last && line.nextUnit == LevelLine::kLastNode)
        problems.push_back(at + "next is -1, which only the last node may have");
    }
    if (last && line.IsUnit())
      problems.push_back(at + "the last node is a unit, but the list must end in a review");
    for (const std::string& key : line.cardKeys) {
      if (key.empty()) {
        problems.push_back(at + "an empty card key");
        continue;
      }
      const std::string who = at + "card key \"" + key + "\"";
      Require(pictures, ContentKind::Sprite, key, who, problems);
      const SpecialWord* special = GameManager::SpecialWordFor(specialWords, key, bookId_);
      Require(main, ContentKind::AudioClip, special ? special->sound : key,
              special ? who + " (special word)" : who, problems);
    }
  }
  if (!bareLineFeeds.empty()) {
    std::string more;
    if (bareLineFeeds.size() > 1)
      more = " (so do " + std::to_string(bareLineFeeds.size() - 1) + " more lines)";
    problems.push_back(At(file.origin, bareLineFeeds.front()) +
                       "ends in a bare line feed, not CR LF" + more +
                       ": readers that drop the last character of a line cut a letter off");
  }
  if (list.endedInLineBreak)
    problems.push_back(At(file.origin, count + 1) +
                       "an empty last line: the file ends in a line break, which readers that "
                       "split at every line break take for one more node");
}

void BookChecker::CheckCharacters(std::vector<std::string>& problems) const {
  if (resources_.empty()) return;
  const fs::path path = resources_ / "Scenes" / "Splash.scene.json";
  std::ifstream in(path, std::ios::binary);
  const nlohmann::json scene = in ? nlohmann::json::parse(in, nullptr, false) : nlohmann::json();
  if (!in || scene.is_discarded() || !scene.is_object()) {
    problems.push_back(path.string() + ": the boot scene is missing or not JSON");
    return;
  }
  bool found = false;
  Components(scene.value("objects", nlohmann::json::array()),
             [&](const std::string& type, const nlohmann::json& fields) {
               if (type != "SplashScript" || found) return;
               found = true;
               const nlohmann::json names = fields.value("characterNames", nlohmann::json::array());
               if (!names.is_array() || names.size() != GameManager::kCharacterCount) {
                 problems.push_back(path.string() + ": SplashScript's characterNames holds " +
                                    std::to_string(names.is_array() ? names.size() : 0) +
                                    " names, but the boot loads " +
                                    std::to_string(GameManager::kCharacterCount) + " characters");
               }
               if (!names.is_array()) return;
               for (const nlohmann::json& name : names) {
                 const std::string text = name.is_string() ? name.get<std::string>() : "";
                 Require(kAnimatedBundle, ContentKind::Template, text + "Holder",
                         path.string() + ": character \"" + text + "\"", problems);
               }
             });
  if (!found) problems.push_back(path.string() + ": no SplashScript, so no character names");
}

void BookChecker::CheckScenes(std::size_t achievements, std::vector<std::string>& problems) const {
  const BundleSource* scenes = Find(kSceneBundle);
  if (!scenes) return;
  const std::string main = Lower(bookId_);
  const std::size_t pictures = std::max(achievements, kAwardedAchievements);
  std::set<std::string> asked;  // each named ask once, however many scenes make it
  for (std::int32_t number = 0; number < kSceneCount; ++number) {
    const std::string name = WindowManager::SceneName(number);
    // The boot scene is the one scene the game loads from the built-in
    // resources (by its build index, also when the intro starts over).
    if (number == static_cast<std::int32_t>(WindowManager::GameScenes::splash) &&
        !resources_.empty() && fs::is_regular_file(resources_ / "Scenes" / (name + ".scene.json")))
      continue;
    // As the loader finds it: the first scene whose path holds the name.
    const SourceEntry* entry = nullptr;
    for (const SourceEntry& e : scenes->Entries())
      if (e.kind == ContentKind::Scene && e.path.find(name) != std::string::npos) {
        entry = &e;
        break;
      }
    const std::string table =
        "scene " + std::to_string(number) + " \"" + name + "\" of the scene table";
    if (!entry) {
      problems.push_back(std::string(kSceneBundle) + ": no " + table +
                         ": changing to it leaves the loading screen up");
      continue;
    }
    if (entry->name != name)
      problems.push_back(entry->origin + ": the " + table +
                         " loads this scene, the first whose path holds the name");
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!scenes->Read(*entry, bytes, error)) {
      problems.push_back(error);
      continue;
    }
    const nlohmann::json scene = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (scene.is_discarded() || !scene.is_object()) {
      problems.push_back(entry->origin + ": not JSON");
      continue;
    }
    Components(scene.value("objects", nlohmann::json::array()),
               [&](const std::string& type, const nlohmann::json& fields) {
                 for (const NamedAsk& ask : NamedAsks()) {
                   if (ask.component != type) continue;
                   const std::string bundle =
                       ask.where == Where::Templates        ? std::string(kTemplateBundle)
                       : ask.where == Where::BookPictures   ? main + std::string(kPictureSuffix)
                       : ask.where == Where::SharedPictures ? std::string(kSharedPictureBundle)
                                                            : std::string(kAnimatedBundle);
                   for (const std::string& asset : ask.names)
                     if (asked.insert(bundle + "/" + asset).second)
                       Require(bundle, ask.kind, asset, entry->origin + ": " + type, problems);
                 }
                 // A script with a table of achievement pictures needs one per index.
                 const engine::ComponentType* script = components_.Find(type);
                 for (std::string_view field : kAchievementPictureFields) {
                   if (!script || !script->FindField(field)) continue;
                   const nlohmann::json value = fields.value(std::string(field), nlohmann::json());
                   std::size_t set = 0;
                   if (value.is_array())
                     for (const nlohmann::json& p : value) set += p.is_null() ? 0 : 1;
                   if (set < pictures || (value.is_array() && set < value.size()))
                     problems.push_back(entry->origin + ": " + type + "'s " + std::string(field) +
                                        " has " + std::to_string(set) + " pictures, but the " +
                                        "achievements need one each for indices 0 to " +
                                        std::to_string(pictures - 1));
                 }
               });
  }
}

std::vector<std::string> BookChecker::Check() const {
  std::vector<std::string> problems;
  const std::string main = Lower(bookId_);
  for (const std::string& name :
       {std::string(kSceneBundle), std::string(kTemplateBundle), main + std::string(kPictureSuffix),
        std::string(kSharedPictureBundle), std::string(kAnimatedBundle), main})
    if (!Find(name))
      problems.push_back("no bundle \"" + name + "\": the game stops its boot without it");
  if (resources_.empty())
    problems.push_back(
        "no built-in resources folder: the boot scene and the special words are in it");
  CheckSettings(problems);
  CheckLevelList(problems);
  const std::size_t achievements = CheckAchievements(problems);
  CheckCharacters(problems);
  CheckScenes(achievements, problems);
  return problems;
}

}  // namespace wwbundle
