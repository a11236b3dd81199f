/*
 * Looks in a book's bundles and in the built-in resources for the things the game will ask for,
 * and lists what it would not find or would read wrongly. Check runs the steps in turn, and each
 * adds lines to one shared list of problems instead of stopping the whole run. The level list
 * yields the names of the card pictures and sounds, which are then loaded and measured; the number
 * of achievements goes on to the scene check. A problem that another step names goes to a list
 * called `ignored`, so that it is reported once.
 */
#include "tools/wwbundle/BookChecker.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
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
#include "engine/audio/AudioClip.h"
#include "engine/base/Text.h"
#include "engine/render/Sprite.h"
#include "game/SettingsPopup.h"
#include "minigames/ReviewGame.h"
#include "tools/wwbundle/Loudness.h"

namespace wwbundle {

namespace fs = std::filesystem;

namespace {

// The 1-based line of `offset`; past the end counts as the last line.
std::size_t LineOf(std::string_view text, std::size_t offset) {
  const auto end = text.begin() + static_cast<std::ptrdiff_t>(std::min(offset, text.size()));
  return 1 + static_cast<std::size_t>(std::count(text.begin(), end, '\n'));
}

// Gives the "file:line: " form that many terminals and editors can jump to.
std::string At(const std::string& origin, std::size_t line) {
  return origin + ":" + std::to_string(line) + ": ";
}

// Words for the messages; a kind without a word of its own here keeps its general name.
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
  // Compared with the whole type name of a component in the scene file.
  std::string_view component;
  Where where;
  ContentKind kind;
  std::vector<std::string> names;
};

// Sixteen names, "badge_1_1" to "badge_4_4".
std::vector<std::string> Badges() {
  std::vector<std::string> names;
  for (int review = 1; review <= 4; ++review)
    for (int tier = 1; tier <= 4; ++tier)
      names.push_back("badge_" + std::to_string(review) + "_" + std::to_string(tier));
  return names;
}

// Built at the first call and kept until the program ends, so the reference stays valid. One
// component may have several rows, one for each bundle it asks.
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
  // Anything but an array counts as empty, so the recursion below can pass on "children"
  // unchecked.
  if (!objects.is_array()) return;
  for (const nlohmann::json& object : objects) {
    if (!object.is_object()) continue;
    if (auto it = object.find("components"); it != object.end() && it->is_array())
      for (const nlohmann::json& component : *it)
        if (component.is_object() && component.contains("type") && component["type"].is_string())
          visit(component["type"].get<std::string>(),
                component.contains("fields") ? component["fields"] : nlohmann::json::object());
    // Children come after their parent's own components, so the visits follow the order of the
    // file from the top down. CheckCharacters depends on this order when it takes the first script
    // it meets.
    if (auto it = object.find("children"); it != object.end()) Components(*it, visit);
  }
}

}  // namespace

// The bundles are held as plain pointers, so the sources must outlive the checker. A null `lookup`
// switches off the checks that decode pictures and sounds; empty `resources` switch off those that
// read the built-in files.
BookChecker::BookChecker(std::string bookId, std::vector<const BundleSource*> bundles,
                         fs::path resources, const engine::ComponentRegistry& components,
                         const ContentLookup* lookup)
    : bookId_(std::move(bookId)),
      bundles_(std::move(bundles)),
      resources_(std::move(resources)),
      components_(components),
      lookup_(lookup) {}

// Exact and case-sensitive, which is why the callers lower the book id first. Null when there is
// no such bundle.
const BundleSource* BookChecker::Find(std::string_view name) const {
  for (const BundleSource* b : bundles_)
    if (b->Name() == name) return b;
  return nullptr;
}

// On failure it adds one problem and leaves `out` alone. A caller whose file is reported by
// another step passes a throwaway list.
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
  // The origin travels with the text, so later messages can point to the entry itself and not just
  // to its bundle.
  out.origin = entry->origin;
  out.text.assign(bytes.begin(), bytes.end());
  return true;
}

