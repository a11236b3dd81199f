// ReviewGame: the review. Robots holding picture cards ride one or two
// conveyor belts across the factory; the speaker says a word and the child
// taps the robot whose card shows it before the round timer runs out. Fast
// answers score more, three fast ones in a row double, every fifth right
// answer speeds the belts and the music up, and three misses end the review.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/events/Notification.h"
#include "engine/object/Handle.h"
#include "engine/object/SceneObject.h"
#include "engine/scene/Template.h"
#include "engine/ui/Image.h"
#include "game/BaseGame.h"
#include "game/ReviewEndPopup.h"
#include "minigames/ZB_AnimatedCharacter2020.h"

class ReviewGame : public BaseGame {
  ENGINE_COMPONENT(ReviewGame)

 public:
  using ClipPtr = std::shared_ptr<const engine::AudioClip>;
  using Robot = ZB_AnimatedCharacter2020;
  using RobotHandle = engine::Handle<Robot>;

  static constexpr int kMusicLoopCount = 10;
  static constexpr int kAlertCount = 5;
  static constexpr int kContraptionCount = 8;
  static constexpr int kLifeCount = 3;
  static constexpr int kCountPreSpeedUp = 5;
  static constexpr int kMaxSpeed = 10;
  static constexpr int kTopPoints = 140;
  static constexpr int kRunToDouble = 3;
  static constexpr int kTwoBeltRobots = 14;
  static constexpr int kOneBeltRobots = 7;
  // Robots on the belts before the first word is said.
  static constexpr int kTwoBeltStart = 7;
  static constexpr int kOneBeltStart = 4;
  // The tutorial's arm taps a robot at most this far from the middle.
  static constexpr float kTutorialReach = 700;
  // ... and this far below its card's middle.
  static constexpr float kTutorialTapBelow = 35;
  // The belts are run forward when the robots are made, so they open filled;
  // the banner has this long after its entrance before the first word.
  static constexpr double kBannerHold = 0.5;
  static constexpr double kLongestFill = 60;
  static constexpr float kBeltTile = 2272;
  static constexpr double kPoolRetry = 0.5;
  static constexpr double kWhistleDelay = 2.0;
  static constexpr double kSpeedUpPulse = 2.4;
  static constexpr float kGearTick = 2;
  static constexpr float kGearSlack = 1e-4f;
  static constexpr float kBadgeX = -375;
  static constexpr float kBadgeSlide = 300;

  friend struct GameStateProbe;  // the tests' hand on the run-time state

  template <class R>
  static void RegisterFields(R& r) {
    BaseGame::RegisterFields(r);
    r.Field("musicLoops", &ReviewGame::musicLoops)
        .Field("lifeIcons", &ReviewGame::lifeIcons)
        .Field("achievementAlerts", &ReviewGame::achievementAlerts)
        .Field("lifeSprites", &ReviewGame::lifeSprites)
        .Field("multiplierSprite", &ReviewGame::multiplierSprite)
        .Field("achievementAlertSprite", &ReviewGame::achievementAlertSprite)
        .Field("contraptions", &ReviewGame::contraptions)
        .Field("canvas", &ReviewGame::canvas)
        .Field("girderTweenTime", &ReviewGame::girderTweenTime)
        .Field("belt1SpawnPos", &ReviewGame::belt1SpawnPos)
        .Field("belt1DespawnPos", &ReviewGame::belt1DespawnPos)
        .Field("belt2SpawnPos", &ReviewGame::belt2SpawnPos)
        .Field("belt2DespawnPos", &ReviewGame::belt2DespawnPos)
        .Field("conveyorSpeed", &ReviewGame::conveyorSpeed)
        .Field("reviewEndPopup", &ReviewGame::reviewEndPopup)
        .Field("lifeLostSnd", &ReviewGame::lifeLostSnd)
        .Field("multiplierSnd", &ReviewGame::multiplierSnd)
        .Field("speedUpSnd", &ReviewGame::speedUpSnd)
        .Field("achievementSnd", &ReviewGame::achievementSnd)
        .Operation("PlaceCharacters", &ReviewGame::PlaceCharacters)
        .Operation("Whistle", &ReviewGame::Whistle)
        .Operation("StopSpeedUpAnim", &ReviewGame::StopSpeedUpAnim);
  }

