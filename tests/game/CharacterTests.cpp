// The card-holding robots from the built templates: what each animation name
// sets off and reports, the sound switch, late pictures, the owner of a
// reporting state, and pictures of every movement to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "assets/AssetLoadingManager.h"
#include "core/GameManager.h"
#include "core/TouchDispatcher.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/audio/AudioSource.h"
#include "engine/events/NotificationCenter.h"
#include "engine/object/Object.h"
#include "engine/object/RectTransform.h"
#include "engine/object/Scene.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/Template.h"
#include "engine/ui/BoxHitArea.h"
#include "engine/ui/Canvas.h"
#include "minigames/ZB_AnimatedCharacter2020.h"
#include "progress/UserData.h"
#include "progress/UserDataManager.h"
#include "runtime/GameRuntime.h"
#include "tests/fixtures/harness/GameHarness.h"

namespace {

using game::test::GameHarness;
using game::test::HarnessOptions;
using Robot = ZB_AnimatedCharacter2020;

// These are the names without the "Holder" that the templates and their copies carry. The order
// counts in the picture test at the end, which picks robots by index: 0 gets the cat picture and 2
// does the movements.
const std::vector<std::string> kRobots = {"Pip", "Bolt", "Rosie", "Sprout", "Buzz"};

HarnessOptions Book(bool screen) {
  HarnessOptions options;
  options.book = "kx1";  // a book with pictures
  options.screen = screen;
  return options;
}

// Made in memory from a solid texture, so a test can compare the very pointer it handed over and
// needs no picture file.
std::shared_ptr<const engine::Sprite> MakeSprite(const std::string& name) {
  return engine::Sprite::FromTexture(engine::Texture::Solid(8, 8, 0xff00ffffu, name), name);
}

// One heard "OnCharacterAnimEnd". The sender is kept as a bare address to compare with a robot's,
// and `at` is the app clock when the note arrived.
struct Report {
  std::string anim;
  double at = 0;
  const engine::Object* sender = nullptr;
};

// Boots the whole game to have its managers, templates and player, then swaps the intro for an
// empty scene with a camera, a canvas and two observers. The tests drive robots through
// playAnimation and read what came back from `reports` and `taps`, which grow until a test clears
// them.
class RobotTest : public ::testing::Test {
 protected:
  // ASSERT macros return from the function and so cannot be used in a constructor; the outcome is
  // kept in `booted` and SetUp asserts it.
  explicit RobotTest(bool screen = false) : game(Book(screen)) {
    game.Boot();
    booted = game.WaitForScene("Intro");
  }

  void SetUp() override {
    ASSERT_TRUE(booted);
    engine::World& world = game.App().GetWorld();
    // The intro goes so that its canvas and buttons do not mix with the robots. The managers are
    // still needed after this: Template() reads GameManager and Player() reads UserDataManager.
    if (engine::Scene* shown = world.ActiveScene()) world.UnloadScene(*shown);
    game.Frames(1);
    scene = &game.CreateScene("Robots");
    engine::SceneObject& camera = scene->CreateObject("Main Camera");
    camera.AddComponent<engine::Camera>().backgroundColor = {1, 0.957f, 0.878f, 1};
    engine::SceneObject& canvas = scene->CreateObject("Canvas", nullptr, true);
    canvas.AddComponent<engine::Canvas>();
    canvas.GetRectTransform()->sizeDelta = {1920, 1080};
    // The names "Canvas" and "Characters" are part of the paths the tap test uses, such as
    // "Canvas/Characters/PipHolder", so renaming either breaks it.
    stage = &canvas.CreateChild("Characters", true);
    stage->GetRectTransform()->sizeDelta = {1920, 1080};
    ear = &scene->CreateObject("Ear");
    game.App().GetNotifications().AddObserver(
        ear->GetTransform(), "OnCharacterAnimEnd", [this](const engine::Notification& note) {
          // An end that has no name to report still arrives here and is stored as an empty string,
          // which is why some tests expect "" in the list.
          reports.push_back({note.Get("anim"), game.App().GetClock().Time(), note.sender.Get()});
        });
    game.App().GetNotifications().AddObserver(
        ear->GetTransform(), "OnCharacterTap",
        [this](const engine::Notification& note) { taps.push_back(Robot::Of(note)); });
  }