// True only when the entry is there. False does not always mean that a problem was added, as a
// missing bundle is passed over.
bool BookChecker::Require(std::string_view bundleName, ContentKind kind, const std::string& name,
                          const std::string& who, std::vector<std::string>& problems) const {
  const BundleSource* bundle = Find(bundleName);
  if (!bundle) return false;  // a missing bundle is named once, by Check
  if (bundle->Find(name, kind)) return true;
  problems.push_back(who + ": no " + KindWord(kind) + " \"" + name + "\" in \"" +
                     std::string(bundleName) + "\"");
  return false;
}

// Holds whatever could be read, and is empty when the bundle or the text is missing.
// CheckLevelList uses it to choose the map layout even when CheckSettings has found fault with the
// file.
DataParser::Settings BookChecker::Settings() const {
  DataParser::Settings settings;
  const BundleSource* bundle = Find(engine::ToLowerAscii(bookId_));
  Text file;
  std::vector<std::string> ignored;  // the settings' own problems are named by CheckSettings
  if (bundle && ReadText(*bundle, "settings", file, ignored))
    DataParser::ReadSettings(file.text, file.origin, settings, ignored);
  return settings;
}

void BookChecker::CheckSettings(std::vector<std::string>& problems) const {
  const std::string main = engine::ToLowerAscii(bookId_);
  const BundleSource* bundle = Find(main);
  Text file;
  if (!bundle || !ReadText(*bundle, "settings", file, problems)) return;
  DataParser::Settings settings;
  // Without settings that read, the comparisons below would only add misleading problems on top of
  // the real one.
  if (DataParser::ReadSettings(file.text, file.origin, settings, problems) !=
      DataParser::ReadResult::Read)
    return;
  // The parsed settings carry no positions, so the line is found by searching the text for the
  // key. A key written in another way is not found, and the problem is then placed on the last
  // line.
  const std::size_t keyAt = file.text.find("<key>" + std::string(GameManager::BOOKID) + "</key>");
  const std::size_t line = LineOf(file.text, keyAt);
  // A value that is not a text becomes the empty string. The case is kept as written, since the
  // page lookup below takes the book from here.
  const std::string book(settings[std::string(GameManager::BOOKID)].AsText().value_or(""));
  // The bundles go by the lower-case id, the save file and the map by this value.
  if (engine::ToLowerAscii(book) != main)
    problems.push_back(At(file.origin, line) + "\"Book\" is \"" + book +
                       "\", but the book's bundles are named \"" + main + "\"");

  // The keys a book may leave out: each, when there, must name what it chooses.
  const auto lineOfKey = [&](std::string_view key) {
    return LineOf(file.text, file.text.find("<key>" + std::string(key) + "</key>"));
  };
  if (const auto it = settings.find(GameManager::MAP_LAYOUT); it != settings.end()) {
    const std::string value(it->second.AsText().value_or(""));
    if (!MapLayout::Named(value))
      problems.push_back(At(file.origin, lineOfKey(GameManager::MAP_LAYOUT)) + "\"" +
                         std::string(GameManager::MAP_LAYOUT) + "\" is \"" + value +
                         "\": name one of the map's layouts, " + MapLayout::Choices());
  }
  for (const auto page : {SettingsPopup::Page::eula, SettingsPopup::Page::credits}) {
    const std::string_view key =
        page == SettingsPopup::Page::eula ? GameManager::LICENCE_PAGE : GameManager::CREDITS_PAGE;
    // A book without this key is left alone; only a page it names itself must open.
    if (!settings.contains(key)) continue;
    std::string error;
    // Two steps share `error`: PageFor turns the setting into what to open, and PageUrl is asked
    // only if that is not empty, so the first reason survives.
    const std::string opens = SettingsPopup::PageFor(settings, book, page, error);
    std::string url;
    if (!opens.empty()) url = SettingsPopup::PageUrl(opens, resources_, error);
    // "kx" and "rv" take the build's own pages, which are the build's to ship.
    const std::string value(settings.find(key)->second.AsText().value_or(""));
    const bool ownPage = value != "kx" && value != "rv";
    const bool address = opens.starts_with("https://") || opens.starts_with("http://");
    // The disk is searched only for a page of the book's own inside the resources. For
    // "Pages/licence.html" that is the file of this path below resources_; a web address is not
    // looked up, and without a resources folder the question is left open.
    if (!url.empty() && ownPage && !address && !resources_.empty() &&
        !fs::is_regular_file(resources_ / opens))
      error = "the page \"" + opens + "\" is not in the built-in resources (" +
              resources_.string() + ")";
    // The one place that reports, whichever of the three steps above set the reason.
    if (!error.empty())
      problems.push_back(At(file.origin, lineOfKey(key)) + error +
                         ": give \"kx\" or \"rv\" (that book line's page), a page of the "
                         "built-in resources such as \"Pages/licence.html\", or an https:// "
                         "address");
  }
}