  ReviewGame() = default;
  ReviewGame(const ReviewGame&) = default;
  ~ReviewGame() override = default;

  // Scene values.
  std::vector<ClipPtr> musicLoops;                       // speed levels 1 to 10
  std::vector<engine::Handle<engine::Image>> lifeIcons;  // one per life
  std::vector<SpritePtr> achievementAlerts;              // banners, alerts 0 to 4
  std::vector<SpritePtr> lifeSprites;                    // [0] held, [1] lost
  engine::Handle<engine::Image> multiplierSprite;
  engine::Handle<engine::Image> achievementAlertSprite;
  // [0] main wheel, [1] ticking wheel, [2] fast wheel, [3] pulsing piece,
  // [4] [5] the upper belt's surface, [6] [7] the lower belt's.
  std::vector<engine::Handle<engine::SceneObject>> contraptions;
  engine::Handle<engine::SceneObject> canvas;  // parent of the robots and belt surfaces
  float girderTweenTime = 1.0f;
  engine::Vector2 belt1SpawnPos{1600, 71};
  engine::Vector2 belt1DespawnPos{-1300, 71};
  engine::Vector2 belt2SpawnPos{-1300, -440};
  engine::Vector2 belt2DespawnPos{1500, -440};
  float conveyorSpeed = 150;
  engine::Handle<ReviewEndPopup> reviewEndPopup;
  ClipPtr lifeLostSnd;
  ClipPtr multiplierSnd;
  ClipPtr speedUpSnd;      // the belts whirring faster
  ClipPtr achievementSnd;  // with an achievement's banner

  void InitScene() override;
  void InitGame() override;
  void AskQuestion() override;
  void CheckTutorialDisplay() override;
  bool OnTutorialTap() override;
  void SceneIntro() override;
  void OnCorrectAnswer() override;
  void OnWrongAnswer() override;
  void PauseGame() override;
  void OnResumeGame() override;
  void OnReplayGame() override;
  void OnCardSpriteLoad() override;
  // One card is enough to ask; a list shorter than the belts hold is played
  // with what there is (warned at the start).
  int CardsDealtAtOnce() const override { return 1; }

  void LoadCharacters();
  void InitCharacter(std::shared_ptr<const engine::Template> gO);
  void PlaceCharacters();
  void PlaceACharacter(bool onTop);
  // Runs the belts forward until they carry the robots of the first word.
  void FillBelts();
  void ReplaceCardBack(Robot& thisCharacter);
  void ReplaceAndAsk();
  void Whistle();
  void OnCharacterTap(const engine::Notification& note);
  void OnCharacterAnimEnd(const engine::Notification& note);
  void OnRoundTimerUp();
  // One physics step of the belts, wheels and robots.
  void MoveConveyor(float dt);

  void UpdateScore();
  void DeductLife();
  void SpeedUp();
  void StopSpeedUpAnim();
  void PlayDoubleAnim();
  void DoubleOnUpdateCallBack(float newValue);
  void DoubleCompleteCallBack();
  void CheckInGameAchievements();
  void PlayAchievementAnim(int alertId, int iconId);
  void RotateUpdate(float newValue);
  void FadeOutLabel();
  void FadeOutUpdate(float newValue);
  void FadeOutComplete();
  void CheckReviewEndGameAchievements();