  // Skips empty slots in the manager's list and gives null when no template has the name.
  static std::shared_ptr<const engine::Template> Template(const std::string& name) {
    for (const auto& t : GameManager::Instance()->AllCharacters)
      if (t && t->Name() == name + "Holder") return t;
    return nullptr;
  }

  // A copy of the robot's template on the canvas, where its template stands it.
  Robot& Place(const std::string& name = "Pip") {
    std::shared_ptr<const engine::Template> t = Template(name);
    EXPECT_NE(t, nullptr) << name;
    engine::SceneObject& copy = scene->Instantiate(t->Root(), stage);
    Robot* robot = copy.GetComponent<Robot>();
    EXPECT_NE(robot, nullptr);
    game.Frames(2);  // the animators enter their first states
    return *robot;
  }

  static engine::Animator& Body(Robot& r) { return *r.charAnimator.Get(); }
  static engine::Animator& Card(Robot& r) { return *r.cardAnimator.Get(); }
  // The sound source sits on the same object as the animator, so body cues and card cues are
  // counted apart.
  static engine::AudioSource& BodySound(Robot& r) {
    return *Body(r).Owner().GetComponent<engine::AudioSource>();
  }
  static engine::AudioSource& CardSound(Robot& r) {
    return *Card(r).Owner().GetComponent<engine::AudioSource>();
  }
  static UserData& Player() { return *UserDataManager::Instance()->currentUser; }

  // Runs until both animators rest (body idle, card up or back) and stays a moment.
  ::testing::AssertionResult Settle(Robot& r) {
    auto rests = [&r] {
      const std::string_view card = Card(r).CurrentStateName();
      return Body(r).CurrentStateName() == "idle" && (card == "up" || card == "back");
    };
    // A request just sets triggers, and the animators still stand in their resting states until a
    // frame runs. Without these frames the wait below could succeed before the movement had begun.
    game.Frames(2);
    ::testing::AssertionResult done = game.WaitUntil(rests, "the robot at rest", 5);
    // This extra time passes before the result is returned, so an end reported just after the
    // states come to rest is in `reports` when the caller looks.
    game.Seconds(0.3);
    return done;
  }

  // Turns the card up and forgets the report.
  void FaceUp(Robot& r) {
    // A failed ASSERT leaves this helper but not the calling test, and then the "flipon" report
    // stays in the list.
    r.playAnimation("flipon");
    ASSERT_TRUE(Settle(r));
    reports.clear();
  }

  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    for (const Report& report : reports) out.push_back(report.anim);
    return out;
  }

  GameHarness game;
  bool booted = false;
  engine::Scene* scene = nullptr;
  engine::SceneObject* stage = nullptr;
  engine::SceneObject* ear = nullptr;
  std::vector<Report> reports;
  std::vector<const Robot*> taps;
};

// ---------------------------------------------------------------- the templates