// Returns how many achievements there are, or 0 when the list does not read. CheckScenes raises a
// low number to the awarded count, so it can work with 0 too.
std::size_t BookChecker::CheckAchievements(std::vector<std::string>& problems) const {
  const BundleSource* bundle = Find(engine::ToLowerAscii(bookId_));
  Text file;
  if (!bundle || !ReadText(*bundle, "achievements", file, problems)) return 0;
  std::vector<Achievement> achievements;
  if (DataParser::ReadAchievements(file.text, file.origin, achievements, problems) !=
      DataParser::ReadResult::Read)
    return 0;
  // Too few are reported but still counted. The size test further down keeps entries 9 and 10 from
  // being read in a short list.
  if (achievements.size() < kAwardedAchievements)
    problems.push_back(file.origin + ": " + std::to_string(achievements.size()) +
                       " achievements, but the games award indices 0 to " +
                       std::to_string(kAwardedAchievements - 1));
  // The course achievements count finished places: 9 at "complete" or more,
  // 10 (the whole book) at more than "complete", so never at the place count.
  Text levels;
  std::vector<std::string> ignored;  // the level list's own problems are named by CheckLevelList
  if (achievements.size() >= kAwardedAchievements &&
      ReadText(*bundle, "zbLevel", levels, ignored)) {
    // One less than the lines, for the header. A list of 41 lines has 40 places: entry 9 may then
    // ask for at most 40, and entry 10 must say exactly 39.
    const auto places =
        static_cast<std::int32_t>(DataParser::SplitLevelData(levels.text).lines.size()) - 1;
    const std::int32_t some = achievements[9].complete, whole = achievements[10].complete;
    // An empty list gives -1 places and a lone header 0; neither is compared, as the level list's
    // own check reports them.
    if (places > 0 && some > places)
      problems.push_back(file.origin + ": entry 9 \"complete\" is " + std::to_string(some) +
                         ", but the course has " + std::to_string(places) +
                         " places, so it is never awarded: give it at most " +
                         std::to_string(places));
    // Wrong in both directions: a higher number is never passed, and a lower one gives the award
    // before the whole book is finished.
    if (places > 0 && whole != places - 1)
      problems.push_back(file.origin + ": entry 10 \"complete\" is " + std::to_string(whole) +
                         ": it is awarded when more places than that are finished, and the "
                         "course has " +
                         std::to_string(places) + ", so for the whole book it is " +
                         std::to_string(places - 1));
  }
  return achievements.size();
}

