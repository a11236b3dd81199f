#include "scenes/LevelScene.h"

#include <algorithm>

#include "core/AudioManager.h"
#include "core/GameManager.h"
#include "core/GrownUpGate.h"
#include "core/LevelLine.h"
#include "core/MapLayout.h"
#include "core/NotificationNames.h"
#include "core/WindowManager.h"
#include "engine/app/Application.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"
#include "engine/input/Input.h"
#include "engine/object/RectTransform.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/render/Camera.h"
#include "engine/tween/Ease.h"
#include "engine/ui/ScrollRect.h"
#include "grownups/PlayTime.h"
#include "progress/UserDataManager.h"
#include "runtime/GameRuntime.h"
#include "wordmemory/WordMemoryKeeper.h"

namespace {

using UnitStates = UnitNode::UnitStates;

// The node to play next sits this far across the screen when the map opens,
// and the scroll ends this far past the last node.
constexpr float kNextNodeAcross = 0.4f;
constexpr float kCourseEndMargin = 460;
// The running water (a spout and its tank) stands this far past the last node.
constexpr float kWaterAfterLast = 260;

void SetActive(const engine::Handle<engine::SceneObject>& object, bool active) {
  if (engine::SceneObject* o = object.Get()) o->SetActive(active);
}

// The state of node index i by the player's record; a completedUnits list
// shorter than currentUnit reads its missing entries as 0.
UnitStates StateOf(const UserData& user, std::size_t i) {
  // currentUnit counts from 1 while i counts from 0. With currentUnit 3, indexes 0 to 2 are open,
  // index 2 being the one in play, and index 3 is the first locked one.
  if (static_cast<std::int64_t>(i) >= user.currentUnit) return UnitStates::locked;
  const bool done =
      user.completedUnits && i < user.completedUnits->size() && (*user.completedUnits)[i] == 1;
  return done ? UnitStates::completed : UnitStates::unlocked;
}

}  // namespace

void LevelScene::OnCreate() {
  SetActive(levelSeqHolderRV, false);
  SetActive(levelSeqHolderKX, false);
  SetActive(levelSeqHolderRVWelcome, false);

  const UserDataManager* users = UserDataManager::Instance();
  if (users && users->currentUser) {
    currentUser = *users->currentUser;
  } else {
    // The map still opens, as for a new player, so the child is not stuck.
    GetLog().Error("LevelScene: no player record; the map shows a new player's course");
    currentUser = UserData();
  }

  // The book's settings name its map; a book without the key goes by its id.
  const GameManager* game = GameManager::Instance();
  std::string problem;
  const MapLayout& layout = MapLayout::For(game ? game->settings : DataParser::Settings(),
                                           currentUser.bookId.value_or(""), &problem);
  if (!problem.empty()) GetLog().Error("LevelScene: " + problem);
  engine::Vector3 tapEnd{56, 0, 0};
  if (&layout == &MapLayout::kFirstLine) {
    SetActive(levelSeqHolderKX, true);
    tapEnd = {0, 0, 0};
  } else if (&layout == &MapLayout::kWelcome) {
    GetLog().Info("This is RV1");
    SetActive(levelSeqHolderRVWelcome, true);
    useRVWelcome = true;
  } else {
    SetActive(levelSeqHolderRV, true);
    useRV = true;
  }
  if (engine::SceneObject* holder = tapEndHolder.Get())
    holder->GetTransform().SetLocalPosition(tapEnd);
}

