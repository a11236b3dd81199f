/*
 * Turns content text into game state in two layers. The static Read and Split functions work on
 * text alone and hand their result back, while the Parse methods clear one GameManager field, call
 * them and store what they return. For the plists, ReadRoot tells "no file" from "broken",
 * EntryReader fetches typed values and reports bad ones, and ReadList applies it to each entry of
 * an array. Plist values carry no positions, so line numbers come from a separate scan of the raw
 * text. The level list is only split here and has no broken outcome.
 */
#include "core/DataParser.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/GameManager.h"
#include "engine/assets/TextAsset.h"
#include "engine/base/Log.h"
#include "engine/io/PlistValue.h"
#include "engine/io/PropertyList.h"
#include "engine/object/World.h"

namespace {

// The log belongs to the world, so without a world the message is dropped.
void LogNoFile() {
  if (engine::World* world = GameRuntime::World()) world->GetLog().Info("No file");
}

std::string FileName(const engine::TextAsset& asset) {
  return asset.Name().empty() ? asset.Path() : asset.Name();
}

// "<file>:<line>: " or "<file>: " when the line is unknown.
std::string At(const std::string& file, std::size_t line) {
  return line == 0 ? file + ": " : file + ":" + std::to_string(line) + ": ";
}

std::size_t LineOfOffset(std::string_view text, std::size_t offset) {
  offset = std::min(offset, text.size());
  return 1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + offset, '\n'));
}

// The plist reader keeps no positions for values, so a value is placed by its
// key's text, searched from `from` (the start of its entry); 0 when not found.
std::size_t LineOfKey(std::string_view text, std::string_view key, std::size_t from) {
  // The tags are part of the search, so a longer key that merely contains this one does not match.
  const std::size_t at = text.find("<key>" + std::string(key) + "</key>", from);
  return at == std::string_view::npos ? 0 : LineOfOffset(text, at);
}

// The offsets of the top-level entries of the root array, in order: each
// "<dict" one level below the root's "<array".
std::vector<std::size_t> EntryOffsets(std::string_view text) {
  std::vector<std::size_t> offsets;
  const std::size_t root = text.find("<array");
  if (root == std::string_view::npos) return offsets;
  // Depth 0 means directly inside the root. In <array><dict><array/></dict><dict/></array> both
  // dicts are recorded, while the inner array is met at depth 1 and passed over.
  int depth = 0;
  for (std::size_t at = text.find('<', root + 1); at != std::string_view::npos;
       at = text.find('<', at + 1)) {
    const std::string_view rest = text.substr(at);
    const bool closing = rest.size() > 1 && rest[1] == '/';
    const bool open = rest.rfind("<dict", 0) == 0 || rest.rfind("<array", 0) == 0;
    const bool close = rest.rfind("</dict", 0) == 0 || rest.rfind("</array", 0) == 0;
    const std::size_t end = rest.find('>');
    const bool empty = end != std::string_view::npos && end > 0 && rest[end - 1] == '/';
    if (open && !closing) {
      if (depth == 0) offsets.push_back(at);
      // A self-closing tag has no end tag to bring the depth back down; counting it would make
      // every later entry look nested.
      if (!empty) ++depth;
    } else if (close) {
      if (depth == 0) break;  // the root array's own end
      --depth;
    }
  }
  return offsets;
}

// Root is the container the file must hold: a PlistDict for the settings, a PlistArray for the
// lists. A failed parse adds one problem. Only NotXml and BadValue make the file Broken; any other
// kind is NoFile, which the Parse methods log instead of throwing.
template <class Root>
DataParser::ReadResult ReadRoot(std::string_view text, const std::string& file, Root& root,
                                std::vector<std::string>& problems) {
  engine::PlistError error;
  if (engine::PropertyList::Parse(text, root, error)) return DataParser::ReadResult::Read;
  switch (error.kind) {
    case engine::PlistErrorKind::NotXml:
    case engine::PlistErrorKind::BadValue:
      problems.push_back(At(file, error.line) + error.message);
      return DataParser::ReadResult::Broken;
    default:
      problems.push_back(At(file, error.line) + error.message +
                         " (the game logs \"No file\" and reads nothing from it)");
      return DataParser::ReadResult::NoFile;
  }
}