// Goes from the file as a whole to its lines and then to each line's card keys. Names found in the
// bundles are collected on the way and measured once at the end, however many lines use them.
void BookChecker::CheckLevelList(std::vector<std::string>& problems) const {
  const std::string main = engine::ToLowerAscii(bookId_);
  const std::string pictures = main + std::string(kPictureSuffix);
  const BundleSource* bundle = Find(main);
  Text file;
  if (!bundle || !ReadText(*bundle, "zbLevel", file, problems)) return;

  // A card's sound may be a special word's, as the game plays it.
  std::vector<SpecialWord> specialWords;
  // Without the resources the special words stay empty, and each card key is then taken as the
  // name of its own sound.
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
    // Enough fields alone do not make a node: column titles could be as many. Only if the first
    // field also reads as a number is the line taken for a node; IntField throws when it does not.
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
  // The header is passed to Course with the rest, so a node's number is its index in `lines`, and
  // its line in the file is one more.
  for (const Course::Problem& problem : course.Problems())
    problems.push_back(At(file.origin, problem.fileLine) + problem.message);
  // Uses the layout the settings ask for, so changing that setting can make this problem come or
  // go with the same level list.
  if (const std::optional<std::string> misfit =
          course.MisfitFor(MapLayout::For(Settings(), bookId_)))
    problems.push_back(file.origin + ": " + *misfit);

  std::vector<std::size_t> bareLineFeeds;
  // Kept as vectors, not sets, so the picture and sound problems come out in the order of the
  // level list.
  std::vector<std::string> pictureNames, soundNames;  // each once, in the order of the list
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t lineNo = i + 1;
    // The last line is exempt, as it may rightly end without a line break. The header is tested
    // here too, before the next line skips it.
    if (i + 1 < count && !list.hadCarriageReturn[i]) bareLineFeeds.push_back(lineNo);
    if (i == 0) continue;
    const std::string at = At(file.origin, lineNo);
    const bool last = i + 1 == count;
    const LevelLine& line = *course.Node(static_cast<std::int64_t>(i));
    // What the game plays through but reads wrongly, once the numbers read.
    if (course.Readable(static_cast<std::int64_t>(i))) {
      // Equal truth values are the error: a unit must not have the review type, and a review must
      // have it. A name with "Unit" and the type kReview gives true == true; a review's name with
      // a tap type gives false == false. Types outside the range are not judged here.
      if (line.unitType >= LevelLine::kSingleTap && line.unitType <= LevelLine::kReview &&
          line.IsUnit() == (line.unitType == LevelLine::kReview))
        problems.push_back(at + "\"" + line.unitName + "\" is a " +
                           (line.IsUnit() ? "unit" : "review") +
                           " by its name (\"Unit\" or \"Chapter\" in it makes a unit), but its "
                           "game type is " +
                           std::to_string(line.unitType));
      // The two tests together make -1 the mark of the last node and of no other.
      if (last && line.nextUnit != LevelLine::kLastNode)
        problems.push_back(at + "next is " + std::to_string(line.nextUnit) +
                           ", but the last node's must be -1");
      if (!last && line.nextUnit == LevelLine::kLastNode)
        problems.push_back(at + "next is -1, which only the last node may have");
    }
    // Stands outside the block above, so it also runs for a line whose numbers do not read.
    if (last && line.IsUnit())
      problems.push_back(at + "the last node is a unit, but the list must end in a review");
    // Empty keys do not count as cards, while a key written twice counts twice.
    const auto cards =
        static_cast<int>(std::count_if(line.cardKeys.begin(), line.cardKeys.end(),
                                       [](const std::string& key) { return !key.empty(); }));
    if (cards == 0) continue;  // a dead end the course names
    const bool read = course.Readable(static_cast<std::int64_t>(i));
    // The demand depends on the game type, so it is asked only for a line that reads; otherwise 0
    // is used and the test cannot fail. A drag-and-drop line with 3 cards gives 3 < 4 and is told
    // to have at least 4.
    if (const int shown = read ? CardsShown(line, static_cast<std::int32_t>(i)) : 0; cards < shown)
      problems.push_back(
          at + "\"" + line.unitName + "\" has " + std::to_string(cards) +
          (cards == 1 ? " card" : " cards") + ", but its game shows " + std::to_string(shown) +
          (line.unitType == LevelLine::kReview ? " on its belts" : " at once at its last stage") +
          ": give it at least " + std::to_string(shown));
    for (const std::string& key : line.cardKeys) {
      if (key.empty()) {
        problems.push_back(at + "an empty card key");
        continue;
      }
      const std::string who = at + "card key \"" + key + "\"";
      // Require comes first, so a missing picture is reported on each line that asks for it, while
      // the list receives only names that exist, each once.
      if (Require(pictures, ContentKind::Sprite, key, who, problems) &&
          std::find(pictureNames.begin(), pictureNames.end(), key) == pictureNames.end())
        pictureNames.push_back(key);
      // A special word replaces only the sound; the picture is still looked up by the card key.
      const SpecialWord* special = GameManager::SpecialWordFor(specialWords, key, bookId_);
      const std::string sound = special ? special->sound : key;
      if (Require(main, ContentKind::AudioClip, sound, special ? who + " (special word)" : who,
                  problems) &&
          std::find(soundNames.begin(), soundNames.end(), sound) == soundNames.end())
        soundNames.push_back(sound);
    }
  }
  // Runs after the loop, so that a picture or sound shared by several lines is loaded and reported
  // once.
  CheckPictures(pictureNames, problems);
  CheckSounds(soundNames, problems);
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