TEST_F(RobotTest, FiveRobotsShareEveryPartAndDifferByBodyColourOnly) {
  // Both sets drop duplicates, so two robots sharing a body sprite or a place make the set smaller
  // than the list of names and fail the size checks after the loop.
  std::set<std::string> bodies;
  std::set<std::pair<float, float>> spots;
  float widest = 0;
  for (const std::string& name : kRobots) {
    SCOPED_TRACE(name);
    Robot& r = Place(name);
    EXPECT_EQ(r.Owner().Name(), name + "Holder");
    EXPECT_EQ(r.animEndEventToDispatch, "OnCharacterAnimEnd");
    EXPECT_TRUE(r.picIsHidden);
    EXPECT_TRUE(r.namedAnimPlaying.empty());
    ASSERT_TRUE(r.charAnimator && r.cardAnimator && r.picObj);
    EXPECT_EQ(Body(r).GetController()->Name(), "RobotBody");
    EXPECT_EQ(Card(r).GetController()->Name(), "RobotCard");
    EXPECT_EQ(Body(r).CurrentStateName(), "idle");
    EXPECT_EQ(Card(r).CurrentStateName(), "back");
    EXPECT_NE(Body(r).Owner().GetComponent<engine::AudioSource>(), nullptr);
    EXPECT_NE(Card(r).Owner().GetComponent<engine::AudioSource>(), nullptr);
    // The tap reaches the robot's own object, big enough for a small finger.
    auto* hit = r.Owner().GetComponent<engine::BoxHitArea>();
    ASSERT_NE(hit, nullptr);
    EXPECT_GE(hit->size.x, 130);
    EXPECT_GE(hit->size.y, 130);
    widest = std::max(widest, hit->size.x);
    auto* dispatcher = r.Owner().GetComponent<TouchDispatcher>();
    ASSERT_NE(dispatcher, nullptr);
    EXPECT_EQ(dispatcher->touchUpEventToDispatch, "OnCharacterTap");
    // The picture card: a cream face over the back, the picture on the face.
    engine::SceneObject* face = r.picObj->Owner().Parent();
    ASSERT_NE(face, nullptr);
    // The face is off because a new copy lies with its back up, matching picIsHidden and the card
    // state "back" checked above.
    EXPECT_FALSE(face->ActiveSelf());
    auto* plate = face->GetComponent<engine::SpriteRenderer>();
    ASSERT_TRUE(plate && plate->sprite);
    EXPECT_NEAR(plate->sprite->Size().x, 300, 1);
    EXPECT_NEAR(plate->sprite->Size().y, 300, 1);
    engine::SceneObject* torso = game.Find(r.Owner().Path() + "/Body/Rig/Torso/Sprite");
    ASSERT_NE(torso, nullptr);
    auto* body = torso->GetComponent<engine::SpriteRenderer>();
    ASSERT_TRUE(body && body->sprite);
    bodies.insert(body->sprite->Name());
    const engine::Vector3 at = r.Owner().GetTransform().LocalPosition();
    spots.insert({at.x, at.y});
    // Removed before the next robot is placed, so the path lookup and the components read belong
    // to one robot at a time.
    r.Owner().Destroy();
    game.Frames(1);
  }
  EXPECT_EQ(bodies.size(), kRobots.size()) << "each robot has its own body colour";
  EXPECT_EQ(spots.size(), kRobots.size()) << "each robot stands in its own place";
  // In a row, and a tap never lands on two robots at once.
  float lastX = -1e9f;
  // Pairs in a set are sorted by x first, so this walks the row from left to right.
  for (const auto& [x, y] : spots) {
    // Neighbours must stand at least one widest hit box apart: with boxes up to 200 wide, robots
    // at x = 0 and x = 180 would fail. The first robot passes because lastX starts far to the
    // left.
    EXPECT_GE(x - lastX, widest) << "the robot at " << x << " overlaps its neighbour";
    lastX = x;
  }
}

TEST_F(RobotTest, ATapOnARobotIsPostedWithTheRobotAsSender) {
  Robot& pip = Place("Pip");
  Robot& bolt = Place("Bolt");
  // Bolt is tapped first although Pip was placed first, so the expected list can only match if it
  // follows the taps and not the order of creation.
  ASSERT_TRUE(game.Tap("Canvas/Characters/BoltHolder"));
  ASSERT_TRUE(game.Tap("Canvas/Characters/PipHolder"));
  EXPECT_EQ(taps, (std::vector<const Robot*>{&bolt, &pip}));
}

// ---------------------------------------------------------------- the names

struct NameCase {
  const char* anim;
  // The card is turned up through FaceUp beforehand, and the report of that turn is cleared, so
  // `reported` covers the tested request alone.
  bool startFaceUp;
  // Exact lists: a trigger named here must be set and one left out must not be, for the body here
  // and for the card below.
  std::vector<const char*> bodyTriggers;
  std::vector<const char*> cardTriggers;
  // Checked right after the request, before a frame has run. For "flipon" the flag is already
  // false while the card still shows its back.
  bool hiddenAfter;
  // Not always the name asked for: "whistleforceon" is reported as "whistle".
  std::vector<std::string> reported;
  const char* cardAtRest;
};

