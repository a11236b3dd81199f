/*
 * Builds the scrolling practice list from three templates and the course, and plays the words
 * tapped in it. OnCreate requests the templates, and each callback stores its template and marks
 * it as arrived. The card's callback also takes the course and schedules InitScrollArea, so the
 * list is built once the delay has passed and all three requests have been answered. Each unit
 * gets a title line, and an unlocked one also a grid of cards. The cards send their taps back to
 * SayWord, which keeps one word playing at a time.
 */
#include "scenes/PracticeScene.h"

#include <exception>
#include <utility>

#include "assets/AssetLoadingManager.h"
#include "core/AudioManager.h"
#include "core/GameManager.h"
#include "core/GrownUpGate.h"
#include "core/LevelLine.h"
#include "core/Sound.h"
#include "core/WindowManager.h"
#include "engine/app/Application.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"
#include "engine/input/Input.h"
#include "engine/object/Scene.h"
#include "engine/object/World.h"
#include "engine/render/Camera.h"
#include "progress/UserDataManager.h"
#include "runtime/GameRuntime.h"
#include "scenes/PracticeCard.h"
#include "scenes/PracticeLine.h"

void PracticeScene::OnCreate() { RequestTemplates(); }

void PracticeScene::RequestTemplates() {
  AssetLoadingManager* assets = AssetLoadingManager::Instance();
  if (!assets) {
    GetLog().Error("PracticeScene: no AssetLoadingManager; the practice list stays empty");
    return;
  }
  // In this order; the card is asked for last and starts the wait.
  assets->LoadPrefabAsset(*this, "PracticeLine",
                          [this](TemplatePtr t) { OnPracticeLineLoad(std::move(t)); });
  assets->LoadPrefabAsset(*this, "GridHolder", [this](TemplatePtr t) { OnGridLoad(std::move(t)); });
  assets->LoadPrefabAsset(*this, "PracticeCard",
                          [this](TemplatePtr t) { OnPracticeCardLoad(std::move(t)); });
}