// The least number of cards a line needs for its game. `unitId` is the node's number in the list
// and matters only to reviews; 0 for an unknown type means no demand.
int BookChecker::CardsShown(const LevelLine& line, std::int32_t unitId) const {
  switch (line.unitType) {
    // The tap games show five robots at stage 3; the drag-and-drop game's
    // shelf has four places, filled at stages 2 and 3.
    case LevelLine::kSingleTap:
    case LevelLine::kDoubleTap: return 5;
    case LevelLine::kDragAndDrop: return 4;
    case LevelLine::kReview: {
      // As the review game sets up its belts: the first book line's reviews
      // have one belt, but for its review at node 12; every other book's two.
      const bool firstLine = engine::ToLowerAscii(bookId_).find("kx") != std::string::npos;
      // For the id "KX3", node 5 gets one belt and node 12 two. An id without "kx" anywhere in it
      // gets two at every node.
      const bool twoBelts = !firstLine || unitId == 12;
      return twoBelts ? ReviewGame::kTwoBeltRobots : ReviewGame::kOneBeltRobots;
    }
    default: return 0;
  }
}

// Measures the decoded texture, so it needs the lookup; without it nothing is said. The names come
// from the level list and have already been found in this bundle.
void BookChecker::CheckPictures(const std::vector<std::string>& names,
                                std::vector<std::string>& problems) const {
  const BundleSource* bundle = Find(engine::ToLowerAscii(bookId_) + std::string(kPictureSuffix));
  if (!lookup_ || !bundle) return;
  const int card = kCardPicturePixels;
  const std::string square = std::to_string(card) + "×" + std::to_string(card);
  for (const std::string& name : names) {
    const SourceEntry* entry = bundle->Find(name, ContentKind::Sprite);
    std::vector<std::string> ignored;  // a picture that does not decode is named by Validate
    const auto sprite = entry ? std::static_pointer_cast<const engine::Sprite>(
                                    lookup_->Load(*bundle, *entry, ignored))
                              : nullptr;
    // No sprite or no texture leaves nothing to measure.
    if (!sprite || !sprite->GetTexture()) continue;
    const int w = sprite->GetTexture()->Width(), h = sprite->GetTexture()->Height();
    const std::string size = std::to_string(w) + "×" + std::to_string(h) + " pixels";
    // The longer side alone decides about the size. The shorter is raised to at least 1, so that
    // the division below cannot be by zero.
    const int longest = std::max(w, h), shortest = std::max(1, std::min(w, h));
    // Shape goes before size: scaling a strip would not help it, so it gets only the advice about
    // its shape.
    if (static_cast<double>(longest) / shortest > kPictureShapeRatio) {
      // Adding half the divisor rounds to the nearest whole number: 900 by 200 gives (900 + 100) /
      // 200 = 5 for a true 4.5.
      problems.push_back(entry->origin + ": " + size + ", " +
                         std::to_string((longest + shortest / 2) / shortest) + " times as " +
                         (w > h ? "wide as high" : "high as wide") +
                         ": a card's picture is square, so this one shows as a thin strip; make "
                         "it about square (" +
                         square + "), with room around what it shows");
    } else if (longest > card * kPictureSizeFactor) {
      // Four bytes for each pixel: 2048 by 2048 takes 16 MB. Starting with 4.0 makes the whole
      // product a double, so large sides cannot overflow an int.
      const double megabytes = 4.0 * w * h / (1024.0 * 1024.0);
      problems.push_back(entry->origin + ": " + size + ", but a card shows its picture at most " +
                         square + ": scale it down to " + square + " (as it is it takes " +
                         std::to_string(static_cast<int>(megabytes + 0.5)) +
                         " MB of memory while its game plays)");
    } else if (longest < card / kPictureSizeFactor) {
      problems.push_back(entry->origin + ": " + size + ": a card shows its picture at " + square +
                         ", so this one shows blurred; give it " + square + " pixels");
    }
  }
}