  // 14 with two belts, else 7.
  int RobotCount() const { return hasMultipleBelts ? kTwoBeltRobots : kOneBeltRobots; }
  // Robots on the belts before the first word: the threshold, or every card
  // of a review that has fewer.
  int StartCount() const;
  bool PoolBuilt() const { return poolBuilt_; }
  // What the belts carry, and how the review goes, for the bot and the tests.
  const std::vector<RobotHandle>& CharactersInScene() const { return charactersInScene; }
  const std::vector<RobotHandle>& CharacterPool() const { return characterPool; }
  const RobotHandle& LastItemOnRight() const { return lastItemOnRight; }
  const RobotHandle& LastItemOnLeft() const { return lastItemOnLeft; }
  bool HasMultipleBelts() const { return hasMultipleBelts; }
  bool ConveyorRunning() const { return conveyorRunning; }
  int CharacterPadding() const { return characterPadding; }
  float RoundTimerMaxTime() const { return roundTimerMaxTime; }
  // Seconds of the round timer per word at the child's pace (the book's
  // roundTimerMaxTime at the book's pace); chosen when the review starts.
  float RoundTime() const { return roundTime_; }
  int CurrentSpeed() const { return currentSpeed; }
  int TrackedSpeedStage() const { return trackedSpeedStage; }
  engine::Vector3 RotateSpeed() const { return rotateSpeed; }
  engine::Vector3 SlowRotateSpeed() const { return slowRotateSpeed; }
  int Life() const { return life; }
  bool QuestionOpen() const { return round_ == Round::Asked; }

 protected:
  void Start() override;
  void FixedUpdate() override;
  // The tutorial on the running belts: the robots are put on them at once,
  // and the arm taps the one holding the word as it rides by.
  void SetUpTutorial(int entry) override;
  std::vector<TutorialHand::Move> TutorialRound(int entry) override;
  CardPtr TutorialCard() const override;

 private:
  // The robot the tutorial answers: one on the screen with a card, chosen
  // as each round begins; none while none is there.
  void ChooseTutorialRobot();
  // The lower belt goes where the review rides on one.
  void ShowTheBeltsInUse();
  // The first word after the banner's entrance.
  void ScheduleStart();
  RobotHandle tutorialRobot_;
  engine::SceneObject* Contraption(std::size_t index) const;
  void ShowLives();
  void PlaySound(const ClipPtr& clip);
  // The card's picture on the robot, loaded by its key when not here yet.
  // The card leaves the screen for the end of the deck, held by no one.
  void ReplaceCardBackOf(const CardPtr& card);
  static void ShowCard(Robot& robot, const ZB_Card& card);
  static float X(const Robot& robot);
  void ScrollSurface(std::size_t first, float d, bool leftwards);
  void EndReview();

  // Where the word in play is, inside the running game.
  enum class Round {
    Waiting,   // no word asked, or the answer taken and its animation not begun
    Asked,     // a word is asked and not answered yet
    Answered,  // an answer's animation (or the whistle of a miss) runs to its end
  };

  // Run-time state.
  std::vector<std::shared_ptr<const engine::Template>> characters;
  int charNum = 0;
  std::vector<RobotHandle> characterPool;
  std::vector<RobotHandle> charactersInScene;
  float beltSpeedIncrement = 5;
  float roundTimerMaxTime = 8;
  float roundTime_ = 8;
  int characterPadding = 560;
  float trackedGearTime = 0;
  int trackedSpeedStage = 0;
  engine::Vector3 rotateSpeed{0, 0, -0.5f};
  engine::Vector3 slowRotateSpeed{0, 0, -10};
  bool hasMultipleBelts = true;
  RobotHandle lastItemOnRight;
  RobotHandle lastItemOnLeft;
  std::vector<RobotHandle> itemsToRemove;
  RobotHandle charToReposition;
  bool conveyorRunning = false;
  RobotHandle tappedChar;
  int life = kLifeCount;
  int currentSpeed = 0;
  int cardsLoaded = 0;

  bool poolBuilt_ = false;
  bool filling_ = false;
  bool startPending_ = false;
  Round round_ = Round::Waiting;
  bool poolEmptyLogged_ = false;
  bool deckEmptyLogged_ = false;
  std::vector<bool> alertWarned_;
};
