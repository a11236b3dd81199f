// BaseGame: the controller every mini-game scene is driven by. It reads the
// selected unit and stage, builds the unit's deck and deals the least
// practised card, opens the scene (white wipe-out, tutorial, intro), pauses
// and resumes, spends bonuses, and ends the game: the end popup, the
// achievements, and the way on to the map, a replay or the next stage or unit.
// The games fill in questions, answers and animations by overriding.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Sound.h"
#include "core/WindowManager.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/behaviour/Behaviour.h"
#include "engine/events/Notification.h"
#include "engine/object/Handle.h"
#include "engine/object/SceneObject.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "game/Bonus.h"
#include "game/GameEndPopup.h"
#include "game/PausePopup.h"
#include "game/RoundTimer.h"
#include "game/Score.h"
#include "game/Speaker.h"
#include "game/Timer.h"
#include "game/TutorialHand.h"
#include "game/ZB_Card.h"
#include "progress/AnswerHistory.h"
#include "progress/UserData.h"
#include "runtime/Pace.h"

class BaseGame : public engine::Behaviour {
  ENGINE_COMPONENT(BaseGame)

 public:
  using SpritePtr = std::shared_ptr<const engine::Sprite>;
  using CardPtr = std::shared_ptr<ZB_Card>;

  static constexpr int kReviewUnitType = 4;
  static constexpr float kTransitionY = 1800;
  static constexpr double kWipeOutDelay = 1.0;
  static constexpr float kWipeOutTime = 0.6f;
  static constexpr double kResumeDelay = 0.6;
  static constexpr int kGoal = 20;
  static constexpr int kStageThreeGoal = 25;

  friend struct GameStateProbe;  // the tests' hand on the run-time state

  template <class R>
  static void RegisterFields(R& r) {
    r.Field("bonusScript", &BaseGame::bonusScript)
        .Field("scoreScript", &BaseGame::scoreScript)
        .Field("timerScript", &BaseGame::timerScript)
        .Field("roundTimerScript", &BaseGame::roundTimerScript)
        .Field("speakerScript", &BaseGame::speakerScript)
        .Field("transitionIn", &BaseGame::transitionIn)
        .Field("levelAlertSprites", &BaseGame::levelAlertSprites)
        .Field("levelAlertOverlay", &BaseGame::levelAlertOverlay)
        .Field("disablerOverlay", &BaseGame::disablerOverlay)
        .Field("tutorialRenderer", &BaseGame::tutorialRenderer)
        .Field("tutorialHand", &BaseGame::tutorialHand)
        .Field("tutorialLines", &BaseGame::tutorialLines)
        .Field("mainMusic", &BaseGame::mainMusic)
        .Field("aSource", &BaseGame::aSource)
        .Field("pausePopup", &BaseGame::pausePopup)
        .Field("gameEndPopup", &BaseGame::gameEndPopup)
        .Field("stageClearPopup", &BaseGame::stageClearPopup)
        .Field("allAchievementSprites", &BaseGame::allAchievementSprites)
        .Field("clickSnd", &BaseGame::clickSnd)
        .Operation("PauseGame", &BaseGame::PauseGame)
        .Operation("OnResumeGame", &BaseGame::OnResumeGame)
        .Operation("OnNextGame", &BaseGame::OnNextGame)
        .Operation("OnReplayGame", &BaseGame::OnReplayGame)
        .Operation("OnBonusTap", &BaseGame::OnBonusTap)
        .Operation("AddWhiteWipeOut", &BaseGame::AddWhiteWipeOut);
  }

  BaseGame() = default;
  BaseGame(const BaseGame&) = default;
  ~BaseGame() override = default;

  // Scene values, set with the scene.
  engine::Handle<Bonus> bonusScript;
  engine::Handle<Score> scoreScript;
  engine::Handle<Timer> timerScript;
  engine::Handle<RoundTimer> roundTimerScript;
  engine::Handle<Speaker> speakerScript;
  engine::Handle<engine::SceneObject> transitionIn;
  std::vector<SpritePtr> levelAlertSprites;  // stages 1 to 3
  engine::Handle<engine::Image> levelAlertOverlay;
  engine::Handle<engine::SceneObject> disablerOverlay;
  // Takes the tap that ends a tutorial: the whole screen, see-through.
  engine::Handle<engine::Image> tutorialRenderer;
  // The arm that plays the tutorial on the scene, and what it says:
  // [0] the stage tutorial's line, [1] the game's own.
  engine::Handle<TutorialHand> tutorialHand;
  std::vector<std::shared_ptr<const engine::AudioClip>> tutorialLines;
  std::shared_ptr<const engine::AudioClip> mainMusic;
  engine::Handle<engine::AudioSource> aSource;
  engine::Handle<PausePopup> pausePopup;
  engine::Handle<GameEndPopup> gameEndPopup;
  engine::Handle<GameEndPopup> stageClearPopup;
  std::vector<SpritePtr> allAchievementSprites;
  std::shared_ptr<const engine::AudioClip> clickSnd;