// Works in two passes. The first names sounds that are empty or silent and drops them; the second
// compares the remaining ones with their median, which is known only when all have been measured.
void BookChecker::CheckSounds(const std::vector<std::string>& names,
                              std::vector<std::string>& problems) const {
  const BundleSource* bundle = Find(engine::ToLowerAscii(bookId_));
  if (!lookup_ || !bundle) return;
  const std::string book = engine::ToLowerAscii(bookId_);
  const std::string advice = "put the recording in books/" + book +
                             "/recordings/ for the build to level it, or record it again";
  struct Measured {
    // Points into the bundle's own list of entries, which must not change while the measurements
    // are in use.
    const SourceEntry* entry;
    double lufs;
  };
  std::vector<Measured> measured;
  char text[96];
  for (const std::string& name : names) {
    const SourceEntry* entry = bundle->Find(name, ContentKind::AudioClip);
    std::vector<std::string> ignored;  // a sound that does not decode is named by Validate
    const auto clip = entry ? std::static_pointer_cast<const engine::AudioClip>(
                                  lookup_->Load(*bundle, *entry, ignored))
                            : nullptr;
    if (!clip) continue;
    // Length is tested before loudness, so a sound that is too short is called empty and not
    // silent.
    if (clip->Length() < kShortestSeconds) {
      std::snprintf(text, sizeof text, "%.2f s", clip->Length());
      problems.push_back(entry->origin + ": an empty sound (" + text +
                         "): the card's word is never heard; record it again, or take the file "
                         "out for the build to say the word");
      continue;
    }
    const std::optional<double> peak = Loudness::PeakDb(*clip);
    const std::optional<double> lufs = Loudness::Integrated(*clip);
    // A sound that gives no peak or no loudness is treated like one below the limit. With no peak
    // to show, the message uses -120.
    if (!peak || !lufs || *peak < kSilentPeakDb) {
      std::snprintf(text, sizeof text, "%.0f dBFS", peak.value_or(-120.0));
      problems.push_back(entry->origin + ": a silent sound (its loudest sample is at " + text +
                         "): the card's word is never heard; " + advice);
      continue;
    }
    // Only audible sounds get here, so silent files cannot pull the median down.
    measured.push_back({entry, *lufs});
  }
  // Against the middle of the book's words: a few words are enough to know it.
  if (measured.size() < 3) return;
  std::vector<double> levels;
  for (const Measured& m : measured) levels.push_back(m.lufs);
  // Sorts only as far as the median needs. For an even number it is the upper of the two in the
  // middle: of -30, -20, -18 and -17 it is -18, and the first sound is then 12 LU too quiet. It
  // works on a copy, so `measured` keeps its order.
  std::nth_element(levels.begin(), levels.begin() + static_cast<std::ptrdiff_t>(levels.size() / 2),
                   levels.end());
  const double middle = levels[levels.size() / 2];
  for (const Measured& m : measured) {
    const double off = m.lufs - middle;
    // Measured in both directions, and a sound exactly at the limit still passes.
    if (std::fabs(off) <= kLoudnessSpreadLu) continue;
    std::snprintf(text, sizeof text, "%.1f LU %s than the book's words (%.1f LUFS, theirs %.1f)",
                  std::fabs(off), off < 0 ? "quieter" : "louder", m.lufs, middle);
    problems.push_back(m.entry->origin + ": " + text + ": " +
                       (off < 0 ? "a child strains to hear it; " : "it startles a child; ") +
                       advice);
  }
}

