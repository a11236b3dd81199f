// TapGame: what the single-tap and double-tap games share. Five girders come
// into the scene (one grows in place, four slide in from the sides), three to
// five robots stand on them holding the unit's cards, the speaker says a word
// and the child taps the robot with its picture. The games differ in how a
// card is chosen and shown; they fill that in by overriding.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/WindowManager.h"
#include "engine/events/Notification.h"
#include "engine/object/Handle.h"
#include "engine/object/RectTransform.h"
#include "engine/object/SceneObject.h"
#include "engine/scene/Template.h"
#include "game/BaseGame.h"
#include "minigames/ZB_AnimatedCharacter2020.h"

class TapGame : public BaseGame {
 public:
  using Robot = ZB_AnimatedCharacter2020;
  static constexpr int kGirderCount = 5;
  // Girders start one canvas width away, whatever the window's size.
  static constexpr float kReferenceWidth = 1920;
  static constexpr double kDealRetry = 0.5;
  // The tutorial's arm taps this far below a card's middle.
  static constexpr float kTutorialTapBelow = 60;

  template <class R>
  static void RegisterFields(R& r) {
    BaseGame::RegisterFields(r);
    r.Field("platforms", &TapGame::platforms)
        .Field("girderTweenTime", &TapGame::girderTweenTime)
        .Field("canvas", &TapGame::canvas);
  }

  TapGame() = default;
  TapGame(const TapGame&) = default;
  ~TapGame() override = default;

  // Scene values: the girders where they end up, and the robots' parent.
  std::vector<engine::Handle<engine::SceneObject>> platforms;
  float girderTweenTime = 1;
  engine::Handle<engine::RectTransform> canvas;

  void InitScene() override;
  void SceneIntro() override;
  void InitGame() override;
  void AskQuestion() override;
  void OnReplayGame() override;
  int CardsDealtAtOnce() const override { return displayNum; }

  // The robots of this game, and the one tapped last.
  const std::vector<engine::Handle<Robot>>& Characters() const { return characters; }
  const engine::Handle<Robot>& TappedChar() const { return tappedChar; }
  int CharNum() const { return charNum; }
  int DisplayNum() const { return displayNum; }
  float GirderDestination(std::size_t girder) const { return girderDestinations.at(girder); }

  void AddCharacters();
  void InitCharacter(const std::shared_ptr<const engine::Template>& characterTemplate);
  void PresentGirders();
  void StartQuestions();
  // The answered card goes back to the deck; the lightest card takes its robot.
  void ReplaceAndAsk();
  void Whistle();
  virtual void OnCharacterTap(const engine::Notification& note) = 0;
  virtual void OnCharacterAnimEnd(const engine::Notification& note) = 0;

 protected:
  // The tutorial entry of this game in the player's record.
  int TutorialEntry() const override = 0;
  virtual WindowManager::GameScenes ReplayScene() const = 0;
  // How a robot shows the card it was just dealt.
  virtual void ShowDealt(Robot& robot) = 0;
  // What the game does after a word is chosen and before taps are taken.
  virtual void BeforeTaps() {}
  // The animation a robot plays to point out the right card.
  virtual const char* WhistleName() const { return "whistle"; }

  // The tutorial on the girders: the robots hold the unit's first cards and
  // the arm answers the middle robot's word as this game is answered.
  void SetUpTutorial(int entry) override;
  std::vector<TutorialHand::Move> TutorialRound(int entry) override;
  void ClearTutorial(int entry) override;
  CardPtr TutorialCard() const override;
  // The arm's answer on `robot` (its card turned up first in the memory game).
  virtual void AnswerInTutorial(std::vector<TutorialHand::Move>& round,
                                const engine::Handle<Robot>& robot) = 0;
  // The world point of a robot's card: where a finger taps it.
  static std::function<engine::Vector3()> CardPointOf(const Robot& robot);

  Robot* HolderOf(const CardPtr& card) const;
  static bool Holds(const CardPtr& card, const Robot* robot);
  // A right tap: the robot smiles and the answer scores.
  void RightTap();
  // A wrong tap: the answer counts as a mistake and the tapped robot grimaces.
  void WrongTap();

  // Run-time state.
  std::array<float, kGirderCount> girderDestinations{};
  int displayNum = 3;
  std::vector<engine::Handle<Robot>> characters;
  int charNum = 0;
  engine::Handle<Robot> tappedChar;
  int tutorialRobot_ = -1;  // the robot whose card the tutorial asks for
};