  static constexpr int kBonusTimerIncreaseValue = 30;
  // The achievements a stage earns by its clock: without the bonus, and with
  // half the time left. Not earned where nothing runs out (Pace::Untimed).
  static constexpr int kWithoutBonusAchievement = 2;
  static constexpr int kHalfTimeLeftAchievement = 3;
  // A child who has not touched the screen this long while a word waits
  // hears it again; from the second time on the right card wiggles too
  // where the pace of play gives hints.
  static constexpr float kReminderAfter = 8;
  static constexpr int kRemindersBeforeTheWiggle = 2;
  // What one right answer at stages 2 and 3 pours into the bonus gauge: five fill it.
  static constexpr int kBonusHitValue = 20;

  // Where the game is. Every change goes through EnterPhase, which logs it.
  enum class Phase {
    Opening,   // the scene start and the white wipe-out
    Tutorial,  // the tutorial picture waits for its tap
    Intro,     // the game's intro plays; no word asked yet
    Running,   // words are asked and answered
    Paused,    // the pause popup is up; a step that comes is held back
    Resuming,  // the popup closed; the game runs again after a short wait
    Ended,     // the end popup is up
    Leaving,   // a button took the way out; the scene is being changed
  };
  static const char* PhaseName(Phase phase);

  // The overridable steps of a game.
  virtual void InitScene();
  virtual void InitGame();
  virtual void AskQuestion() {}
  virtual void CheckTutorialDisplay();
  // True when the tap was taken: a tutorial was showing and popups take taps.
  virtual bool OnTutorialTap();
  virtual void SceneIntro();
  virtual void OnBonusTap();
  virtual void OnTimerUp();
  virtual void OnScoreAchieved();
  // The lightest card of the deck, now on screen; none (logged) when the deck is empty.
  virtual CardPtr GetSortedCardByWeight();
  virtual void OnCorrectAnswer() {}
  virtual void OnWrongAnswer() {}
  virtual void PauseGame();
  virtual void OnResumeGame();
  virtual void OnReplayGame() {}
  virtual void OnCardSpriteLoad() {}
  virtual void OnBackToMap(const engine::Notification& note);
  virtual void OnNextGame();

  void AddWhiteWipeOut();
  // The intro is over: the stage announcement goes and the game starts.
  void StartGame();
  void CheckEndGameAchievements();
  void SlowResume();

  // The one way to take a step that a pause may interrupt: run now while
  // the game runs; held back for the resume while paused (a later step
  // replaces an earlier one); dropped before the start and after the end.
  void RunOrHoldBack(std::function<void()> step);
  // Cards the game shows at once; a unit with fewer is reported at the start.
  virtual int CardsDealtAtOnce() const { return 1; }
  bool IsReview() const { return unitType_ == kReviewUnitType; }
  int UnitType() const { return unitType_; }