// The characters' names stand in the boot scene of the built-in resources, while their templates
// are in the animated bundle; this joins the two.
void BookChecker::CheckCharacters(std::vector<std::string>& problems) const {
  if (resources_.empty()) return;
  const fs::path path = resources_ / "Scenes" / "Splash.scene.json";
  std::ifstream in(path, std::ios::binary);
  // A file that does not open gives a null value and broken JSON a discarded one, so no exception
  // leaves here and the next test catches both.
  const nlohmann::json scene = in ? nlohmann::json::parse(in, nullptr, false) : nlohmann::json();
  if (!in || scene.is_discarded() || !scene.is_object()) {
    problems.push_back(path.string() + ": the boot scene is missing or not JSON");
    return;
  }
  bool found = false;
  Components(scene.value("objects", nlohmann::json::array()),
             [&](const std::string& type, const nlohmann::json& fields) {
               // Only the first SplashScript counts; `found` also tells the end of the method
               // whether there was one at all.
               if (type != "SplashScript" || found) return;
               found = true;
               const nlohmann::json names = fields.value("characterNames", nlohmann::json::array());
               // A wrong number is reported, but the names that are there are still looked up
               // below.
               if (!names.is_array() || names.size() != GameManager::kCharacterCount) {
                 problems.push_back(path.string() + ": SplashScript's characterNames holds " +
                                    std::to_string(names.is_array() ? names.size() : 0) +
                                    " names, but the boot loads " +
                                    std::to_string(GameManager::kCharacterCount) + " characters");
               }
               if (!names.is_array()) return;
               for (const nlohmann::json& name : names) {
                 // An entry that is not a text becomes "" and so asks for plain "Holder", which
                 // the message shows with an empty character name. A name "Ann" asks for
                 // "AnnHolder".
                 const std::string text = name.is_string() ? name.get<std::string>() : "";
                 Require(kAnimatedBundle, ContentKind::Template, text + "Holder",
                         path.string() + ": character \"" + text + "\"", problems);
               }
             });
  // Without this a scene that lost its script would pass in silence, since the visit above would
  // simply never act.
  if (!found) problems.push_back(path.string() + ": no SplashScript, so no character names");
}

// Walks the game's scene table, not the bundle's list, so a scene that the table lacks is not
// looked at. For each scene found it checks the assets its scripts ask for by name and then their
// achievement pictures.
void BookChecker::CheckScenes(std::size_t achievements, std::vector<std::string>& problems) const {
  const BundleSource* scenes = Find(kSceneBundle);
  if (!scenes) return;
  const std::string main = engine::ToLowerAscii(bookId_);
  // The games award a fixed range of indices even when the list is shorter or did not read, so the
  // demand never drops below it.
  const std::size_t pictures = std::max(achievements, kAwardedAchievements);
  // Keyed by bundle and name, so a missing asset is reported for the first scene that asks for it.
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
        // The loop stops at the first match because the order of the entries decides which scene
        // the game gets; a later one with the exact name would not be used.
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
    // Reported, but the checks go on with this scene, since it is the one that will really load.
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
                   // Turned into a bundle name only here, because the book's own picture bundle
                   // depends on the id and NamedAsks is shared by all books.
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
                   // Counts the filled places; a missing field counts as 0. With 20 needed, an
                   // array of 22 with one null has 21, which is enough, but it is still reported
                   // because 21 < 22 shows a gap.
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

// An empty result means that none of the steps found a problem. The order matters to the reader,
// as the causes that make later steps skip their work come first.
std::vector<std::string> BookChecker::Check() const {
  std::vector<std::string> problems;
  const std::string main = engine::ToLowerAscii(bookId_);
  // The one place that names a missing bundle. The later steps return quietly without it, so
  // leaving a name out here would hide its absence.
  for (const std::string& name :
       {std::string(kSceneBundle), std::string(kTemplateBundle), main + std::string(kPictureSuffix),
        std::string(kSharedPictureBundle), std::string(kAnimatedBundle), main})
    if (!Find(name))
      problems.push_back("no bundle \"" + name + "\": the game stops its boot without it");
  // Said once here, since the steps that need the folder simply skip those parts when it is not
  // given.
  if (resources_.empty())
    problems.push_back(
        "no built-in resources folder: the boot scene and the special words are in it");
  CheckSettings(problems);
  CheckLevelList(problems);
  // Kept for CheckScenes, which needs the number to know how many pictures a table must have.
  const std::size_t achievements = CheckAchievements(problems);
  CheckCharacters(problems);
  CheckScenes(achievements, problems);
  return problems;
}

}  // namespace wwbundle