TEST_F(RobotTest, EachNameSetsItsTriggersAndReportsOnce) {
  const std::vector<NameCase> cases = {
      {"flipon", false, {"flipOn"}, {"flipOn"}, false, {"flipon"}, "up"},
      {"flipoff", true, {"flipOn"}, {"flipOff"}, true, {"flipoff"}, "back"},
      {"correct", false, {"smileOn"}, {}, true, {"correct"}, "back"},
      {"wrong", false, {"grimaceOn"}, {}, true, {"wrong"}, "back"},
      {"whistle", true, {"attractOn"}, {}, false, {"whistle"}, "up"},
      {"whistleforceon", false, {"attractOn"}, {"forceOn"}, false, {"whistle"}, "up"},
      // The card alone turns: no body state ends, so nothing is reported.
      {"forceflipon", false, {}, {"forceOn"}, false, {}, "up"},
      {"idle", false, {}, {}, true, {}, "back"},
      {"dance", false, {}, {}, true, {}, "back"},
      // Changes nothing: no trigger and no report.
      {"flipon", true, {}, {}, false, {}, "up"},
      {"flipoff", false, {}, {}, true, {}, "back"},
  };
  // The triggers that are looked at in all cases. One missing from these lists would go unchecked,
  // even if a case named it.
  const std::vector<const char*> body = {"flipOn", "smileOn", "grimaceOn", "attractOn"};
  const std::vector<const char*> card = {"flipOn", "flipOff", "forceOn"};
  for (const NameCase& c : cases) {
    SCOPED_TRACE(std::string(c.anim) + (c.startFaceUp ? " on a face-up card" : ""));
    Robot& r = Place();
    if (c.startFaceUp) FaceUp(r);
    r.playAnimation(c.anim);
    // The triggers must be read before any frame runs, because the transition they start uses them
    // up. The face-up "flipon" case relies on that: FaceUp has set the same triggers earlier, yet
    // they must be clear here.
    for (const char* t : body) {
      const bool expected = std::find(c.bodyTriggers.begin(), c.bodyTriggers.end(),
                                      std::string_view(t)) != c.bodyTriggers.end();
      EXPECT_EQ(Body(r).IsTriggerSet(t), expected) << "body " << t;
    }
    for (const char* t : card) {
      const bool expected = std::find(c.cardTriggers.begin(), c.cardTriggers.end(),
                                      std::string_view(t)) != c.cardTriggers.end();
      EXPECT_EQ(Card(r).IsTriggerSet(t), expected) << "card " << t;
    }
    EXPECT_EQ(r.picIsHidden, c.hiddenAfter);
    EXPECT_EQ(r.IsIdleing(), std::string_view(c.anim) == "idle");
    ASSERT_TRUE(Settle(r));
    // For names that move nothing, Settle passes at once, so this wait is what gives an unwanted
    // report the time to show up.
    game.Seconds(2.5);  // long enough for any late report
    EXPECT_EQ(Names(), c.reported);
    EXPECT_EQ(Card(r).CurrentStateName(), c.cardAtRest);
    for (const Report& report : reports) EXPECT_EQ(report.sender, &r);
    reports.clear();
    r.Owner().Destroy();
    game.Frames(1);
  }
}

TEST_F(RobotTest, FliponTwiceInARowReportsOnce) {
  Robot& r = Place();
  r.playAnimation("flipon");
  // Enough for the first turn to start but not to end, so the second request comes while the name
  // is still waiting to be reported.
  game.Frames(3);
  r.playAnimation("flipon");
  EXPECT_EQ(r.namedAnimPlaying, "flipon");
  ASSERT_TRUE(Settle(r));
  game.Seconds(1);
  EXPECT_EQ(Names(), std::vector<std::string>{"flipon"});
  // The report clears the name, which is how a further end is kept from being reported as "flipon"
  // again.
  EXPECT_TRUE(r.namedAnimPlaying.empty());
}

TEST_F(RobotTest, ALaterRequestReplacesTheNameNotYetReported) {
  Robot& r = Place();
  // Both asked before the body moves: only the later movement plays.
  r.playAnimation("correct");
  r.playAnimation("wrong");
  // The second request has to take back the trigger of the first; if "smileOn" stayed set, the
  // body could smile as well as grimace.
  EXPECT_FALSE(Body(r).IsTriggerSet("smileOn"));
  ASSERT_TRUE(Settle(r));
  EXPECT_EQ(Names(), std::vector<std::string>{"wrong"});
  reports.clear();

  // Asked while the smile runs: the smile's end reports nothing, and the
  // later name comes when the grimace that follows has ended.
  r.playAnimation("correct");
  // The smile must really be running at the second request, as the next line asserts; otherwise
  // this would repeat the case above.
  game.Seconds(0.3);
  ASSERT_EQ(Body(r).CurrentStateName(), "smile");
  r.playAnimation("wrong");
  ASSERT_TRUE(game.WaitUntil([&] { return Body(r).CurrentStateName() == "grimace"; }, "grimace"));
  ASSERT_TRUE(Settle(r));
  // Two movements ended, so two notes were posted: the smile's without a name, since "wrong" had
  // replaced "correct" by then, and the grimace's with its own.
  EXPECT_EQ(Names(), (std::vector<std::string>{"", "wrong"}));
  reports.clear();

  // A second end of the same movement after its report carries nothing.
  r.playAnimation("correct");
  ASSERT_TRUE(Settle(r));
  // Called by hand to stand for a second end of the smile. The first one has used up the name, so
  // the note goes out empty.
  r.DispatchAnimEnd("smile");
  EXPECT_EQ(Names(), (std::vector<std::string>{"correct", ""}));
}

