/*
 * Fills the trophy page once, at start, from a copy of the current player's record, and writes
 * nothing back. The review rows are cut down to those the course has and moved up to close the
 * gaps, then the achievement icons are matched to the record by index. Short or absent lists in
 * the record count as nothing earned.
 */
#include "scenes/TrophyScene.h"

#include <algorithm>
#include <exception>
#include <string>

#include "core/AudioManager.h"
#include "core/GameManager.h"
#include "core/GrownUpGate.h"
#include "core/WindowManager.h"
#include "engine/app/Application.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"
#include "engine/input/Input.h"
#include "engine/object/RectTransform.h"
#include "engine/object/World.h"
#include "engine/render/Camera.h"
#include "game/BaseGame.h"
#include "progress/UserDataManager.h"
#include "runtime/GameRuntime.h"

// The record is copied before the two Init methods run, because both read currentUser. The music
// needs a main camera with an audio source; without one the page opens silently.
void TrophyScene::Start() {
  const UserDataManager* users = UserDataManager::Instance();
  if (users && users->currentUser) {
    currentUser = *users->currentUser;
  } else {
    GetLog().Error("TrophyScene: no player record; nothing is shown as earned");
    currentUser = UserData();
  }
  if (currentUser.isMusicEnabled) {
    if (const engine::World* world = GetWorld()) {
      engine::Camera* camera = engine::Camera::Main(*world);
      engine::AudioSource* music =
          camera ? camera->Owner().GetComponent<engine::AudioSource>() : nullptr;
      if (music) music->Play();
    }
  }
  InitTrophies();
  InitAchievements();
}

void TrophyScene::Update() {
  engine::Application* app = GameRuntime::Application();
  // The device's back key leaves the game, as it does on the map and in the games.
  if (app && app->GetInput().KeyReleasedThisFrame(engine::Key::Escape))
    GrownUpGate::QuitOnBackKey(*GetWorld());
}

void TrophyScene::InitTrophies() {
  // An empty list for the reference below to bind to when the record has none, so it has to live
  // as long as that reference.
  const std::vector<std::int32_t> none;
  const std::vector<std::int32_t>& scores = currentUser.trophies ? *currentUser.trophies : none;
  if (scores.size() < UserData::kTrophyCount)
    GetLog().Warning("TrophyScene: the record has " + std::to_string(scores.size()) +
                     " review scores; the missing ones count as 0");
  // Only the rows of the book's own reviews, closed up from the top; without
  // a course to read, every row.
  const GameManager* game = GameManager::Instance();
  const std::vector<int> reviews = game ? game->GetCourse().ReviewNumbers() : std::vector<int>();
  // The places are all read before any row moves, as the loop below overwrites them. With reviews
  // 1 and 3 in the book, row 3 takes places[1], where row 2 stood.
  std::vector<engine::Vector2> places;
  for (const engine::Handle<TrophyCell>& handle : trophyCells)
    if (const TrophyCell* cell = handle.Get())
      if (const engine::RectTransform* rect = cell->Owner().GetRectTransform())
        places.push_back(rect->AnchoredPosition());
  std::size_t shown = 0;
  for (std::size_t i = 0; i < trophyCells.size(); ++i) {
    TrophyCell* cell = trophyCells[i].Get();
    if (!cell) continue;
    const int review = static_cast<int>(i) + 1;
    const bool inBook =
        reviews.empty() || std::find(reviews.begin(), reviews.end(), review) != reviews.end();
    cell->Owner().SetActive(inBook);
    if (!inBook) continue;
    if (engine::RectTransform* rect = cell->Owner().GetRectTransform();
        rect && shown < places.size())
      rect->SetAnchoredPosition(places[shown]);
    // Counts rows in the book only, so a hidden row uses up no place.
    ++shown;
    // A score the record lacks is a review not played yet.
    cell->InitTrophyCell(review, i < scores.size() ? scores[i] : 0);
  }
}

// Goes by the icons' count; texts and titles are looked up by the same index and may be fewer.
void TrophyScene::InitAchievements() {
  const std::vector<std::int32_t> none;
  const std::vector<std::int32_t>& earned =
      currentUser.achievements ? *currentUser.achievements : none;
  if (earned.size() < achievementIcons.size())
    GetLog().Warning("TrophyScene: the record has " + std::to_string(earned.size()) +
                     " achievements for " + std::to_string(achievementIcons.size()) +
                     " shown; the missing ones count as not earned");
  // Untimed, the stage clock's achievements cannot be earned: their place says so.
  const bool untimed = !PaceRunsOut(GameRuntime::CurrentPace());
  const auto timedOnly = [untimed](std::size_t i) {
    return untimed &&
           (i == BaseGame::kWithoutBonusAchievement || i == BaseGame::kHalfTimeLeftAchievement);
  };
  for (std::size_t i = 0; i < achievementIcons.size(); ++i) {
    // Just the value 1 counts as earned. The size test comes first so that a short record is not
    // read past its end.
    const bool got = i < earned.size() && earned[i] == 1;
    if (got) {
      // Dropping the material brings the colour back. An icon not earned keeps the material it
      // already had, as nothing here greys it.
      if (engine::Image* icon = achievementIcons[i].Get())
        icon->material = engine::ImageMaterial::None;
    } else if (timedOnly(i) && i < achievementTexts.size() && achievementTexts[i].Get()) {
      achievementTexts[i].Get()->text = kTimedGamesOnly;
    } else if (i < achievementTitles.size()) {
      // Also reached by a stage clock's achievement that has no text to write on.
      if (engine::SceneObject* title = achievementTitles[i].Get()) title->SetActive(false);
    }
  }
}

void TrophyScene::BackToLevel() {
  const WindowManager* windows = WindowManager::Instance();
  // Without a window manager the tap goes through.
  if (windows && !windows->gameUIInteractionEnabled) return;
  AudioManager::PlayClick(clickSnd, "TrophyScene");
  WindowManager::ChangeScene(WindowManager::GameScenes::levelselection);
}