void LevelScene::Start() {
  // The child's daily time is counted from the map on; its break shows here.
  if (engine::World* world = GetWorld()) PlayTime::Ensure(*world);
  if (SettingsPopup* popup = settingsPopup.Get()) popup->Owner().SetActive(false);
  // The word memory keeps the time played from the map on, not only in games.
  WordMemoryKeeper::Instance();

  if (currentUser.isMusicEnabled) {
    if (const engine::World* world = GetWorld()) {
      engine::Camera* camera = engine::Camera::Main(*world);
      engine::AudioSource* music =
          camera ? camera->Owner().GetComponent<engine::AudioSource>() : nullptr;
      if (music) music->Play();
    }
  }

  ReleaseSmoke();
  InvokeRepeating("ReleaseSmoke", kSmokeInterval, kSmokeInterval);

  if (const GameManager* game = GameManager::Instance()) course = game->GetCourse();
  InitialiseNodes();

  Observe(NotificationNames::kOnBaseTap, [this](const engine::Notification&) { OnBaseTap(); });
  Observe(NotificationNames::kOnResumeGame,
          [this](const engine::Notification&) { OnResumeGame(); });
}

void LevelScene::Update() {
  engine::Application* app = GameRuntime::Application();
  // The device's back key leaves the game from its hub, once a grown-up answers the gate.
  if (app && app->GetInput().KeyReleasedThisFrame(engine::Key::Escape)) {
    GetLog().Info("LevelScene: back key");
    GrownUpGate::QuitOnBackKey(*GetWorld());
  }
}

// Tests the flags in the same order as the table choices in InitialiseNodes, so the holder and the
// node tables belong to the same layout.
engine::SceneObject* LevelScene::ChosenHolder() const {
  if (useRV) return levelSeqHolderRV.Get();
  if (useRVWelcome) return levelSeqHolderRVWelcome.Get();
  return levelSeqHolderKX.Get();
}

const std::vector<engine::Handle<UnitNode>>& LevelScene::AllNodesShown() const {
  return useRV ? allNodesRV : useRVWelcome ? allNodesRVWelcome : allNodes;
}

void LevelScene::InitialiseNodes() {
  // Copies: filling the map never changes the scene's own tables.
  std::vector<engine::Handle<UnitNode>> all = AllNodesShown();
  std::vector<engine::Handle<UnitNode>> units = useRV          ? unitNodesRV
                                                : useRVWelcome ? unitNodesRVWelcome
                                                               : unitNodes;
  std::vector<engine::Handle<ReviewNode>> reviews = useRV          ? reviewNodesRV
                                                    : useRVWelcome ? reviewNodesRVWelcome
                                                                   : reviewNodes;

  const std::size_t lines = course.NodeCount();
  if (lines >= 1) {
    // More lines of a kind than the layout has stops: the rest are not shown,
    // and the map is told once, with both counts.
    if (course.UnitCount() > units.size())
      GetLog().Error("LevelScene: the level list has " + std::to_string(course.UnitCount()) +
                     " unit lines but the map has " + std::to_string(units.size()) +
                     " unit nodes; the later units are not shown");
    if (course.ReviewCount() > reviews.size())
      GetLog().Error("LevelScene: the level list has " + std::to_string(course.ReviewCount()) +
                     " review lines but the map has " + std::to_string(reviews.size()) +
                     " review nodes; the later reviews are not shown");

    std::size_t k = 0;
    std::size_t j = 0;
    bool allCompleted = true;
    for (std::size_t i = 0; i < lines; ++i) {
      const LevelLine& line = course.Nodes()[i];
      // The node's place in the list is its unit id; a valid line's index says
      // the same, and a wrong one must not send the tap to another node.
      const auto id = static_cast<std::int32_t>(i + 1);
      const bool unit = line.IsUnit();
      // The node this line fills; a line that cannot be read still keeps its
      // place, so the nodes after it show their own lines.
      const std::size_t slot = unit ? k++ : j++;
      if (!course.Readable(id)) {
        // Said once when the course was read; the node keeps the scene's look
        // and the course cannot count as done.
        allCompleted = false;
        continue;
      }
      const UnitStates state = StateOf(currentUser, i);
      if (state != UnitStates::completed) allCompleted = false;

      if (unit) {
        if (slot < units.size())
          if (UnitNode* node = units[slot].Get())
            node->InitUnit(line.nodeText, id, line.unitType, state, false);
      } else {
        if (slot < reviews.size())
          if (ReviewNode* node = reviews[slot].Get()) node->InitReview(id, line.nodeText, state);
      }
      if (i > 0 && i - 1 < all.size())
        if (UnitNode* previous = all[i - 1].Get()) previous->SetNextUnitType(line.unitType);
    }
    if (!allCompleted) {
      SetActive(waterFlow, false);
      SetActive(waterInside, false);
    }
    FitCourse(units, reviews, std::min(k, units.size()), std::min(j, reviews.size()), lines);
  }

  Observe(NotificationNames::kOnUnitTap,
          [this](const engine::Notification& note) { OnUnitTap(note); });
}