TEST_F(RobotTest, TheWhistleIsReportedWhenTheWhistleEndsNotWhenTheCardHasTurned) {
  Robot& r = Place();
  // Taken before the request, so the span measured below also holds the frames needed to enter the
  // whistle. It can therefore be checked against a lower bound, 1.5 s, a little under the
  // whistle's length.
  const double asked = game.App().GetClock().Time();
  r.playAnimation("whistleforceon");
  ASSERT_TRUE(game.WaitUntil([&] { return Card(r).CurrentStateName() == "up"; }, "card up"));
  EXPECT_TRUE(reports.empty()) << "reported with the card, before the whistle ended";
  ASSERT_TRUE(Settle(r));
  ASSERT_EQ(Names(), std::vector<std::string>{"whistle"});
  EXPECT_GE(reports[0].at - asked, 1.5) << "the whistle lasts 1.6 s";
}

// ---------------------------------------------------------------- sound

TEST_F(RobotTest, CuesPlayOnlyWhileThePlayersSoundIsOn) {
  Robot& r = Place();
  Player().isSoundEnabled = true;
  r.playAnimation("correct");
  game.Frames(3);
  // The player's switch is copied into the animator as a parameter; the test reads it there and
  // then counts the cues that came of it.
  EXPECT_TRUE(Body(r).GetBool("isSoundEnabled"));
  EXPECT_GE(BodySound(r).OneShotCount(), 1) << "the smile's cue";
  ASSERT_TRUE(Settle(r));

  Player().isSoundEnabled = false;
  r.playAnimation("flipon");
  // No frame has run since the switch changed, so the request itself must have passed the new
  // value on, before the turn could start its cue.
  EXPECT_FALSE(Body(r).GetBool("isSoundEnabled"));
  game.Frames(3);
  EXPECT_EQ(CardSound(r).OneShotCount(), 0) << "the turn's cue played with sound off";
  ASSERT_TRUE(Settle(r));
  r.playAnimation("wrong");
  game.Frames(3);
  EXPECT_EQ(BodySound(r).OneShotCount(), 0) << "the grimace's cue played with sound off";
}

TEST_F(RobotTest, CuesFollowTheChildsVoiceAndEffectsVolume) {
  Robot& r = Place();
  game.Frames(2);
  // The volume the scene gives the source, read as the base for the factors below.
  const float body = BodySound(r).volume;
  const float card = CardSound(r).volume;
  ASSERT_GT(body, 0);
  GameRuntime::State().effectsVolume = 0.5F;
  game.Frames(2);
  // With a base of 0.8 the source must now read 0.4.
  EXPECT_FLOAT_EQ(BodySound(r).volume, body * 0.5F);
  EXPECT_FLOAT_EQ(CardSound(r).volume, card * 0.5F);
  // Back up again from the scene's own volume, not from the halved one.
  GameRuntime::State().effectsVolume = 1;
  game.Frames(2);
  // From a base of 0.8, scaling the current 0.4 by 1 would leave 0.4 and fail here; scaling the
  // base gives 0.8 again.
  EXPECT_FLOAT_EQ(BodySound(r).volume, body);
}

TEST_F(RobotTest, SwitchingSoundOffStopsACueThatIsSounding) {
  Robot& r = Place();
  Player().isSoundEnabled = true;
  r.playAnimation("whistle");
  game.Frames(3);
  // A cue has to be sounding first, or the count of 0 below would prove nothing.
  ASSERT_GE(BodySound(r).OneShotCount(), 1);
  // The switch changes between two requests, with no request after it.
  Player().isSoundEnabled = false;
  // One frame without a request is enough, so the robot must compare the switch frame by frame and
  // not just in playAnimation.
  game.Frames(1);
  EXPECT_FALSE(Body(r).GetBool("isSoundEnabled"));
  EXPECT_FALSE(Card(r).GetBool("isSoundEnabled"));
  EXPECT_EQ(BodySound(r).OneShotCount(), 0);
  Player().isSoundEnabled = true;
  game.Frames(1);
  EXPECT_TRUE(Body(r).GetBool("isSoundEnabled"));
}