// Typed reads of one entry; each problem names the file, the line and the key.
struct EntryReader {
  // The view and the two references point at the caller's data, so a reader must not outlive the
  // read that made it.
  std::string_view text;
  const std::string& file;
  std::string entry;     // "" for the settings, "entry 3 " for a list's entries
  std::size_t from = 0;  // where the entry begins in the text
  std::size_t entryLine = 0;
  // Being a reference, it lets the const methods below append to the caller's list.
  std::vector<std::string>& problems;

  // A missing key has no text of its own to locate, so the message gives the line where the entry
  // begins.
  const engine::PlistValue* Find(const engine::PlistDict& dict, std::string_view key) const {
    const engine::PlistValue* value = dict.Find(key);
    if (!value)
      problems.push_back(At(file, entryLine) + entry + "\"" + std::string(key) + "\" is missing");
    return value;
  }
  void WrongType(std::string_view key, const engine::PlistValue& value, const char* want) const {
    // Searching from the start of the entry keeps the same key in an earlier entry from giving its
    // line. If the key text is not found, the entry's own line is used.
    const std::size_t line = LineOfKey(text, key, from);
    problems.push_back(At(file, line ? line : entryLine) + entry + "\"" + std::string(key) +
                       "\" is " + std::string(engine::PlistTypeName(value.Type())) + ", not " +
                       want);
  }
  // Returns 0 for a missing or mistyped value as well as for a real 0. A caller that must tell
  // them apart compares the size of the problem list before and after.
  std::int32_t Int32(const engine::PlistDict& dict, std::string_view key) const {
    const engine::PlistValue* value = Find(dict, key);
    if (!value) return 0;
    if (std::optional<std::int32_t> number = value->AsInt32()) return *number;
    WrongType(key, *value, "integer");
    return 0;
  }
  std::string Text(const engine::PlistDict& dict, std::string_view key) const {
    const engine::PlistValue* value = Find(dict, key);
    if (!value) return {};
    if (std::optional<std::string_view> got = value->AsString()) return std::string(*got);
    WrongType(key, *value, "string");
    return {};
  }
};

// Reads every entry of a root array of dicts with `readEntry`.
template <class Record, class ReadEntry>
DataParser::ReadResult ReadList(std::string_view text, const std::string& file,
                                std::vector<Record>& out, std::vector<std::string>& problems,
                                ReadEntry readEntry) {
  out.clear();
  engine::PlistArray root;
  const DataParser::ReadResult result = ReadRoot(text, file, root, problems);
  if (result != DataParser::ReadResult::Read) return result;
  // The list may already hold messages from other files, so success is judged by whether it grows,
  // not by whether it is empty.
  const std::size_t before = problems.size();
  const std::vector<std::size_t> offsets = EntryOffsets(text);
  for (std::size_t i = 0; i < root.size(); ++i) {
    // Without a known offset the key search starts at the top of the text, and the entry line of 0
    // leaves the number out of the message.
    const std::size_t from = i < offsets.size() ? offsets[i] : 0;
    EntryReader reader{text,
                       file,
                       "entry " + std::to_string(i) + " ",
                       from,
                       i < offsets.size() ? LineOfOffset(text, from) : 0,
                       problems};
    const engine::PlistDict* dict = root[i].AsDict();
    // A wrong entry is reported and skipped, and the loop goes on so that one pass names every
    // problem. Entry numbers count from 0 in the root array; after a skip they no longer match
    // positions in `out`.
    if (!dict) {
      problems.push_back(At(file, reader.entryLine) + reader.entry + "is " +
                         std::string(engine::PlistTypeName(root[i].Type())) + ", not dict");
      continue;
    }
    out.push_back(readEntry(reader, *dict));
  }
  // On Broken, `out` still holds the records read, with 0 or empty text where a value failed, so
  // callers must go by the result.
  return problems.size() == before ? DataParser::ReadResult::Read : DataParser::ReadResult::Broken;
}