  // The game's state, read by the scene's other parts, the bot and the tests.
  Phase CurrentPhase() const { return phase_; }
  // Words are being asked and answered (the gameIsRunning of the game's design).
  bool IsRunning() const { return phase_ == Phase::Running; }
  // From the pause until the resume has run.
  bool IsPaused() const { return phase_ == Phase::Paused || phase_ == Phase::Resuming; }
  // The game is over for this scene: its end popup is up, or the scene is being left.
  bool HasEnded() const { return phase_ == Phase::Ended || phase_ == Phase::Leaving; }
  // The first word has been asked (or the game ended or was left since).
  bool HasStarted() const { return phase_ >= Phase::Running; }
  bool HasHeldStep() const { return static_cast<bool>(MethodToCall); }
  // The tutorial entry being played on the scene, -1 for none.
  int TutorialPlaying() const { return tutorialPlaying_; }
  int CurrentUnit() const { return currentUnit; }
  int CurrentDifficulty() const { return currentDifficulty; }
  int CurrentGoal() const { return currentGoal; }
  float GameTimeLimit() const { return gameTimeLimit; }
  // The pace this game runs at (the child's, taken when the scene starts).
  Pace GamePace() const { return pace_; }
  // Stage 2 or 3 of a unit game at a pace that runs out: the countdown bar and
  // the bonus meter are played.
  bool HasStageClock() const { return currentDifficulty >= 2 && !IsReview() && PaceRunsOut(pace_); }
  int CurrentScore() const { return score; }
  const CardPtr& CurrentCard() const { return currentCard; }
  const std::vector<CardPtr>& OverallCards() const { return overallCards; }
  const std::vector<CardPtr>& CardsOnDeck() const { return cardsOnDeck; }
  const std::vector<CardPtr>& CardsOnScreen() const { return cardsOnScreen; }
  int CardsToLoad() const { return cardsToLoad; }
  bool GameWon() const { return gameWon; }
  bool MistakeIsMade() const { return mistakeIsMade; }
  bool HasUsedBonus() const { return hasUsedBonus; }
  int Multiplier() const { return multiplier; }
  const std::vector<SpritePtr>& RuntimeAchievements() const { return runtimeAchievements; }
  // Whether the pace of play lets the game point out the right card: the
  // adaptive and untimed paces do, the book's pace does not.
  static bool PaceGivesHints();
  // Reminders given for the word asked now.
  int RemindersForThisWord() const { return reminders_; }
  // Right answers given in this game so far, and how many in a row now.
  int RightAnswers() const { return rightAnswers_; }
  int ConsecutiveHit() const { return consecutiveHit; }

 protected:
  void Start() override;
  void Update() override;

  // Every scene change of the controller; logs where it goes.
  virtual void ChangeSceneTo(WindowManager::GameScenes scene);
  // The game scene of a unit type (1 to 4); the map for any other.
  static WindowManager::GameScenes GameSceneFor(int unitType);
  // The common first step of an end: false when the game has ended already.
  bool BeginEnd();
  // The one way out of the scene: false (logged) when a button already took it,
  // so a double tap cannot move the player on twice.
  bool BeginLeave();
  // The game cannot be played (`why`, for the log): the grown-up is told in
  // plain words (`notice`, once a run for `reason`) and the map opens.
  void CannotPlay(const std::string& reason, const std::string& why, const std::string& notice);
  // No card could be put on screen (no robots, or a unit without cards).
  void CannotDeal(const std::string& why);
  void PlayClick();
  // A sound effect through the scene's audio manager (the sound switch obeyed).
  std::shared_ptr<Sound> PlayEffect(const std::shared_ptr<const engine::AudioClip>& clip);
  static void SetShown(engine::SceneObject* object, bool shown);
  template <class T>
  static void SetShown(const engine::Handle<T>& handle, bool shown) {
    if (T* target = handle.Get()) SetShown(&target->Owner(), shown);
  }
  void SetShown(const engine::Handle<engine::SceneObject>& handle, bool shown) {
    SetShown(handle.Get(), shown);
  }
  // Awards achievement `index` when the player does not have it yet; true then.
  bool Award(int index);
  // completedUnits[unit - 1] = 1; true when it changed. Bad units are logged.
  bool MarkCompleted(int unit);
  // After a node is marked done: the achievements for nodes done (9: at
  // least so many, 10: more than so many, the whole book). A course ends
  // with a review, so reviews award them too. True when one was earned.
  bool AwardCompletionAchievements();
  // The player's progress as the next button moves it; the scene to open
  // (unit type 1 to 4) or -1 for the map. Changes G and U, saves nothing.
  int AdvanceProgress();
  bool SaveProgress();
  // The game's own tutorial entry in the player's record: its unit type.
  virtual int TutorialEntry() const { return UnitType(); }
  // The tutorial to show: the game's own (entry TutorialEntry()) the first time,
  // else the stage tutorial (entry 0) the first time a timed stage is played;
  // sets needToShowTut and the blocker and tutorial picture to match.
  void ChooseTutorial();
  // After a tap that closed the tutorial: its entry is seen, and saved.
  void MarkShownTutorialSeen(int shown);
  // The tutorial `entry` played on the scene by the arm: what the game puts
  // out for it, one round of the arm's moves (the line is said before each),
  // and putting it all back as the intro expects the scene. Entry 0, the
  // stage tutorial, is the same for the unit games: the time bar drains,
  // five right answers fill the lightning, and the arm taps it.
  virtual void SetUpTutorial(int entry);
  virtual std::vector<TutorialHand::Move> TutorialRound(int entry);
  virtual void ClearTutorial(int entry);
  // The card the tutorial asks for: the first the unit deals; none without cards.
  virtual CardPtr TutorialCard() const;
  // The speaker says the tutorial card's word.
  void SayTutorialWord();
  // The arm's way back to its rest off the screen's edge, so the child sees
  // what its move did.
  TutorialHand::Move TutorialArmAway(float seconds);

