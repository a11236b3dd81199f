// LevelScene: the level map, the hub of the game. It shows one of three
// node layouts (chosen by the player's book line), fills its nodes from the
// level list and the player record, opens a node's game behind a white wipe,
// and carries the practice, trophy and settings buttons, the smoke and the
// water that runs once the whole course is done.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Course.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/base/Vector3.h"
#include "engine/behaviour/Behaviour.h"
#include "engine/events/Notification.h"
#include "engine/object/Handle.h"
#include "engine/object/SceneObject.h"
#include "game/SettingsPopup.h"
#include "progress/UserData.h"
#include "scenes/ReviewNode.h"
#include "scenes/UnitNode.h"

class LevelScene : public engine::Behaviour {
  ENGINE_COMPONENT(LevelScene)

 public:
  template <class R>
  static void RegisterFields(R& r) {
    r.Field("allNodes", &LevelScene::allNodes)
        .Field("unitNodes", &LevelScene::unitNodes)
        .Field("reviewNodes", &LevelScene::reviewNodes)
        .Field("allNodesRV", &LevelScene::allNodesRV)
        .Field("unitNodesRV", &LevelScene::unitNodesRV)
        .Field("reviewNodesRV", &LevelScene::reviewNodesRV)
        .Field("allNodesRVWelcome", &LevelScene::allNodesRVWelcome)
        .Field("unitNodesRVWelcome", &LevelScene::unitNodesRVWelcome)
        .Field("reviewNodesRVWelcome", &LevelScene::reviewNodesRVWelcome)
        .Field("smoke", &LevelScene::smoke)
        .Field("waterFlow", &LevelScene::waterFlow)
        .Field("waterInside", &LevelScene::waterInside)
        .Field("transitionOut", &LevelScene::transitionOut)
        .Field("smokeAnimator", &LevelScene::smokeAnimator)
        .Field("levelTapSnd", &LevelScene::levelTapSnd)
        .Field("clickSnd", &LevelScene::clickSnd)
        .Field("settingsPopup", &LevelScene::settingsPopup)
        .Field("levelSeqHolderRV", &LevelScene::levelSeqHolderRV)
        .Field("levelSeqHolderKX", &LevelScene::levelSeqHolderKX)
        .Field("levelSeqHolderRVWelcome", &LevelScene::levelSeqHolderRVWelcome)
        .Field("tapEndHolder", &LevelScene::tapEndHolder)
        .Operation("InitialiseNodes", &LevelScene::InitialiseNodes)
        .Operation("OnBaseTap", &LevelScene::OnBaseTap)
        .Operation("OnResumeGame", &LevelScene::OnResumeGame)
        .Operation("ReleaseSmoke", &LevelScene::ReleaseSmoke)
        .Operation("RevertVar", &LevelScene::RevertVar)
        .Operation("SlowResume", &LevelScene::SlowResume)
        .Operation("AddWhiteWipeOut", &LevelScene::AddWhiteWipeOut)
        .Operation("LoadGame", &LevelScene::LoadGame)
        .Operation("LoadPractice", &LevelScene::LoadPractice)
        .Operation("LoadTrophy", &LevelScene::LoadTrophy)
        .Operation("ShowSettings", &LevelScene::ShowSettings);
  }

  // How long the wipe, a puff and the wait after the settings popup last.
  static constexpr float kWipeSeconds = 0.6f;
  static constexpr float kWipeEndY = -1800;
  static constexpr double kSmokeInterval = 8;
  static constexpr double kPuffSeconds = 0.5;
  static constexpr double kResumeSeconds = 0.6;

  std::vector<engine::Handle<UnitNode>> allNodes;
  std::vector<engine::Handle<UnitNode>> unitNodes;
  std::vector<engine::Handle<ReviewNode>> reviewNodes;
  std::vector<engine::Handle<UnitNode>> allNodesRV;
  std::vector<engine::Handle<UnitNode>> unitNodesRV;
  std::vector<engine::Handle<ReviewNode>> reviewNodesRV;
  std::vector<engine::Handle<UnitNode>> allNodesRVWelcome;
  std::vector<engine::Handle<UnitNode>> unitNodesRVWelcome;
  std::vector<engine::Handle<ReviewNode>> reviewNodesRVWelcome;
  engine::Handle<engine::SceneObject> smoke;
  engine::Handle<engine::SceneObject> waterFlow;
  engine::Handle<engine::SceneObject> waterInside;
  engine::Handle<engine::SceneObject> transitionOut;
  engine::Handle<engine::Animator> smokeAnimator;
  std::shared_ptr<const engine::AudioClip> levelTapSnd;
  std::shared_ptr<const engine::AudioClip> clickSnd;
  engine::Handle<SettingsPopup> settingsPopup;
  engine::Handle<engine::SceneObject> levelSeqHolderRV;
  engine::Handle<engine::SceneObject> levelSeqHolderKX;
  engine::Handle<engine::SceneObject> levelSeqHolderRVWelcome;
  engine::Handle<engine::SceneObject> tapEndHolder;

  // The scene's practice, trophy and settings buttons.
  void LoadPractice();
  void LoadTrophy();
  void ShowSettings();

  // Every node of the layout shown, in level-list order (the bot and the tests read it).
  const std::vector<engine::Handle<UnitNode>>& AllNodesShown() const;
  // The course the map was filled from.
  const Course& CourseShown() const { return course; }

 protected:
  void OnCreate() override;
  void Start() override;
  void Update() override;
  virtual void OnResumeGame();

 private:
  void InitialiseNodes();
  void OnUnitTap(const engine::Notification& note);
  void OnBaseTap();
  void ReleaseSmoke();
  void RevertVar();
  void SlowResume();
  void AddWhiteWipeOut();
  void LoadGame();

  // Hides the nodes, pipes and water past the book's last line, ends the
  // scroll there and brings the node to play next into view.
  void FitCourse(const std::vector<engine::Handle<UnitNode>>& units,
                 const std::vector<engine::Handle<ReviewNode>>& reviews, std::size_t usedUnits,
                 std::size_t usedReviews, std::size_t lines);
  engine::SceneObject* ChosenHolder() const;
  void PlayClip(const std::shared_ptr<const engine::AudioClip>& clip) const;

  Course course;  // the book's, taken at the start
  UserData currentUser;
  bool useRV = false;
  bool useRVWelcome = false;

  // Where the wipe waits off screen, and the flags before it fell, so a
  // game that cannot be opened gives the map back as it was.
  engine::Vector3 wipeStart_{};
  bool wipeStartKnown_ = false;
  bool flagsBeforeWipe_[3] = {true, true, false};
};