// ---------------------------------------------------------------- pictures

TEST_F(RobotTest, APictureChangesNeitherTheSideShownNorTheAnimators) {
  Robot& r = Place();
  const auto picture = MakeSprite("mine");
  r.SetCardTexture(picture);
  EXPECT_EQ(r.picObj->sprite, picture);
  EXPECT_TRUE(r.picIsHidden);
  game.Frames(3);
  EXPECT_EQ(Card(r).CurrentStateName(), "back");
  EXPECT_EQ(Body(r).CurrentStateName(), "idle");
  r.SetCardTexture(nullptr);
  EXPECT_EQ(r.picObj->sprite, nullptr);
}

TEST_F(RobotTest, ThePictureLoadedIsShownAndSizedToTheCard) {
  Robot& r = Place();
  r.InitialiseCard("cat");
  // The picture arrives some frames after InitialiseCard returns. Waiting for any sprite works
  // because the fresh copy has none yet.
  ASSERT_TRUE(game.WaitUntil([&] { return r.picObj->sprite != nullptr; }, "the cat picture"));
  EXPECT_EQ(r.picObj->sprite->Name(), "cat");
  const engine::Vector2 size = r.picObj->sprite->Size();
  const float scale = r.picObj->Owner().GetTransform().LocalScale().x;
  // The longer side is fitted to pictureSize. A 512 x 256 picture and a pictureSize of 240 would
  // give a scale of 240 / 512 = 0.47, so 240 x 120 on the card.
  EXPECT_NEAR(std::max(size.x, size.y) * scale, r.pictureSize, 0.5);
}

TEST_F(RobotTest, ALateLoadNeverOverwritesANewerPicture) {
  Robot& r = Place();
  // Two loads: only the later one's picture may stay.
  r.InitialiseCard("cat");
  r.InitialiseCard("dog");
  // Long enough for both loads to finish, in whichever order they come.
  game.Seconds(1);
  ASSERT_NE(r.picObj->sprite, nullptr);
  EXPECT_EQ(r.picObj->sprite->Name(), "dog");
  // A load, then a picture set directly: the load is older.
  const auto newer = MakeSprite("newer");
  r.InitialiseCard("pig");
  r.SetCardTexture(newer);
  game.Seconds(1);
  EXPECT_EQ(r.picObj->sprite, newer);
  // Shows that the pig did arrive and was turned away. Without this line the check above would
  // also pass if the load had simply not finished.
  EXPECT_TRUE(game.LogContains("the picture pig came after a newer one"));
}

// ---------------------------------------------------------------- the owner

// A controller made here: "go" enters a reporting state that is left at once.
std::shared_ptr<const engine::AnimatorController> ReportingController() {
  // Two states without clips, so the tests can set off a report at will, apart from the robot's
  // own controllers.
  auto c = std::make_shared<engine::AnimatorController>("Reporting");
  c->AddTrigger("go");
  c->AddState({"rest", nullptr, 1, {}});
  c->AddState({"report", nullptr, 1, {{"DispatchAnimEnd", {}}}});
  engine::AnimatorTransition go;
  go.from = "rest";
  go.to = "report";
  go.conditions.push_back({engine::TransitionCondition::Kind::Trigger, "go"});
  c->AddTransition(go);
  engine::AnimatorTransition back;
  back.from = "report";
  back.to = "rest";
  // This transition has no condition, so the exit time alone takes the animator back to "rest",
  // ready for the next "go".
  back.hasExitTime = true;
  c->AddTransition(back);
  std::string error;
  EXPECT_TRUE(c->Build(error)) << error;
  return c;
}

TEST_F(RobotTest, AReportingAnimatorFindsItsRobotAboveItsParent) {
  Robot& r = Place();
  // Set by hand in place of a request, so that the report has a name by which the test can tell
  // it.
  r.namedAnimPlaying = "deep";
  // The animator sits two levels below the robot. Its parent "Outer" is no robot, so the search
  // for the owner has to go on upwards past it.
  engine::SceneObject& deep = r.Owner().CreateChild("Outer").CreateChild("Inner");
  auto& animator = deep.AddComponent<engine::Animator>();
  animator.SetController(ReportingController());
  game.Frames(2);
  animator.SetTrigger("go");
  game.Frames(3);
  ASSERT_EQ(Names(), std::vector<std::string>{"deep"});
  EXPECT_EQ(reports[0].sender, &r);
}