  // The tutorial entry now shown, -1 for none.
  int shownTutorial_ = -1;

  // The start of every game's AskQuestion: held back while paused; ends a
  // won game instead; else a card on screen is chosen and its word said.
  // False when no word was asked (`none` is logged when there is no card).
  bool ChooseAndSayWord(const char* none);
  // The card's picture did not come while others of the unit did: it is
  // neither dealt nor asked.
  bool CannotBeShown(const ZB_Card& card) const;
  // A right answer to the card asked: the streak, the bonus gauge at stages
  // 2 and 3, the card's points and its count; last the score meter, which
  // tells the game it is won at the goal.
  void ScoreRightAnswer();
  // A wrong answer: the mistake is kept, the streak and the bonus gauge drain.
  void CountWrongAnswer();
  // The asked word once more, as the speaker says it when tapped: after a
  // miss, while the right card is shown, so the child hears which it was.
  void SayWordAgain();
  // The child's past answers the pace reads: the word memory's, or the file
  // beside the save file's when the memory cannot be used this run.
  static const AnswerHistory& PlayersPastAnswers();
  // Tells the answer feed about an answer to the card asked.
  void PostAnswer(bool right) const;
  // Whether a card answered once earns less the next time (the drag game's
  // cards always earn their first points).
  virtual bool LaterAnswersEarnLess() const { return true; }

  // The asked word was just said: answers are timed from here, and its
  // reminders start again from none.
  void NoteWordAsked();

  // The one way the phase changes; logged.
  void EnterPhase(Phase next);
  // The first word is about to be asked: the game runs from here on.
  void BeginRunning() { EnterPhase(Phase::Running); }

  // Run-time state, open to the games.
  int currentUnit = 0;
  int currentDifficulty = 1;
  int currentGoal = kGoal;
  float gameTimeLimit = 0;
  CardPtr currentCard;
  int score = 0;
  UserData* currentUser = nullptr;  // the player record; never null once started
  bool needToShowTut = false;
  std::vector<CardPtr> overallCards;
  std::vector<CardPtr> cardsOnDeck;
  std::vector<CardPtr> cardsOnScreen;
  bool gameWon = false;
  int multiplier = 0;
  bool mistakeIsMade = false;
  bool hasUsedBonus = false;
  std::vector<SpritePtr> runtimeAchievements;
  int cardsToLoad = 0;
  int consecutiveHit = 0;
  int rightAnswers_ = 0;

 private:
  void BuildDeck();
  void PlayTutorial();
  void EndTutorial();
  int tutorialPlaying_ = -1;
  std::shared_ptr<Sound> tutorialLine_;  // the line being said
  engine::Color disablerColour_{};
  // Counts the quiet while a word waits for its answer; at kReminderAfter
  // the word is said again (and the right card wiggles, see PaceGivesHints).
  void WatchForAQuietChild();
  // Words the child missed in an earlier session go to the front of the
  // deck, known words weigh more; a child with nothing recorded keeps the
  // book's deck exactly.
  void TakeWordMemoryIntoAccount();
  static std::string CurrentBookId();
  Phase phase_ = Phase::Opening;
  float quietFor_ = 0;
  int reminders_ = 0;
  // The one step held back during a pause; run once by the resume.
  std::function<void()> MethodToCall;
  int unitType_ = 1;
  // The countdown bar (or the review's round timer) was draining at the
  // pause: only then does the resume start it again.
  bool barWasDraining_ = false;
  UserData ownRecord_;
  // Game time the word was asked, or of its last answer: a word asked again
  // after a miss (the drag game's) times its next answer from the miss.
  mutable double wordAskedAt_ = 0;
  double playStartedAt_ = 0;  // game time of InitGame, for the end's log line
  // What this game's answers took, for the same line (PostAnswer is const).
  mutable double answeringSeconds_ = 0;
  mutable int misses_ = 0;
  Pace pace_ = Pace::Book;
  // The stage's time at the child's pace, logged with why.
  void ChooseStageTime();
  void LogStageEnd() const;
};