void PracticeScene::Start() {
  const UserDataManager* users = UserDataManager::Instance();
  if (users && users->currentUser) {
    // AddUnit compares against this copy, so it has to be filled before the list is built; later
    // changes to the manager's record do not reach the list.
    currentUser = *users->currentUser;
  } else {
    GetLog().Error("PracticeScene: no player record; the list shows a new player's units");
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
}

void PracticeScene::Update() {
  engine::Application* app = GameRuntime::Application();
  // The device's back key leaves the game, as it does on the map and in the games.
  if (app && app->GetInput().KeyReleasedThisFrame(engine::Key::Escape))
    GrownUpGate::QuitOnBackKey(*GetWorld());
}

void PracticeScene::OnPracticeLineLoad(TemplatePtr gO) {
  linePrefab = std::move(gO);
  lineArrived_ = true;
  Arrived();
}

void PracticeScene::OnGridLoad(TemplatePtr gO) {
  gridHolderPrefab = std::move(gO);
  gridArrived_ = true;
  Arrived();
}

void PracticeScene::OnPracticeCardLoad(TemplatePtr gO) {
  cardPrefab = std::move(gO);
  if (const GameManager* game = GameManager::Instance()) course = game->GetCourse();
  // Marks the request as answered, even when the template came back null. Waiting for a usable
  // template instead would hold up the whole list; BuildList reports the missing ones.
  cardArrived_ = true;
  Invoke("InitScrollArea", kBuildDelay);
  Arrived();
}

void PracticeScene::Arrived() {
  // Builds here only if the delay ran out first. Say the card arrives at 0.5 s, so InitScrollArea
  // runs at 1.5 s: a grid arriving at 1.2 s does nothing here and the list is built at 1.5 s,
  // while a grid arriving at 2.0 s finds buildAsked_ set and builds the list at once.
  if (AllArrived() && buildAsked_) BuildList();
}

void PracticeScene::InitScrollArea() {
  if (!AllArrived()) {
    // A template later than the second after the card's: the list waits for it.
    GetLog().Info("PracticeScene: waiting for the templates before building the list");
    buildAsked_ = true;
    return;
  }
  BuildList();
}

void PracticeScene::BuildList() {
  if (built_) return;
  // Set before any work, so a second call cannot append the same units again. It also stays set
  // when contentArea is missing, and the list is not tried again.
  built_ = true;
  buildAsked_ = false;
  const char* missing[] = {linePrefab ? nullptr : "PracticeLine",
                           gridHolderPrefab ? nullptr : "GridHolder",
                           cardPrefab ? nullptr : "PracticeCard"};
  for (const char* name : missing)
    if (name)
      GetLog().Error(std::string("PracticeScene: no template '") + name +
                     "'; the list shows the unit titles only");
  if (!contentArea.Get()) {
    GetLog().Error("PracticeScene: no contentArea; the practice list cannot be shown");
    return;
  }
  for (std::size_t i = 0; i < course.NodeCount(); ++i) AddUnit(i, course.Nodes()[i]);
}

engine::SceneObject* PracticeScene::Append(const TemplatePtr& original, engine::SceneObject& parent,
                                           const std::string& name) {
  engine::Scene* scene = parent.GetScene();
  if (!original || !scene) return nullptr;
  engine::SceneObject& copy = scene->Instantiate(original->Root(), &parent);
  copy.SetName(name);
  // Switched on explicitly, so the copy is active even if the template's root was not.
  copy.SetActive(true);
  return &copy;
}

void PracticeScene::AddUnit(std::size_t index, const LevelLine& line) {
  if (!line.IsUnit()) return;  // reviews are not practised
  engine::SceneObject& content = *contentArea.Get();
  // The index counts from zero over all course nodes, reviews included. With currentUnit 3, units
  // among nodes 0 to 2 are open and those from node 3 on are locked; with 0 every unit is locked.
  const bool locked = static_cast<std::int64_t>(index) >= currentUser.currentUnit;
  const std::string number = std::to_string(index);

  if (engine::SceneObject* title = Append(linePrefab, content, "Line" + number)) {
    if (PracticeLine* view = title->GetComponentInChildren<PracticeLine>(true))
      view->InitialiseLine(line.unitName, locked);
    else
      GetLog().Warning("PracticeScene: the PracticeLine template has no PracticeLine");
  }
  // A locked unit keeps its title but gets no cards.
  if (locked || !gridHolderPrefab || !cardPrefab) return;

  // A line too short to hold card keys was named when the course was read.
  std::vector<std::size_t> skipped;
  const std::vector<std::string> keys = line.DealtKeys(&skipped);
  for (const std::size_t at : skipped)
    GetLog().Warning("PracticeScene: level line " + std::to_string(index + 1) + " card key " +
                     std::to_string(at) + " is empty; skipped");
  // Leaves before the grid is made, so a unit without usable keys adds no empty grid.
  if (keys.empty()) return;

  engine::SceneObject* grid = Append(gridHolderPrefab, content, "Grid" + number);
  if (!grid) return;
  const GameManager* game = GameManager::Instance();
  for (const std::string& word : keys) {
    engine::SceneObject* cardObject = Append(cardPrefab, *grid, word);
    PracticeCard* card =
        cardObject ? cardObject->GetComponentInChildren<PracticeCard>(true) : nullptr;
    if (!card) {
      GetLog().Warning("PracticeScene: the PracticeCard template has no PracticeCard");
      continue;
    }
    // The key serves as spelling, sound name and picture name unless the game lists it as a
    // special word. That replaces the first two only; the picture is still looked up by the key.
    std::string spelling = word;
    std::string sound = word;
    if (game)
      if (const std::optional<SpecialWord> special = game->FindSpecialWord(word)) {
        spelling = special->spell;
        sound = special->sound;
      }
    card->SetSayer(*this, [this](const PracticeCard::Clip& clip) { SayWord(clip); });
    card->InitialiseItemCard(spelling, sound, word);
  }
}

void PracticeScene::SayWord(const std::shared_ptr<const engine::AudioClip>& clip) {
  // Fast taps must not pile words up: the word before stops first.
  if (lastWord_ && lastWord_->playing()) lastWord_->Finish();
  // Cleared before the early return, so a missing clip or a failed play leaves no finished word
  // behind.
  lastWord_.reset();
  AudioManager* audio = AudioManager::Main();
  if (!audio || !clip) return;
  try {
    lastWord_ = audio->PlayNewSound(clip, false, false, {});
  } catch (const std::exception& e) {
    GetLog().Error(std::string("PracticeScene: ") + e.what());
  }
}

void PracticeScene::BackToLevel() {
  const WindowManager* windows = WindowManager::Instance();
  // Ignores the tap while interaction is switched off; with no WindowManager the tap goes through.
  if (windows && !windows->gameUIInteractionEnabled) return;
  AudioManager::PlayClick(clickSnd, "PracticeScene");
  WindowManager::ChangeScene(WindowManager::GameScenes::levelselection);
}