TEST_F(RobotTest, AReportingAnimatorWithNoOwnerWarnsOnceAndDoesNothing) {
  engine::SceneObject& lone = stage->CreateChild("Lone").CreateChild("Animated");
  auto& animator = lone.AddComponent<engine::Animator>();
  animator.SetController(ReportingController());
  game.Frames(2);
  // The reporting state is entered three times, so that a warning given on each entry would be
  // counted as three and fail.
  for (int i = 0; i < 3; ++i) {
    animator.SetTrigger("go");
    game.Frames(3);
  }
  EXPECT_TRUE(reports.empty());
  int warnings = 0;
  for (const std::string& line : game.LogLines(engine::LogLevel::Warning))
    if (line.find("DispatchAnimEnd: no owner") != std::string::npos) ++warnings;
  EXPECT_EQ(warnings, 1);
  EXPECT_EQ(animator.CurrentStateName(), "rest");
}

// ---------------------------------------------------------------- the look

// Frames of every movement at 1920 x 1080, written only when WW_ROBOT_SHOTS
// names a folder: <folder>/<animation>/<frame>.png, to lay out as sheets.
class RobotLook : public RobotTest {
 protected:
  RobotLook() : RobotTest(true) {}
};

TEST_F(RobotLook, FramesOfEveryMovement) {
  const char* folder = std::getenv("WW_ROBOT_SHOTS");
  // An empty value counts as unset. The skip keeps ordinary runs from writing pictures.
  if (!folder || !*folder) GTEST_SKIP() << "set WW_ROBOT_SHOTS to a folder for the frames";
  std::vector<Robot*> robots;
  for (const std::string& name : kRobots) robots.push_back(&Place(name));
  for (Robot* r : robots) r->InitialiseCard(r == robots[0] ? "cat" : "dog");
  game.Seconds(1);
  const std::filesystem::path root(folder);
  struct Move {
    const char* name;
    // How long the movement is filmed, not a limit on it; Settle afterwards waits for the real
    // end.
    double seconds;
  };
  // Each asked of the middle robot, beside the others at rest.
  for (const Move& m :
       {Move{"flipon", 0.7}, Move{"correct", 1.3}, Move{"wrong", 1.3}, Move{"whistle", 1.7},
        Move{"flipoff", 0.7}, Move{"whistleforceon", 1.7}, Move{"idle", 2.0}}) {
    Robot& r = *robots[2];
    // The list of moves is in a needed order: "flipon" leaves the card up for the next three, and
    // "flipoff" hides it again, because "whistleforceon" is meant to be seen starting from the
    // back.
    if (std::string_view(m.name) == "whistleforceon") {
      ASSERT_TRUE(r.picIsHidden);
    }
    r.playAnimation(m.name);
    const std::filesystem::path dir = root / m.name;
    std::filesystem::create_directories(dir);
    int frame = 0;
    // The picture is taken before the wait, so 00.png shows the robot as the request finds it. 0.7
    // s gives eight pictures, 00 to 07; for longer moves the rounding in the summed 0.1 steps can
    // drop the last one.
    for (double t = 0; t <= m.seconds; t += 0.1) {
      char file[32];
      // Two digits keep the files in playing order when sorted by name.
      std::snprintf(file, sizeof file, "%02d.png", frame++);
      ASSERT_TRUE(game.Screenshot((dir / file).string()));
      game.Seconds(0.1);
    }
    ASSERT_TRUE(Settle(r));
    if (std::string_view(m.name) == "whistleforceon") {
      // The forced whistle leaves the card up; it is turned back so that "idle" is filmed with the
      // back showing.
      r.playAnimation("flipoff");
      ASSERT_TRUE(Settle(r));
    }
  }
  // All five at once: every card up, one happy, one sad, one whistling.
  for (Robot* r : robots) r->playAnimation("flipon");
  // All five were asked for the same turn in the same frame, so waiting for one robot stands for
  // the rest.
  ASSERT_TRUE(Settle(*robots[4]));
  robots[1]->playAnimation("correct");
  robots[2]->playAnimation("wrong");
  robots[3]->playAnimation("whistle");
  // Partway into the three movements, so that the smile, the grimace and the whistle are caught
  // together in one picture.
  game.Seconds(0.35);
  ASSERT_TRUE(game.Screenshot((root / "all_five.png").string()));
}

}  // namespace