// A broken file stops the boot with its first problem.
void ThrowIfBroken(DataParser::ReadResult result, const std::vector<std::string>& problems) {
  // Callers run this before they move their result into the manager, so a throw leaves the field
  // empty.
  if (result == DataParser::ReadResult::Broken && !problems.empty())
    throw std::runtime_error(problems.front());
}

}  // namespace

// Each piece between line feeds becomes one line. For "a\r\nb\n" the first pass stores "a" and
// notes its carriage return, the second stores "b", and the third finds an empty rest and only
// sets endedInLineBreak. Blank lines in the middle are kept, because Course numbers its nodes by
// position.
DataParser::LevelText DataParser::SplitLevelData(std::string_view text) {
  LevelText out;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find('\n', start);
    std::string_view line = text.substr(start, end == std::string_view::npos ? end : end - start);
    // The test on `start` means wholly empty text still gives one empty line, which Course::Read
    // takes as the header, leaving no nodes.
    if (end == std::string_view::npos && line.empty() && start > 0) {
      out.endedInLineBreak = true;
      break;
    }
    const bool cr = !line.empty() && line.back() == '\r';
    if (cr) line.remove_suffix(1);
    out.lines.emplace_back(line);
    out.hadCarriageReturn.push_back(cr);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return out;
}

// The one rule for every setting: present, of its kind, and within its range, or the
// book is refused (the boot's error screen and check-book name the file and the key).
// A stage time of 0 or less would end every timed stage at once: the course could never
// be finished.
struct SettingRule {
  std::string_view key;
  bool text;
  std::int32_t minimum;  // integers only
};
// No int32 is below this, so the range check in ReadSettings cannot fail and zero or negative
// scores pass.
constexpr std::int32_t kAnyInteger = std::numeric_limits<std::int32_t>::min();
// Only keys with a row here reach the settings, so a new setting needs one. Problems are reported
// in row order, which decides the one the boot's exception names.
constexpr std::array<SettingRule, 7> kSettingRules = {{
    {GameManager::BOOKID, true, 0},
    {GameManager::REVIEW_SCORE_TIER1, false, kAnyInteger},
    {GameManager::REVIEW_SCORE_TIER2, false, kAnyInteger},
    {GameManager::REVIEW_SCORE_TIER3, false, kAnyInteger},
    {GameManager::REVIEW_SCORE_TIER4, false, kAnyInteger},
    {GameManager::STAGEB_TIME, false, 1},
    {GameManager::STAGEC_TIME, false, 1},
}};

DataParser::ReadResult DataParser::ReadSettings(std::string_view text, const std::string& file,
                                                Settings& out, std::vector<std::string>& problems) {
  out.clear();
  engine::PlistDict root;
  const ReadResult result = ReadRoot(text, file, root, problems);
  if (result != ReadResult::Read) return result;
  const std::size_t before = problems.size();
  // The root dict counts as the single entry: no entry name in the messages, and keys are searched
  // from the top of the text.
  const EntryReader reader{text, file, "", 0, LineOfOffset(text, text.find("<dict")), problems};
  for (const SettingRule& rule : kSettingRules) {
    if (rule.text) {
      out.emplace(rule.key, SettingValue::Text(reader.Text(root, rule.key)));
      continue;
    }
    // A missing or mistyped number comes back as 0, which is below a minimum of 1. Comparing the
    // count keeps such a key from getting a second message about its range.
    const std::size_t known = problems.size();
    const std::int32_t number = reader.Int32(root, rule.key);
    if (problems.size() == known && number < rule.minimum) {
      const std::size_t line = LineOfKey(text, rule.key, 0);
      problems.push_back(At(file, line ? line : reader.entryLine) + "\"" + std::string(rule.key) +
                         "\" is " + std::to_string(number) + ", but it must be at least " +
                         std::to_string(rule.minimum));
    }
    out.emplace(rule.key, SettingValue::Integer(number));
  }
  if (problems.size() == before) return ReadResult::Read;
  // Failed keys were stored as 0 or empty text above, so unlike the lists a broken read hands back
  // nothing.
  out.clear();
  return ReadResult::Broken;
}