void LevelScene::FitCourse(const std::vector<engine::Handle<UnitNode>>& units,
                           const std::vector<engine::Handle<ReviewNode>>& reviews,
                           std::size_t usedUnits, std::size_t usedReviews, std::size_t lines) {
  auto hide = [](UnitNode& node) {
    node.Owner().SetActive(false);
    if (engine::Image* pipe = node.prevPipeImg.Get()) pipe->Owner().SetActive(false);
    if (engine::Image* handle = node.handleImg.Get()) handle->Owner().SetActive(false);
  };
  for (std::size_t i = usedUnits; i < units.size(); ++i)
    if (UnitNode* node = units[i].Get()) hide(*node);
  for (std::size_t i = usedReviews; i < reviews.size(); ++i)
    if (ReviewNode* node = reviews[i].Get()) hide(*node);
  // The water inside has one piece per pipe, piece i in the pipe into node i.
  if (engine::SceneObject* water = waterInside.Get()) {
    const auto& pieces = water->Children();
    for (std::size_t i = lines; i < pieces.size(); ++i) pieces[i]->SetActive(false);
  }

  engine::SceneObject* holder = ChosenHolder();
  engine::ScrollRect* scroll =
      holder ? holder->GetComponentInParent<engine::ScrollRect>() : nullptr;
  engine::RectTransform* content = scroll ? scroll->content.Get() : nullptr;
  engine::RectTransform* view = scroll ? scroll->Viewport() : nullptr;
  if (!content || !view) return;

  // The course ends at its last shown node; the node to play next comes into view.
  float lastX = 0;
  float nextX = 0;
  auto consider = [&](const UnitNode& node) {
    const engine::RectTransform* rect = node.Owner().GetRectTransform();
    if (!rect) return;
    const float x = rect->AnchoredPosition().x;
    lastX = std::max(lastX, x);
    if (node.UnitId() == currentUser.currentUnit) nextX = x;
  };
  for (std::size_t i = 0; i < usedUnits; ++i)
    if (const UnitNode* node = units[i].Get()) consider(*node);
  for (std::size_t i = 0; i < usedReviews; ++i)
    if (const ReviewNode* node = reviews[i].Get()) consider(*node);
  if (nextX == 0 && currentUser.currentUnit > 0) nextX = lastX;  // past the last node

  if (engine::SceneObject* flow = waterFlow.Get())
    if (engine::RectTransform* rect = flow->GetRectTransform();
        rect && rect->Parent() == static_cast<engine::Transform*>(content)) {
      engine::Vector2 at = rect->AnchoredPosition();
      at.x = lastX + kWaterAfterLast;
      rect->SetAnchoredPosition(at);
    }

  const float viewWidth = view->LocalRect().width;
  engine::Vector2 size = content->sizeDelta;
  size.x = std::max(viewWidth, lastX + kCourseEndMargin);
  content->sizeDelta = size;
  engine::Vector2 at = content->AnchoredPosition();
  at.x = -(nextX - viewWidth * kNextNodeAcross);
  content->SetAnchoredPosition(at);
  scroll->StopMovement();
  scroll->ClampContent();
}

