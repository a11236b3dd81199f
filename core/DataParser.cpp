#include "core/DataParser.h"

#include <cstdint>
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

void LogNoFile() {
  if (engine::World* world = GameRuntime::World()) world->GetLog().Info("No file");
}

std::string FileName(const engine::TextAsset& asset) {
  return asset.Name().empty() ? asset.Path() : asset.Name();
}

// True with the root container read. False (the caller logs "No file") when
// there is no asset or it is not a version 1.0 plist of that container; a
// document that is not XML or holds a malformed value is broken content.
template <class Root>
bool ReadRoot(const engine::TextAsset* asset, Root& root) {
  if (!asset) return false;
  engine::PlistError error;
  if (engine::PropertyList::Parse(asset->Text(), root, error)) return true;
  switch (error.kind) {
    case engine::PlistErrorKind::NotXml:
    case engine::PlistErrorKind::BadValue:
      throw std::runtime_error(FileName(*asset) + ": " + error.ToString());
    default: return false;
  }
}

// Typed reads of one entry; `where` names the file and the entry.
std::int32_t RequireInt32(const engine::PlistDict& dict, std::string_view key,
                          const std::string& where) {
  const engine::PlistValue* value = dict.Find(key);
  if (!value) throw std::runtime_error(where + ": \"" + std::string(key) + "\" is missing");
  if (std::optional<std::int32_t> number = value->AsInt32()) return *number;
  throw std::runtime_error(where + ": \"" + std::string(key) + "\" is " +
                           std::string(engine::PlistTypeName(value->Type())) + ", not integer");
}

std::string RequireString(const engine::PlistDict& dict, std::string_view key,
                          const std::string& where) {
  const engine::PlistValue* value = dict.Find(key);
  if (!value) throw std::runtime_error(where + ": \"" + std::string(key) + "\" is missing");
  if (std::optional<std::string_view> text = value->AsString()) return std::string(*text);
  throw std::runtime_error(where + ": \"" + std::string(key) + "\" is " +
                           std::string(engine::PlistTypeName(value->Type())) + ", not string");
}

const engine::PlistDict& RequireDict(const engine::PlistValue& value, const std::string& where) {
  if (const engine::PlistDict* dict = value.AsDict()) return *dict;
  throw std::runtime_error(where + " is " + std::string(engine::PlistTypeName(value.Type())) +
                           ", not dict");
}

std::string EntryName(const engine::TextAsset& asset, std::size_t index) {
  return FileName(asset) + " entry " + std::to_string(index);
}

}  // namespace

void DataParser::ParseSettings(const engine::TextAsset* textAsset) {
  GameManager* manager = GameManager::Instance();
  if (!manager) return;
  // Emptied first so that a failed read leaves no settings of an earlier run.
  manager->settings.clear();
  engine::PlistDict root;
  if (!ReadRoot(textAsset, root)) {
    LogNoFile();
    return;
  }
  const std::string file = FileName(*textAsset);
  std::map<std::string, SettingValue, std::less<>> working;
  working.emplace(GameManager::BOOKID,
                  SettingValue::Text(RequireString(root, GameManager::BOOKID, file)));
  for (std::string_view key : {GameManager::REVIEW_SCORE_TIER1, GameManager::REVIEW_SCORE_TIER2,
                               GameManager::REVIEW_SCORE_TIER3, GameManager::REVIEW_SCORE_TIER4,
                               GameManager::STAGEB_TIME, GameManager::STAGEC_TIME}) {
    working.emplace(key, SettingValue::Integer(RequireInt32(root, key, file)));
  }
  manager->settings = std::move(working);
}

void DataParser::ParseLevelData(const engine::TextAsset* textAsset) {
  GameManager* manager = GameManager::Instance();
  if (!manager) return;
  manager->levelData.clear();
  if (!textAsset) {
    LogNoFile();
    return;
  }
  // Split at "\n" only: a list written with CRLF keeps its carriage returns,
  // which the game controller relies on when it trims the last card key.
  const std::string& text = textAsset->Text();
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  lines.push_back(text.substr(start));
  manager->levelData = std::move(lines);
}

void DataParser::ParseAchievements(const engine::TextAsset* textAsset) {
  GameManager* manager = GameManager::Instance();
  if (!manager) return;
  manager->achievements.clear();
  engine::PlistArray root;
  if (!ReadRoot(textAsset, root)) {
    LogNoFile();
    return;
  }
  std::vector<Achievement> working;
  working.reserve(root.size());
  for (std::size_t i = 0; i < root.size(); ++i) {
    const std::string where = EntryName(*textAsset, i);
    const engine::PlistDict& entry = RequireDict(root[i], where);
    Achievement achievement;
    achievement.id = RequireInt32(entry, "id", where);
    achievement.name = RequireString(entry, "name", where);
    achievement.points = RequireInt32(entry, "points", where);
    achievement.speed = RequireInt32(entry, "speed", where);
    achievement.complete = RequireInt32(entry, "complete", where);
    achievement.description = RequireString(entry, "description", where);
    working.push_back(std::move(achievement));
  }
  manager->achievements = std::move(working);
}

void DataParser::ParseSpecialWords(const engine::TextAsset* textAsset) {
  GameManager* manager = GameManager::Instance();
  if (!manager) return;
  manager->specialWords.clear();
  engine::PlistArray root;
  if (!ReadRoot(textAsset, root)) {
    LogNoFile();
    return;
  }
  std::vector<SpecialWord> working;
  working.reserve(root.size());
  for (std::size_t i = 0; i < root.size(); ++i) {
    const std::string where = EntryName(*textAsset, i);
    const engine::PlistDict& entry = RequireDict(root[i], where);
    SpecialWord special;
    special.key = RequireString(entry, "key", where);
    special.book = RequireString(entry, "book", where);
    special.sound = RequireString(entry, "sound", where);
    special.spell = RequireString(entry, "spell", where);
    working.push_back(std::move(special));
  }
  manager->specialWords = std::move(working);
}