DataParser::ReadResult DataParser::ReadAchievements(std::string_view text, const std::string& file,
                                                    std::vector<Achievement>& out,
                                                    std::vector<std::string>& problems) {
  // All six keys are required. The lambda returns a record even when one fails; ReadList notices
  // the failure by the longer problem list.
  return ReadList(text, file, out, problems,
                  [](const EntryReader& entry, const engine::PlistDict& dict) {
                    Achievement achievement;
                    achievement.id = entry.Int32(dict, "id");
                    achievement.name = entry.Text(dict, "name");
                    achievement.points = entry.Int32(dict, "points");
                    achievement.speed = entry.Int32(dict, "speed");
                    achievement.complete = entry.Int32(dict, "complete");
                    achievement.description = entry.Text(dict, "description");
                    return achievement;
                  });
}

DataParser::ReadResult DataParser::ReadSpecialWords(std::string_view text, const std::string& file,
                                                    std::vector<SpecialWord>& out,
                                                    std::vector<std::string>& problems) {
  // One missing or mistyped key among the four makes the whole file Broken, though the remaining
  // entries are still checked.
  return ReadList(text, file, out, problems,
                  [](const EntryReader& entry, const engine::PlistDict& dict) {
                    SpecialWord special;
                    special.key = entry.Text(dict, "key");
                    special.book = entry.Text(dict, "book");
                    special.sound = entry.Text(dict, "sound");
                    special.spell = entry.Text(dict, "spell");
                    return special;
                  });
}

void DataParser::ParseSettings(const engine::TextAsset* textAsset) {
  GameManager* manager = GameManager::Instance();
  if (!manager) return;
  // Emptied first so that a failed read leaves no settings of an earlier run.
  manager->settings.clear();
  if (!textAsset) return LogNoFile();
  std::vector<std::string> problems;
  // Filled apart from the manager, which therefore gets either the whole set or nothing.
  Settings working;
  const ReadResult result =
      ReadSettings(textAsset->Text(), FileName(*textAsset), working, problems);
  // The detailed message from ReadRoot is dropped here; the book check, calling ReadSettings
  // itself, still sees it.
  if (result == ReadResult::NoFile) return LogNoFile();
  ThrowIfBroken(result, problems);
  manager->settings = std::move(working);
}

void DataParser::ParseLevelData(const engine::TextAsset* textAsset) {
  GameManager* manager = GameManager::Instance();
  if (!manager) return;
  manager->SetLevelData({});
  if (!textAsset) return LogNoFile();
  // Any text can be split, so there is no result to check; bad lines are found when Course reads
  // them. The carriage return and line break notes are not passed on.
  manager->SetLevelData(SplitLevelData(textAsset->Text()).lines);
}

void DataParser::ParseAchievements(const engine::TextAsset* textAsset) {
  GameManager* manager = GameManager::Instance();
  if (!manager) return;
  manager->achievements.clear();
  if (!textAsset) return LogNoFile();
  std::vector<std::string> problems;
  std::vector<Achievement> working;
  const ReadResult result =
      ReadAchievements(textAsset->Text(), FileName(*textAsset), working, problems);
  if (result == ReadResult::NoFile) return LogNoFile();
  // Must come before the move: a broken read leaves partly filled records in `working`.
  ThrowIfBroken(result, problems);
  manager->achievements = std::move(working);
}

void DataParser::ParseSpecialWords(const engine::TextAsset* textAsset) {
  GameManager* manager = GameManager::Instance();
  if (!manager) return;
  // Cleared before the asset is looked at, so a missing file also removes the words of an earlier
  // read.
  manager->specialWords.clear();
  if (!textAsset) return LogNoFile();
  std::vector<std::string> problems;
  std::vector<SpecialWord> working;
  const ReadResult result =
      ReadSpecialWords(textAsset->Text(), FileName(*textAsset), working, problems);
  if (result == ReadResult::NoFile) return LogNoFile();
  ThrowIfBroken(result, problems);
  manager->specialWords = std::move(working);
}