// A missing audio manager or clip is passed over in silence, so the caller's action goes on
// without the sound.
void LevelScene::PlayClip(const std::shared_ptr<const engine::AudioClip>& clip) const {
  AudioManager* audio = AudioManager::Main();
  if (!audio || !clip) return;
  audio->PlayNewSound(clip, false, false, {});
}

void LevelScene::OnUnitTap(const engine::Notification& note) {
  WindowManager* windows = WindowManager::Instance();
  if (!windows || !windows->gameInteractionEnabled) return;

  // The dispatcher may sit on any part of the node's art: the node is the
  // nearest UnitNode from the sender up.
  auto* sender = dynamic_cast<engine::SceneObject*>(note.sender.Get());
  UnitNode* node = nullptr;
  for (engine::SceneObject* o = sender; o && !node; o = o->Parent())
    node = o->GetComponent<UnitNode>();
  if (!node) {
    GetLog().Warning("LevelScene: OnUnitTap from " +
                     (sender ? sender->Name() : std::string("an object that is gone")) +
                     " with no UnitNode on it or above it; ignored");
    return;
  }
  // A finger that dragged the map ends its drag on a node: that scrolls, it
  // does not open the game.
  if (const auto* scroll = node->Owner().GetComponentInParent<engine::ScrollRect>();
      scroll && scroll->IsDragging())
    return;
  if (node->CurrentState() == UnitStates::locked) {
    // Not yet: the node shakes with the soft click, so the tap is not lost on the child.
    node->Wobble();
    PlayClip(clickSnd);
    return;
  }

  PlayClip(levelTapSnd);
  GameManager* game = GameManager::Instance();
  if (!game) {
    GetLog().Error("LevelScene: no GameManager; the node cannot open its game");
    return;
  }
  game->selectedUnit = node->UnitId();
  game->currentUnitType = node->UnitType();
  game->selectedDifficulty = 1;
  if (currentUser.currentUnit == game->selectedUnit)
    game->selectedDifficulty = currentUser.currentStage;
  AddWhiteWipeOut();
}

void LevelScene::AddWhiteWipeOut() {
  WindowManager* windows = WindowManager::Instance();
  if (windows) {
    // The flags are read before DisableInteractionState changes them. LoadGame writes them back by
    // the same indexes when no game can be opened.
    flagsBeforeWipe_[0] = windows->gameInteractionEnabled;
    flagsBeforeWipe_[1] = windows->gameUIInteractionEnabled;
    flagsBeforeWipe_[2] = windows->gamePopupInteractionEnabled;
    windows->DisableInteractionState();
  }
  engine::SceneObject* wipe = transitionOut.Get();
  if (!wipe) {
    GetLog().Warning("LevelScene: no transitionOut; opening the game without the wipe");
    LoadGame();
    return;
  }
  // The position is recorded on the first wipe only, before the tween moves the object, so that
  // LoadGame can return it to its true start.
  if (!wipeStartKnown_) {
    wipeStart_ = wipe->GetTransform().LocalPosition();
    wipeStartKnown_ = true;
  }
  engine::TweenOptions options;
  options.time = kWipeSeconds;
  options.ease = engine::Ease::Linear;
  // Local coordinates match wipeStart_, which is also a local position.
  options.local = true;
  options.onComplete = [this] { LoadGame(); };
  MoveTo(*wipe, engine::Axes{.y = kWipeEndY}, options);
}

