// The notification names that the shipped scenes and templates set on their
// dispatchers, timers, meters and animated objects are names the code
// observes: a misspelt one in a file (or in a generator) would post to no one.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "core/NotificationNames.h"
#include "engine/assets/Bundle.h"

namespace {

// The fields whose text is posted as a notification's name.
const std::set<std::string> kNameFields = {
    "touchDownEventToDispatch", "touchUpEventToDispatch", "touchDragEventToDispatch",
    "timerUpNotificationName",  "animEndEventToDispatch", "scoreAchieveNotificationName",
};

struct PostedName {
  std::string where;  // bundle, entry and field
  std::string name;
};

void CollectNames(const nlohmann::json& node, const std::string& where,
                  std::vector<PostedName>& out) {
  if (node.is_object()) {
    for (const auto& [key, value] : node.items()) {
      if (kNameFields.count(key) && value.is_string() && !value.get<std::string>().empty())
        out.push_back({where + " " + key, value.get<std::string>()});
      else
        CollectNames(value, where, out);
    }
  } else if (node.is_array()) {
    for (const auto& item : node) CollectNames(item, where, out);
  }
}

std::vector<PostedName> NamesInShippedFiles() {
  std::vector<PostedName> names;
  for (const auto& file : std::filesystem::directory_iterator(WW_STREAMING_ASSETS_DIR)) {
    std::string error;
    const auto bundle = engine::Bundle::Open(file.path().string(), error);
    EXPECT_NE(bundle, nullptr) << error;
    if (!bundle) continue;
    for (const auto& entry : bundle->Entries()) {
      if (!entry.path.ends_with(".scene.json") && !entry.path.ends_with(".template.json")) continue;
      std::vector<std::uint8_t> bytes;
      const bool read = bundle->Read(entry, bytes, error);
      EXPECT_TRUE(read) << error;
      if (!read) continue;
      const auto json = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
      EXPECT_FALSE(json.is_discarded()) << entry.path;
      CollectNames(json, bundle->FileName() + ":" + entry.path, names);
    }
  }
  return names;
}

bool Known(const std::string& name) {
  const auto& all = NotificationNames::kAll;
  return std::find(all.begin(), all.end(), name) != all.end();
}

TEST(NotificationNames, EveryNameTheShippedFilesPostIsOneTheCodeObserves) {
  const std::vector<PostedName> names = NamesInShippedFiles();
  std::set<std::string> seen;
  for (const PostedName& posted : names) {
    EXPECT_TRUE(Known(posted.name)) << posted.where << " posts \"" << posted.name << "\"";
    seen.insert(posted.name);
  }
  // The files do set them: each name a scene or template posts is found.
  for (const char* name :
       {NotificationNames::kOnUnitTap, NotificationNames::kOnBaseTap,
        NotificationNames::kOnCharacterTap, NotificationNames::kOnCharacterAnimEnd,
        NotificationNames::kOnWeightAnimEnd, NotificationNames::kOnTutorialTap,
        NotificationNames::kOnBonusTap, NotificationNames::kOnSpeakerTap,
        NotificationNames::kOnTimerUp, NotificationNames::kOnRoundTimerUp,
        NotificationNames::kOnScoreAchieved, NotificationNames::kOnPopupTap})
    EXPECT_TRUE(seen.count(name)) << "no shipped file posts " << name;
}

}  // namespace