// Runs when the wipe completes, or directly when there is no wipe object. Interaction is off by
// then, so the failing branch must undo both the cover and the flags.
void LevelScene::LoadGame() {
  GameManager* game = GameManager::Instance();
  // A missing GameManager gives type 0, which the range check rejects, so game is not null once
  // that check has passed.
  const std::int32_t type = game ? game->currentUnitType : 0;
  if (type < LevelLine::kSingleTap || type > LevelLine::kReview) {
    // No game plays this type: the map comes back as it was, never covered and dead.
    GetLog().Error("LevelScene: unit " + std::to_string(game ? game->selectedUnit : 0) +
                   " has game type " + std::to_string(type) + ", not 1 to 4; no game is opened");
    if (engine::SceneObject* wipe = transitionOut.Get(); wipe && wipeStartKnown_)
      wipe->GetTransform().SetLocalPosition(wipeStart_);
    if (WindowManager* windows = WindowManager::Instance()) {
      windows->gameInteractionEnabled = flagsBeforeWipe_[0];
      windows->gameUIInteractionEnabled = flagsBeforeWipe_[1];
      windows->gamePopupInteractionEnabled = flagsBeforeWipe_[2];
    }
    return;
  }
  game->isReloading = false;
  // The order is the mapping: type 1 takes entry 0, game1, and type 4 takes entry 3, game4. A new
  // type needs both an entry here and a wider range check above.
  static constexpr WindowManager::GameScenes kGames[] = {
      WindowManager::GameScenes::game1, WindowManager::GameScenes::game2,
      WindowManager::GameScenes::game3, WindowManager::GameScenes::game4};
  WindowManager::ChangeScene(kGames[type - 1]);
}

// The map's buttons obey gameUIInteractionEnabled, whereas the nodes and the base obey
// gameInteractionEnabled, so the two groups can be blocked separately.
void LevelScene::LoadPractice() {
  const WindowManager* windows = WindowManager::Instance();
  if (!windows || !windows->gameUIInteractionEnabled) return;
  PlayClip(clickSnd);
  WindowManager::ChangeScene(WindowManager::GameScenes::practice);
}

void LevelScene::LoadTrophy() {
  const WindowManager* windows = WindowManager::Instance();
  if (!windows || !windows->gameUIInteractionEnabled) return;
  PlayClip(clickSnd);
  WindowManager::ChangeScene(WindowManager::GameScenes::trophy);
}

void LevelScene::ShowSettings() {
  WindowManager* windows = WindowManager::Instance();
  if (!windows || !windows->gameUIInteractionEnabled) return;
  PlayClip(clickSnd);
  // The state set by ShowPopup has to be paired with a RevertInteractionState. That comes from
  // SlowResume after an OnResumeGame notice, or from the branch below when there is no popup.
  windows->ShowPopup();
  if (SettingsPopup* popup = settingsPopup.Get()) {
    // The display is refreshed while the popup is still hidden, so it does not appear with old
    // values.
    popup->UpdateDisplay();
    popup->Owner().SetActive(true);
  } else {
    // Without a popup nothing would give the taps back: restore them at once.
    GetLog().Warning("LevelScene: no settingsPopup to show");
    windows->RevertInteractionState();
  }
}

void LevelScene::OnResumeGame() {
  PlayClip(clickSnd);
  SlowResume();
}

// Taps come back only after kResumeSeconds. The manager is looked up when the wait ends instead of
// being captured, so no old pointer is used if it has gone by then.
void LevelScene::SlowResume() {
  Invoke("SlowResume.wait", kResumeSeconds, [] {
    if (WindowManager* windows = WindowManager::Instance()) windows->RevertInteractionState();
  });
}

void LevelScene::OnBaseTap() {
  const WindowManager* windows = WindowManager::Instance();
  if (windows && windows->gameInteractionEnabled) ReleaseSmoke();
}

// showSmoke both drives the animator and marks a puff in progress. Calls from the timer and from
// taps on the base can overlap, and one that arrives while the flag is still set is dropped.
void LevelScene::ReleaseSmoke() {
  engine::Animator* animator = smokeAnimator.Get();
  if (!animator || animator->GetBool("showSmoke")) return;
  animator->SetBool("showSmoke", true);
  RevertVar();
}

// Ends the puff after kPuffSeconds; until then ReleaseSmoke refuses to start another. The animator
// is fetched again because it may have been destroyed during the wait.
void LevelScene::RevertVar() {
  Invoke("RevertVar.wait", kPuffSeconds, [this] {
    if (engine::Animator* animator = smokeAnimator.Get()) animator->SetBool("showSmoke", false);
  });
}
