// Animator tests: track sampling, clips on child paths, the state machine
// (transitions, triggers, behaviours and their order), stepping rules and
// the two file formats with their error messages.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationClipLoader.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorControllerLoader.h"
#include "engine/anim/AnimatorSystem.h"
#include "engine/anim/JsonFieldReader.h"
#include "engine/base/CaptureLogSink.h"
#include "engine/base/Log.h"
#include "engine/object/Scene.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "engine/render/Tintable.h"
#include "engine/ui/Image.h"

namespace engine::test {
namespace {

using nlohmann::json;

// WW_SOURCE_DIR must be defined when this is compiled; the fixture files are read from the tree
// under it.
const std::filesystem::path kFixtures =
    std::filesystem::path(WW_SOURCE_DIR) / "tests" / "fixtures" / "anim";

// A component that takes a tint and shows a sprite, as renderers will.
class TintTarget : public Component, public Tintable, public SpriteHolder {
  ENGINE_COMPONENT(TintTarget)

  Color GetTint() const override { return tint; }
  void SetTint(Color c) override { tint = c; }
  std::shared_ptr<const Sprite> GetHeldSprite() const override { return sprite; }
  void SetHeldSprite(std::shared_ptr<const Sprite> s) override { sprite = std::move(s); }

  // Public so that a test can set the starting tint and read back what a clip wrote.
  Color tint = Color::White();
  std::shared_ptr<const Sprite> sprite;
};

// What the behaviours of a test saw, and a hook to act from their callbacks.
struct Journal {
  // One list for all behaviours of a test, so it also shows the order of calls between animators.
  std::vector<std::string> entries;
  // Kept as bare addresses to compare identity. A test may cast one back to JournalBehaviour while
  // its animator is still alive.
  std::vector<const void*> instances;  // every behaviour made, in order
  // Runs after the entry for the call has been added.
  std::function<void(Animator&, std::string_view phase, std::string_view state)> hook;
};

// Notes "<state>.<phase>@<normalized time>" for every call; its fields may
// give a tag and a trigger to set when its state is left.
class JournalBehaviour : public StateBehaviour {
 public:
  explicit JournalBehaviour(Journal& journal) : journal_(journal) {
    journal_.instances.push_back(this);
  }

  template <class R>
  static void RegisterFields(R& r) {
    // These names are the ones controller files use under "fields". The broken-file test expects
    // an error that lists them in this order, so a field added or renamed here changes that
    // message.
    r.Field("tag", &JournalBehaviour::tag_).Field("exitTrigger", &JournalBehaviour::exitTrigger_);
  }

  void OnStateEnter(Animator& a, const AnimatorStateInfo& s, int layer) override {
    Note(a, "enter", s, layer);
  }
  void OnStateUpdate(Animator& a, const AnimatorStateInfo& s, int layer) override {
    Note(a, "update", s, layer);
  }
  void OnStateExit(Animator& a, const AnimatorStateInfo& s, int layer) override {
    // The trigger is set before the journal entry and its hook, so a hook that throws cannot keep
    // it from being set.
    if (!exitTrigger_.empty()) a.SetTrigger(exitTrigger_);
    Note(a, "exit", s, layer);
  }

  // Counts the calls to this one instance, which the shared journal cannot tell apart when two
  // animators are in states of the same name.
  int calls = 0;

 private:
  void Note(Animator& a, const char* phase, const AnimatorStateInfo& s, int layer) {
    ++calls;
    char time[32];
    std::snprintf(time, sizeof time, "%.2f", s.normalizedTime);
    journal_.entries.push_back(tag_ + std::string(s.name) + "." + phase + "@" + time +
                               (layer == 0 ? "" : " layer?"));
    // The hook comes last because it may throw or destroy the animator's object; the entry is then
    // already in the journal.
    if (journal_.hook) journal_.hook(a, phase, s.name);
  }

  Journal& journal_;
  std::string tag_;
  std::string exitTrigger_;
};

// Plays (here: notes) a sound on entering its state, when the animator's
// "isSoundEnabled" allows it.
class SoundCue : public StateBehaviour {
 public:
  explicit SoundCue(Journal& journal) : journal_(journal) {}
  void OnStateEnter(Animator& a, const AnimatorStateInfo& s, int) override {
    // This entry has no ".<phase>@" part, so Entries() passes over it and it shows in comparisons
    // of the whole journal.
    if (a.GetBool("isSoundEnabled")) journal_.entries.push_back("sound:" + std::string(s.name));
  }

 private:
  Journal& journal_;
};

TransitionCondition Trigger(std::string name) {
  return {TransitionCondition::Kind::Trigger, std::move(name), true, -1};
}
TransitionCondition BoolIs(std::string name, bool value) {
  return {TransitionCondition::Kind::BoolEquals, std::move(name), value, -1};
}
// `from` may be "any", which matches whatever state is current. With `toSelf` false such a
// transition does not enter its target again while that is the current state.
AnimatorTransition Go(std::string from, std::string to, std::vector<TransitionCondition> conditions,
                      bool hasExitTime = false, bool toSelf = false) {
  AnimatorTransition t;
  t.from = std::move(from);
  t.to = std::move(to);
  t.conditions = std::move(conditions);
  t.hasExitTime = hasExitTime;
  t.canTransitionToSelf = toSelf;
  return t;
}
// A clip that only has a length (one key at its end moves nothing visible).
std::shared_ptr<const AnimationClip> TimedClip(std::string name, float length) {
  auto clip = std::make_shared<AnimationClip>(std::move(name));
  // The empty path means the animator's own object.
  AnimationTrack track("", TrackProperty::LocalRotation, kChannel2);
  track.AddKey(length, {});
  clip->AddTrack(std::move(track));
  return clip;
}
AnimatorState State(std::string name, std::shared_ptr<const AnimationClip> clip = nullptr) {
  // Every state made here reports to the journal without a tag. If it has no clip, its normalized
  // time reads 1.00 from the moment it is entered, which is why so many expected entries end in
  // "@1.00".
  return {std::move(name), std::move(clip), 1, {{"Journal", {}}}};
}

class AnimTest : public ::testing::Test {
 protected:
  // Two steps make up the 0.5 s flip clip. A step such as 0.1 would add up with rounding errors
  // and could miss the end by a frame.
  static constexpr float kStep = 0.25f;  // exact in binary, so clip ends land on a step

  AnimTest() {
    log.AddSink(sink);
    world.Services().Provide(animators);
    // Journal is registered by type, which brings its field table along; SoundCue has no fields
    // and needs just a factory. Both factories reach the journal through the fixture, so they must
    // not be called once the fixture is gone.
    registry->Register<JournalBehaviour>(
        "Journal", [this] { return std::make_unique<JournalBehaviour>(journal); });
    registry->Register("SoundCue", [this] { return std::make_unique<SoundCue>(journal); });
  }

  // Destroyed objects are flushed last. An object that a callback destroys therefore still exists
  // for the rest of the tick and is gone when Frame returns.
  void Frame(float dt = kStep) {
    world.RunStarts();
    world.RunUpdate();
    animators.Tick(dt);
    world.FlushDestroyed();
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) Frame();
  }

  // The registry is handed over before the controller, whose states name behaviours that the
  // registry makes. No state is entered yet: that happens in the next Frame, so a test can set
  // triggers or call Play first.
  Animator& AddAnimator(SceneObject& object, std::shared_ptr<const AnimatorController> controller) {
    auto& animator = object.AddComponent<Animator>();
    animator.SetBehaviourRegistry(registry);
    animator.SetController(std::move(controller));
    return animator;
  }

  static std::shared_ptr<const AnimatorController> Built(std::shared_ptr<AnimatorController> c) {
    std::string error;
    // ASSERT_TRUE cannot be used in a function that returns a value, so a failed build is reported
    // here and the test carries on.
    EXPECT_TRUE(c->Build(error)) << error;
    return c;
  }

  std::vector<std::string> Entries(std::string_view phase) const {
    std::vector<std::string> out;
    const std::string needle = "." + std::string(phase) + "@";
    for (const auto& e : journal.entries)
      if (e.find(needle) != std::string::npos) out.push_back(e.substr(0, e.find('.')));
    return out;
  }

  std::size_t WarningsAbout(std::string_view fragment) const {
    std::size_t n = 0;
    for (const auto& m : sink->Messages(LogLevel::Warning))
      n += m.find(fragment) != std::string::npos;
    return n;
  }

  // The order of these members matters. The world is built from the log and the scene from the
  // world, and destruction runs backwards, so the world and its objects go while the animator
  // system, the registry and the journal are still there.
  std::shared_ptr<CaptureLogSink> sink = std::make_shared<CaptureLogSink>();
  Log log;
  Journal journal;
  std::shared_ptr<StateBehaviourRegistry> registry = std::make_shared<StateBehaviourRegistry>();
  AnimatorSystem animators;
  World world{log};
  Scene& scene = world.CreateScene("Main");
};

// ---------------------------------------------------------------- sampling

TEST(AnimationTrackTest, SamplesLinearSteppedAndPerKeyHolds) {
  // Keys 0 @1, 10 @2 (held to the next key), 4 @3, 8 @4.
  auto keys = [](AnimationTrack& t) {
    t.AddKey(3, {4});
    t.AddKey(1, {0});  // out of order on purpose: AddKey sorts
    // This key asks for stepping itself, so even the linear track holds 10 until the next key: at
    // 2.5 it gives 10, where blending towards 4 would give 7.
    t.AddKey({2, {10}, nullptr, Interpolation::Stepped});
    t.AddKey(4, {8});
  };
  AnimationTrack linear("", TrackProperty::Alpha);
  // Here stepping is the track's default, which the keys without a mode of their own take up.
  AnimationTrack stepped("", TrackProperty::Alpha, 0, Interpolation::Stepped);
  keys(linear);
  keys(stepped);
  struct Row {
    float time;
    float linear;
    float stepped;
  };
  // Times before the first key and after the last take the nearest key's value. At 3.9 the linear
  // track is nine tenths of the way from 4 to 8, which is 4 + 0.9 * 4 = 7.6, while the stepped one
  // still holds 4.
  const Row rows[] = {
      {-1, 0, 0}, {0, 0, 0},    {1, 0, 0},       {1.5f, 5, 0}, {2, 10, 10}, {2.5f, 10, 10},
      {3, 4, 4},  {3.5f, 6, 4}, {3.9f, 7.6f, 4}, {4, 8, 8},    {100, 8, 8},
  };
  for (const Row& row : rows) {
    EXPECT_FLOAT_EQ(linear.Sample(row.time).value[0], row.linear) << "t=" << row.time;
    EXPECT_FLOAT_EQ(stepped.Sample(row.time).value[0], row.stepped) << "t=" << row.time;
  }
}

TEST(AnimationTrackTest, TwoKeysAtOneTimeJumpAndDiscreteTracksHold) {
  AnimationTrack jump("", TrackProperty::LocalPosition, kChannel0);
  jump.AddKey(0, {0});
  jump.AddKey(1, {1});
  // The first key at time 1 ends the segment before it and the second starts the one after.
  // Halfway to it the sample is therefore 0.5 and not the 2.5 that a blend towards 5 would give,
  // and exactly at 1 the later key wins.
  jump.AddKey(1, {5});
  jump.AddKey(2, {5});
  EXPECT_NEAR(jump.Sample(0.5f).value[0], 0.5f, 1e-6);
  EXPECT_FLOAT_EQ(jump.Sample(1).value[0], 5);
  // Active tracks never blend, whatever their keys ask.
  AnimationTrack active("", TrackProperty::Active, 0, Interpolation::Linear);
  // Both the track and this key ask for linear blending, which would give 0.9 at time 0.9. The
  // expected 0 shows that the property overrules them.
  active.AddKey({0, {0}, nullptr, Interpolation::Linear});
  active.AddKey(1, {1});
  EXPECT_FLOAT_EQ(active.Sample(0.9f).value[0], 0);
  EXPECT_FLOAT_EQ(active.Sample(1).value[0], 1);
}

// A clip names a field as the field tables do, so one name serves scenes and clips.
TEST(AnimationTrackTest, PropertiesAreNamedAsTheFieldsTheyAnimate) {
  // A row pairs a property with a component type that must have a field of that name, so renaming
  // such a field breaks the clips that animate it, and this test shows it.
  const struct {
    TrackProperty property;
    const ComponentType& type;
  } rows[] = {
      {TrackProperty::LocalPosition, ComponentTypeOf<Transform>()},
      {TrackProperty::LocalScale, ComponentTypeOf<Transform>()},
      {TrackProperty::LocalRotation, ComponentTypeOf<Transform>()},
      {TrackProperty::Color, ComponentTypeOf<SpriteRenderer>()},
      {TrackProperty::Color, ComponentTypeOf<Image>()},
      {TrackProperty::Sprite, ComponentTypeOf<SpriteRenderer>()},
      {TrackProperty::Sprite, ComponentTypeOf<Image>()},
  };
  for (const auto& row : rows) {
    const std::string_view name = TrackPropertyName(row.property);
    EXPECT_NE(row.type.FindField(name), nullptr) << name << " in " << row.type.Name();
    // The name must also parse back to the property it came from, so that reading and naming
    // agree.
    TrackProperty parsed{};
    EXPECT_TRUE(ParseTrackProperty(name, parsed) && parsed == row.property) << name;
  }
}

TEST(AnimationClipTest, LengthDefaultsToTheLastKeyAndLoopsWrap) {
  auto clip = std::make_shared<AnimationClip>("c");
  AnimationTrack a("", TrackProperty::Alpha);
  a.AddKey(0.75f, {1});
  AnimationTrack b("x", TrackProperty::Alpha);
  b.AddKey(1.5f, {1});
  clip->AddTrack(a);
  clip->AddTrack(b);
  // The clip is as long as its longest track: the last keys lie at 0.75 and 1.5.
  EXPECT_FLOAT_EQ(clip->Length(), 1.5f);
  EXPECT_FLOAT_EQ(clip->LocalTime(2), 2);  // not looping: tracks clamp
  clip->SetLooping(true);
  // One whole pass of 1.5 s is taken off: 2 - 1.5 = 0.5.
  EXPECT_FLOAT_EQ(clip->LocalTime(2), 0.5f);
  // An explicit length replaces the one derived from the keys.
  clip->SetLength(0);
  EXPECT_FLOAT_EQ(clip->LocalTime(2), 2);  // a loop of no length does not divide by zero
}

// ---------------------------------------------------------------- clips on objects

TEST_F(AnimTest, ClipWritesEachTrackOnItsPathAndKeepsOtherChannels) {
  auto back = Sprite::FromTexture(Texture::Solid(2, 2, 0x000000ff), "back");
  auto front = Sprite::FromTexture(Texture::Solid(2, 2, 0xffffffff), "front");
  auto clip = std::make_shared<AnimationClip>("Flip");
  // Channel 1 is y. The key values carry an x of 0 as well, which must not reach the object.
  AnimationTrack height("", TrackProperty::LocalPosition, kChannel1);
  height.AddKey(0, {0, 0});
  height.AddKey(1, {0, 100});
  AnimationTrack scale("Body", TrackProperty::LocalScale);
  scale.AddKey(0, {1, 1, 1});
  scale.AddKey(1, {0, 2, 1});
  // Red and alpha are animated. Green is 0 in both keys but lies outside the mask, so it has to
  // stay at the 1 set on the face below.
  AnimationTrack colour("Body/Face", TrackProperty::Color, kChannel0 | kChannel3);
  colour.AddKey(0, {1, 0, 0, 1});
  colour.AddKey(1, {0, 0, 0, 0});
  AnimationTrack sprite("Body/Face", TrackProperty::Sprite);
  // With no mode given, a sprite track holds its key until the next one. The back shows at 0.25
  // and the front from exactly 0.5.
  sprite.AddKey({0, {}, back, std::nullopt});
  sprite.AddKey({0.5f, {}, front, std::nullopt});
  AnimationTrack smoke("Smoke", TrackProperty::Active);
  smoke.AddKey(0, {1});
  smoke.AddKey(0.75f, {0});
  // Nothing in the object tree answers to this path. The other tracks must play all the same, and
  // the miss must be warned about.
  AnimationTrack missing("Body/Nothing", TrackProperty::Alpha);
  missing.AddKey(0, {1});
  for (auto* t : {&height, &scale, &colour, &sprite, &smoke, &missing}) clip->AddTrack(*t);

  auto controller = std::make_shared<AnimatorController>("C");
  controller->AddState({"play", clip, 1, {}});
  SceneObject& card = scene.CreateObject("Card");
  // An x and z other than zero make it visible if the height track writes more than y.
  card.GetTransform().SetLocalPosition({7, 0, 3});
  SceneObject& body = card.CreateChild("Body");
  auto& face = body.CreateChild("Face").AddComponent<TintTarget>();
  face.tint = {1, 1, 1, 1};
  SceneObject& smokeObject = card.CreateChild("Smoke");
  AddAnimator(card, Built(controller));

  struct Row {
    float time;
    float y, scaleX, scaleY, red, green, alpha;
    bool sprite, smoke;
  };
  // Values after one, two and three steps. At 0.25 the height is a quarter of 100 and the scale
  // has gone a quarter of the way from (1, 1) to (0, 2). The smoke is already off at 0.75, since a
  // key counts from its own time on.
  const Row rows[] = {
      {0.25f, 25, 0.75f, 1.25f, 0.75f, 1, 0.75f, false, true},
      {0.50f, 50, 0.50f, 1.50f, 0.50f, 1, 0.50f, true, true},
      {0.75f, 75, 0.25f, 1.75f, 0.25f, 1, 0.25f, true, false},
  };
  for (const Row& row : rows) {
    // The step comes before the checks, so the row's time is the time reached by this frame; the
    // field itself just labels a failure.
    Frame();
    SCOPED_TRACE(row.time);
    const Vector3 p = card.GetTransform().LocalPosition();
    EXPECT_FLOAT_EQ(p.x, 7);  // channels outside the track stay
    EXPECT_FLOAT_EQ(p.y, row.y);
    EXPECT_FLOAT_EQ(p.z, 3);
    EXPECT_FLOAT_EQ(body.GetTransform().LocalScale().x, row.scaleX);
    EXPECT_FLOAT_EQ(body.GetTransform().LocalScale().y, row.scaleY);
    EXPECT_FLOAT_EQ(face.tint.r, row.red);
    EXPECT_FLOAT_EQ(face.tint.g, row.green);
    EXPECT_FLOAT_EQ(face.tint.a, row.alpha);
    EXPECT_EQ(face.sprite == front, row.sprite);
    EXPECT_EQ(smokeObject.ActiveSelf(), row.smoke);
  }
  EXPECT_EQ(WarningsAbout("Body/Nothing"), 1u);  // once, not once a frame
}

// ---------------------------------------------------------------- transitions

// idle -flipon-> flip (0.5 s) -end-> idle; idle <-showSmoke-> smoke; any -wrong-> wrong
// (never to itself); any -again-> again (to itself too).
std::shared_ptr<AnimatorController> CardController() {
  auto c = std::make_shared<AnimatorController>("Card");
  for (const char* t : {"flipon", "wrong", "again"}) c->AddTrigger(t);
  c->AddBool("showSmoke");
  // idle is added first and there are five states with one behaviour each. The test of separate
  // behaviours per animator finds its idle behaviours by that count and order.
  for (const char* s : {"idle", "wrong", "smoke", "again"}) c->AddState(State(s));
  c->AddState(State("flip", TimedClip("Flip", 0.5f)));
  c->SetDefaultState("idle");
  // Transitions are tried in the order they are added. The one for flipon stands before the one
  // for showSmoke, and the row "first in order wins" depends on that.
  c->AddTransition(Go("any", "wrong", {Trigger("wrong")}));
  c->AddTransition(Go("idle", "flip", {Trigger("flipon")}));
  // No condition, just the exit time: flip leaves by itself once its clip has ended.
  c->AddTransition(Go("flip", "idle", {}, true));
  c->AddTransition(Go("idle", "smoke", {BoolIs("showSmoke", true)}));
  c->AddTransition(Go("smoke", "idle", {BoolIs("showSmoke", false)}));
  // The last flag lets the state be entered again from itself, unlike the transition to wrong.
  c->AddTransition(Go("any", "again", {Trigger("again")}, false, true));
  return c;
}

TEST_F(AnimTest, TransitionsFollowTriggersBooleansExitTimesAndOrder) {
  // Each step: actions before a frame ("T x" trigger, "R x" reset, "B x 1"
  // bool, "P x" play, joined by ';'), then the state expected after it.
  struct Row {
    const char* name;
    std::vector<std::pair<std::string, std::string>> steps;
    // Catches what the state after a frame cannot show, such as a state that was left and entered
    // again within it.
    std::vector<std::string> enters;  // every state entered, in order
  };
  // An animator takes at most one transition a frame after entering its first state. In "trigger
  // waits" the frame that clears showSmoke therefore reaches idle, and the waiting flipon is used
  // in the next. In "exit time" the flip is at 0.25 s after its first frame and at its end after
  // the second, so it is left in the third. In "play before the first step" idle is never entered
  // at all.
  const Row rows[] = {
      {"trigger", {{"", "idle"}, {"T flipon", "flip"}}, {"idle", "flip"}},
      {"bool",
       {{"B showSmoke 1", "smoke"}, {"", "smoke"}, {"B showSmoke 0", "idle"}},
       {"idle", "smoke", "idle"}},
      {"exit time at the clip's end",
       {{"T flipon", "flip"}, {"", "flip"}, {"", "idle"}},
       {"idle", "flip", "idle"}},
      {"any state", {{"T flipon", "flip"}, {"T wrong", "wrong"}}, {"idle", "flip", "wrong"}},
      {"any state not to itself", {{"T wrong", "wrong"}, {"T wrong", "wrong"}}, {"idle", "wrong"}},
      {"trigger consumed: fires once",
       {{"T again", "again"}, {"", "again"}, {"", "again"}},
       {"idle", "again"}},
      {"trigger waits for its transition",
       {{"B showSmoke 1", "smoke"}, {"T flipon", "smoke"}, {"B showSmoke 0", "idle"}, {"", "flip"}},
       {"idle", "smoke", "idle", "flip"}},
      {"reset trigger", {{"T flipon;R flipon", "idle"}, {"", "idle"}}, {"idle"}},
      {"first in order wins", {{"B showSmoke 1;T flipon", "flip"}}, {"idle", "flip"}},
      {"play jumps", {{"", "idle"}, {"P smoke", "smoke"}}, {"idle", "smoke"}},
      {"play before the first step", {{"P wrong", "wrong"}}, {"wrong"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    journal.entries.clear();
    SceneObject& object = scene.CreateObject(row.name);
    Animator& animator = AddAnimator(object, Built(CardController()));
    for (const auto& [actions, expected] : row.steps) {
      std::size_t at = 0;
      // A step without actions skips the loop and just runs a frame.
      while (at < actions.size()) {
        std::size_t end = actions.find(';', at);
        if (end == std::string::npos) end = actions.size();
        const std::string action = actions.substr(at, end - at);
        // In "B showSmoke 1" the next space is at 11, so the name is the 9 characters from 2. In
        // "T flipon" there is no further space; npos - 2 is still far longer than the text, and
        // substr stops at its end.
        const std::string name = action.substr(2, action.find(' ', 2) - 2);
        switch (action[0]) {
          case 'T': animator.SetTrigger(name); break;
          case 'R': animator.ResetTrigger(name); break;
          case 'B': animator.SetBool(name, action.back() == '1'); break;
          case 'P': animator.Play(name); break;
          default: ADD_FAILURE() << "bad action " << action;
        }
        // Steps over the semicolon. After the last action this lies past the end of the text,
        // which ends the loop.
        at = end + 1;
      }
      Frame();
      EXPECT_EQ(animator.CurrentStateName(), expected) << "after '" << actions << "'";
    }
    EXPECT_EQ(Entries("enter"), row.enters);
    // The object is destroyed and flushed so that its animator cannot write into the journal of
    // the next row.
    object.Destroy();
    Frame();
  }
}

TEST_F(AnimTest, BehavioursHearEnterUpdateExitInOrderAcrossAChain) {
  // a (1 s) -go-> b (0.5 s) -end-> c (no clip).
  auto c = std::make_shared<AnimatorController>("Chain");
  c->AddTrigger("go");
  // No default state is set, so the animator starts in the first state added.
  c->AddState(State("a", TimedClip("A", 1)));
  c->AddState(State("b", TimedClip("B", 0.5f)));
  c->AddState(State("c"));
  c->AddTransition(Go("a", "b", {Trigger("go")}));
  c->AddTransition(Go("b", "c", {}, true));
  Animator& animator = AddAnimator(scene.CreateObject("Chain"), Built(c));

  EXPECT_EQ(animator.CurrentStateName(), "");  // nothing entered before the first step
  Frame();
  Frame();
  animator.SetTrigger("go");
  Frame();  // a is left halfway: its exit says so, and b is entered in the same frame
  Frame();
  Frame();  // b ended last frame; its exit-time transition fires now
  // One step is a quarter of a's clip and half of b's, hence the different times. In the frame of
  // a change the old state hears its exit but no update, and the new one hears both enter and
  // update. c has no clip and reads 1.00 throughout.
  const std::vector<std::string> expected = {
      "a.enter@0.00",  "a.update@0.25", "a.update@0.50", "a.exit@0.50",  "b.enter@0.00",
      "b.update@0.50", "b.update@1.00", "b.exit@1.00",   "c.enter@1.00", "c.update@1.00",
  };
  EXPECT_EQ(journal.entries, expected);
}

TEST_F(AnimTest, EachAnimatorAndEachCopyGetsItsOwnBehaviours) {
  auto controller = Built(CardController());
  SceneObject& first = scene.CreateObject("First");
  AddAnimator(first, controller);
  AddAnimator(scene.CreateObject("Second"), controller);
  Frame();
  scene.Instantiate(first);  // a copy shares the controller, not the behaviours
  Frame();
  // Five states with one behaviour each, per animator.
  ASSERT_EQ(journal.instances.size(), 15u);
  std::vector<std::string> enters = Entries("enter");
  EXPECT_EQ(enters, (std::vector<std::string>{"idle", "idle", "idle"}));
  for (std::size_t i = 0; i < journal.instances.size(); ++i)
    for (std::size_t j = i + 1; j < journal.instances.size(); ++j)
      EXPECT_NE(journal.instances[i], journal.instances[j]);
  // Per-instance state: each idle behaviour was called by its animator only.
  for (std::size_t a = 0; a < 3; ++a) {
    // Behaviours are made animator by animator in the order of the states, so index 0, 5 and 10
    // are the idle ones. The cast is valid because the constructor stored the address as a
    // JournalBehaviour.
    const auto* idle = static_cast<const JournalBehaviour*>(journal.instances[a * 5]);
    // The first two animators lived through two frames, one enter and two updates, which makes 3
    // calls. The copy came later and had one frame: 2 calls.
    EXPECT_EQ(idle->calls, a < 2 ? 3 : 2) << "animator " << a;  // enter + one update a frame
  }
}

TEST_F(AnimTest, BehaviourSetsATriggerWhenItsStateIsLeft) {
  // Like a behaviour that reports "animation ended": a's exit sets "after".
  auto c = std::make_shared<AnimatorController>("Relay");
  c->AddTrigger("go");
  c->AddTrigger("after");
  // Built by hand rather than with State(), because this behaviour needs a field value.
  c->AddState(
      {"a", nullptr, 1, {{"Journal", {{"exitTrigger", FieldValue{std::string("after")}}}}}});
  c->AddState(State("b"));
  c->AddState(State("c"));
  c->AddTransition(Go("a", "b", {Trigger("go")}));
  c->AddTransition(Go("b", "c", {Trigger("after")}));
  Animator& animator = AddAnimator(scene.CreateObject("Relay"), Built(c));
  Frame();
  animator.SetTrigger("go");
  Frame();
  EXPECT_EQ(animator.CurrentStateName(), "b");  // set during this frame: seen at the next
  // The trigger stays set across the end of the frame until the transition from b to c uses it up.
  EXPECT_TRUE(animator.IsTriggerSet("after"));
  Frame();
  EXPECT_EQ(animator.CurrentStateName(), "c");
  EXPECT_FALSE(animator.IsTriggerSet("after"));
}

TEST_F(AnimTest, BehaviourReadsTheAnimatorsBooleans) {
  auto c = std::make_shared<AnimatorController>("Sound");
  c->AddBool("isSoundEnabled", true);
  c->AddTrigger("go");
  c->AddState({"a", nullptr, 1, {{"SoundCue", {}}}});
  // "any" with the self flag lets "go" enter a again while a is the current state, which gives
  // OnStateEnter another call.
  c->AddTransition(Go("any", "a", {Trigger("go")}, false, true));
  Animator& animator = AddAnimator(scene.CreateObject("Sound"), Built(c));
  Frame();
  animator.SetBool("isSoundEnabled", false);
  animator.SetTrigger("go");
  Frame();
  animator.SetBool("isSoundEnabled", true);
  animator.SetTrigger("go");
  Frame();
  // The state is entered three times: at the start, muted, and with sound again. The muted entry
  // leaves no trace, so two remain.
  EXPECT_EQ(journal.entries, (std::vector<std::string>{"sound:a", "sound:a"}));
}

// ---------------------------------------------------------------- stepping rules

TEST_F(AnimTest, AStoppedAnimatorHoldsStillAndContinuesWhenLiveAgain) {
  struct Row {
    const char* name;
    std::function<void(Animator&, bool on)> set;
  };
  const Row rows[] = {
      {"disabled", [](Animator& a, bool on) { a.SetEnabled(on); }},
      {"object inactive", [](Animator& a, bool on) { a.Owner().SetActive(on); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    journal.entries.clear();
    SceneObject& object = scene.CreateObject(row.name);
    Animator& animator = AddAnimator(object, Built(CardController()));
    // Set before the first frame, so that a single frame enters idle, goes on to flip and plays
    // half of the 0.5 s clip.
    animator.SetTrigger("flipon");
    Frame();
    row.set(animator, false);
    // A trigger set while the animator is stopped must be kept and take effect when it runs again.
    animator.SetTrigger("wrong");
    // Three steps are 0.75 s, more than enough to end the flip if the animator were still running.
    Frames(3);
    EXPECT_EQ(animator.CurrentStateName(), "flip");
    EXPECT_FLOAT_EQ(animator.CurrentStateInfo().normalizedTime, 0.5f);
    row.set(animator, true);
    Frame();
    EXPECT_EQ(animator.CurrentStateName(), "wrong");
    // The first four entries come from the first frame and the last three from the frame after the
    // restart; the stopped frames add none. The flip is left at 0.50, so the time spent stopped
    // was not counted.
    EXPECT_EQ(journal.entries,
              (std::vector<std::string>{"idle.enter@1.00", "idle.exit@1.00", "flip.enter@0.00",
                                        "flip.update@0.50", "flip.exit@0.50", "wrong.enter@1.00",
                                        "wrong.update@1.00"}));
    object.Destroy();
    Frame();
  }
}

TEST_F(AnimTest, ABehaviourMayDestroyOrDeactivateItsAnimatorsObject) {
  auto controller = Built(CardController());
  SceneObject& doomed = scene.CreateObject("Doomed");
  AddAnimator(doomed, controller).SetTrigger("flipon");
  SceneObject& sleepy = scene.CreateObject("Sleepy");
  Animator& sleeper = AddAnimator(sleepy, controller);
  // The doomed object is destroyed on entering idle, and the sleeper's object is switched off on
  // leaving any state. Both happen inside a callback, while the animator is in the middle of its
  // step.
  journal.hook = [&](Animator& a, std::string_view phase, std::string_view state) {
    if (&a.Owner() == &doomed && phase == "enter" && state == "idle") a.Owner().Destroy();
    if (&a == &sleeper && phase == "exit") a.Owner().SetActive(false);
  };
  Frame();
  // The doomed animator stopped at its first callback and is gone now.
  EXPECT_EQ(animators.Count(), 1u);
  // One idle.enter belongs to each animator. The doomed one adds no update and no flip, although
  // its trigger was set, so nothing more was called on it after the hook.
  EXPECT_EQ(journal.entries,
            (std::vector<std::string>{"idle.enter@1.00", "idle.enter@1.00", "idle.update@1.00"}));
  journal.entries.clear();
  sleeper.SetTrigger("wrong");
  Frame();  // idle exits, which switches the object off before wrong is entered
  EXPECT_EQ(journal.entries, (std::vector<std::string>{"idle.exit@1.00"}));
  Frames(2);
  sleepy.SetActive(true);
  Frame();  // the interrupted transition finishes first
  // idle.exit is there once: the resumed transition goes on with entering wrong and does not leave
  // idle a second time.
  EXPECT_EQ(journal.entries,
            (std::vector<std::string>{"idle.exit@1.00", "wrong.enter@1.00", "wrong.update@1.00"}));
}

TEST_F(AnimTest, UnknownParameterNamesWarnOnceEach) {
  Animator& animator = AddAnimator(scene.CreateObject("A"), Built(CardController()));
  // Repeated to show that a misused name is warned about on its first use and not again.
  for (int i = 0; i < 3; ++i) {
    animator.SetTrigger("flop");
    animator.SetBool("flop", true);
    // An unknown bool reads as false.
    EXPECT_FALSE(animator.GetBool("showSmok"));
    animator.SetBool("flipon", true);  // a trigger, not a bool
  }
  // The same name used wrongly as a trigger and as a bool gives two separate warnings.
  EXPECT_EQ(WarningsAbout("trigger 'flop'"), 1u);
  EXPECT_EQ(WarningsAbout("bool 'flop'"), 1u);
  EXPECT_EQ(WarningsAbout("'showSmok'"), 1u);
  EXPECT_EQ(WarningsAbout("'flipon' is not a bool"), 1u);
  // flipon is a real trigger, but SetBool must not have set it; otherwise this frame would move on
  // to flip.
  Frame();
  EXPECT_EQ(animator.CurrentStateName(), "idle");
}

TEST_F(AnimTest, ABehaviourThatThrowsIsLoggedAndTheOthersGoOn) {
  Animator& animator = AddAnimator(scene.CreateObject("Thrower"), Built(CardController()));
  // Throws on every enter, so both idle and flip are hit within the one frame below.
  journal.hook = [](Animator&, std::string_view phase, std::string_view) {
    if (phase == "enter") throw std::runtime_error("bad content");
  };
  animator.SetTrigger("flipon");
  Frame();
  EXPECT_EQ(animator.CurrentStateName(), "flip");
  // The enter entries are present because the journal is written before the hook throws. A
  // behaviour that threw once still hears its later calls: idle its exit and flip its update.
  EXPECT_EQ(journal.entries, (std::vector<std::string>{"idle.enter@1.00", "idle.exit@1.00",
                                                       "flip.enter@0.00", "flip.update@0.50"}));
  bool logged = false;
  // Entering idle throws too, so the messages are searched for the one about flip. It must name
  // the callback, the state, the object and the exception's own text.
  for (const auto& m : sink->Messages(LogLevel::Error))
    logged =
        logged || m.find("OnStateEnter of a behaviour of state 'flip' on Thrower: bad content") !=
                      std::string::npos;
  EXPECT_TRUE(logged);
}

// ---------------------------------------------------------------- files

class AnimFileTest : public AnimTest {
 protected:
  // The lambda looks at `back` and `front` when a clip is loaded, not when the loader is made, so
  // they may be declared further down. Any other bundle or name gives null, which a clip file must
  // report as a missing sprite.
  AnimationClipLoader clipLoader{[this](const std::string& bundle, const std::string& name) {
    return bundle == "cards" && (name == "back" || name == "front")
               ? (name == "back" ? back : front)
               : nullptr;
  }};
  // `flipClip` is empty until a test loads it, so the clip has to be loaded before a controller
  // that refers to CardFlip.
  AnimatorControllerLoader controllerLoader{
      [this](const std::string& name) { return name == "CardFlip" ? flipClip : nullptr; },
      *registry};

  std::shared_ptr<const Sprite> back =
      Sprite::FromTexture(Texture::Solid(2, 2, 0xff0000ff), "back");
  std::shared_ptr<const Sprite> front =
      Sprite::FromTexture(Texture::Solid(2, 2, 0x00ff00ff), "front");
  std::shared_ptr<const AnimationClip> flipClip;
};

TEST_F(AnimFileTest, LoadsAClipAndAControllerThatPlay) {
  std::string error;
  flipClip = clipLoader.LoadFile(kFixtures / "card_flip.clip.json", error);
  ASSERT_TRUE(flipClip) << error;
  auto controller = controllerLoader.LoadFile(kFixtures / "card.controller.json", error);
  ASSERT_TRUE(controller) << error;

  // The names of the children must match the paths in the clip file: Body, Body/Face and Smoke.
  SceneObject& card = scene.CreateObject("Card");
  SceneObject& body = card.CreateChild("Body");
  auto& face = body.CreateChild("Face").AddComponent<TintTarget>();
  SceneObject& smoke = card.CreateChild("Smoke");
  Animator& animator = AddAnimator(card, controller);
  Frame();
  animator.SetTrigger("flipon");
  Frame();  // 0.25 s into the flip
  EXPECT_EQ(animator.CurrentStateName(), "flipon");
  EXPECT_FLOAT_EQ(body.GetTransform().LocalScale().x, 0);
  EXPECT_FLOAT_EQ(body.GetTransform().LocalScale().y, 1);
  EXPECT_EQ(face.sprite, front);
  EXPECT_FLOAT_EQ(face.tint.a, 0.5f);  // stepped
  EXPECT_FALSE(smoke.ActiveSelf());
  Frame();  // the end
  EXPECT_FLOAT_EQ(face.tint.a, 1);
  EXPECT_TRUE(smoke.ActiveSelf());
  // The clip ended in the frame before; its exit-time transition is taken in this one.
  Frame();
  EXPECT_EQ(animator.CurrentStateName(), "idle");
  // The tag "card" comes from the controller file and marks the entries of flipon. Its journal
  // entry stands before the sound because the behaviours of a state are called in the order the
  // file lists them.
  EXPECT_EQ(journal.entries,
            (std::vector<std::string>{
                "idle.enter@1.00", "idle.update@1.00", "idle.exit@1.00", "cardflipon.enter@0.00",
                "sound:flipon", "cardflipon.update@0.50", "cardflipon.update@1.00",
                "cardflipon.exit@1.00", "idle.enter@1.00", "idle.update@1.00"}));
}

TEST_F(AnimFileTest, BrokenFilesNameTheFileThePlaceAndTheField) {
  std::string error;
  // Loaded first so that the controller rows can find CardFlip. Without it they would fail on the
  // missing clip and not on the field they change.
  flipClip = clipLoader.LoadFile(kFixtures / "card_flip.clip.json", error);
  ASSERT_TRUE(flipClip) << error;
  const json clipBase = json::parse(JsonFieldReader::ReadFile(kFixtures / "card_flip.clip.json"));
  const json controllerBase =
      json::parse(JsonFieldReader::ReadFile(kFixtures / "card.controller.json"));

  // A row gives either its own text or a change to a good fixture. The change is called whenever
  // the text is empty, so a row must not leave out both.
  struct Row {
    bool clip;  // else a controller
    std::function<void(json&)> change;
    std::string text;  // used instead of a changed fixture when set
    std::string expected;
  };
  // Balanced brackets, 200 deep, so the nesting is at fault and not the syntax.
  const std::string deep = std::string(200, '[') + std::string(200, ']');
  // A change breaks one thing in a good file, so the expected words can come from that fault
  // alone. The huge version is the largest unsigned 64-bit number, which would turn into -1 if it
  // were read as signed; it must be called newer, not invalid.
  const Row rows[] = {
      {true, nullptr, "{\"format\": 1,", "not valid JSON"},
      {true, nullptr, deep, "nested deeper than"},
      {true, nullptr, "[1, 2]", "the file must hold one JSON object"},
      {true, [](json& j) { j["format"] = 3; }, "", "field 'format': version 3 is newer"},
      {true, [](json& j) { j["format"] = 18446744073709551615u; }, "",
       "field 'format': version 18446744073709551615 is newer"},
      {true, [](json& j) { j["format"] = 0; }, "", "field 'format': 0 is not a format version"},
      {true, [](json& j) { j["format"] = -2; }, "", "field 'format': -2 is not a format version"},
      {true, [](json& j) { j["format"] = 2.5; }, "",
       "field 'format': must be a whole number, not 2.5"},
      {true, [](json& j) { j.erase("format"); }, "", "field 'format': missing"},
      {true, [](json& j) { j["format"] = "2"; }, "", "field 'format': must be a whole number"},
      {true, [](json& j) { j["tracks"][0]["property"] = "size"; }, "",
       "clip 'CardFlip', track 0: field 'property': unknown property 'size'"},
      {true,
       [](json& j) {
         // The track animates x alone, so a key takes one number and a pair must be refused.
         j["tracks"][0]["keys"][1]["value"] = json::array({1, 2});
       },
       "", "track 0, 'Body' localScale, key 1: field 'value': must be 1 number (x)"},
      {true, [](json& j) { j["tracks"][0]["keys"][2]["t"] = 0.1; }, "",
       "key 2: field 't': keys must be in time order"},
      {true, [](json& j) { j["tracks"][0]["keys"][0]["t"] = -1; }, "",
       "key 0: field 't': must not be negative"},
      {true, [](json& j) { j["tracks"][0]["channels"] = "xw"; }, "",
       "field 'channels': 'w' is not one of \"xyz\""},
      {true, [](json& j) { j["tracks"][0]["intrepolation"] = "linear"; }, "",
       "field 'intrepolation': not a known field"},
      {true, [](json& j) { j["tracks"][1]["keys"][1]["value"]["name"] = "side"; }, "",
       "clip 'CardFlip', track 1, 'Body/Face' sprite, key 1: field 'value': no sprite 'side' in "
       "bundle 'cards'"},
      {true, [](json& j) { j["tracks"][3]["keys"][0]["value"] = 0; }, "",
       "'Smoke' active, key 0: field 'value': must be true or false"},
      {true, [](json& j) { j["tracks"][0]["keys"] = json::array(); }, "",
       "field 'keys': a track needs at least one key"},
      {false, [](json& j) { j["format"] = 7; }, "", "field 'format': version 7 is newer"},
      {false, [](json& j) { j["transitions"][0]["to"] = "nowhere"; }, "",
       "transition 0 (idle -> nowhere): field 'to': no state 'nowhere'"},
      {false, [](json& j) { j["transitions"][1]["from"] = "limbo"; }, "",
       "transition 1 (limbo -> idle): field 'from': no state 'limbo'"},
      {false, [](json& j) { j["states"][1]["clip"] = "Nope"; }, "",
       "state 'flipon': field 'clip': no clip 'Nope'"},
      {false, [](json& j) { j["states"][0]["speed"] = "fast"; }, "",
       "state 'idle': field 'speed': must be a number"},
      {false, [](json& j) { j["transitions"][0]["conditions"][0]["trigger"] = "flop"; }, "",
       "condition 0: field 'trigger': no parameter 'flop'"},
      {false,
       [](json& j) {
         // flipon is a declared parameter but a trigger, so the message must be about its kind and
         // not about an unknown name.
         j["transitions"][0]["conditions"][0] = {{"bool", "flipon"}};
       },
       "", "condition 0: field 'bool': 'flipon' is not a bool"},
      {false, [](json& j) { j["states"][0]["behaviours"][0]["type"] = "Missing"; }, "",
       "state 'idle', behaviour 0: field 'type': unknown behaviour type 'Missing'"},
      {false, [](json& j) { j["states"][1]["behaviours"][0]["fields"]["tag"] = 3; }, "",
       "state 'flipon', behaviour 0, Journal: field 'tag': expected text, found a number"},
      {false, [](json& j) { j["states"][1]["behaviours"][0]["fields"]["tga"] = "x"; }, "",
       "state 'flipon', behaviour 0, Journal: field 'tga': Journal has no field of that name "
       "(it has: tag, exitTrigger)"},
      {false,
       [](json& j) {
         // Moves the fields to a key the format does not have: a misnamed block must be an error
         // and not be passed over in silence.
         j["states"][1]["behaviours"][0]["settings"] = j["states"][1]["behaviours"][0]["fields"];
         j["states"][1]["behaviours"][0].erase("fields");
       },
       "", "state 'flipon', behaviour 0: field 'settings': not a known field"},
      {false, [](json& j) { j["parameters"][1]["type"] = "float"; }, "",
       "parameter 'isSoundEnabled': field 'type': must be \"trigger\" or \"bool\""},
      {false, [](json& j) { j["defaultState"] = "sleep"; }, "",
       "field 'defaultState': no state 'sleep'"},
      {false, [](json& j) { j["states"][1]["name"] = "idle"; }, "",
       "state 'idle': field 'name': declared twice"},
      {false, [](json& j) { j["states"][1]["name"] = "any"; }, "", "field 'name': \"any\" is kept"},
      {false, [](json& j) { j["transitions"][1].erase("hasExitTime"); }, "",
       "field 'exitTime': given without \"hasExitTime\": true"},
      {false,
       [](json& j) {
         // Both keys go. With exitTime left in, the loader would give the error of the row before
         // and never reach this one.
         j["transitions"][1].erase("hasExitTime");
         j["transitions"][1].erase("exitTime");
       },
       "", "field 'conditions': a transition needs a condition or an exit time"},
  };
  for (const Row& row : rows) {
    const std::string file = row.clip ? "broken.clip.json" : "broken.controller.json";
    std::string text = row.text;
    if (text.empty()) {
      // Works on a copy, so that one row's damage does not carry over to the next.
      json doc = row.clip ? clipBase : controllerBase;
      row.change(doc);
      text = doc.dump();
    }
    SCOPED_TRACE(row.expected);
    error.clear();
    // The file name serves the messages; the content comes from the text, and no such file needs
    // to exist.
    const bool loaded = row.clip ? clipLoader.Load(text, file, error) != nullptr
                                 : controllerLoader.Load(text, file, error) != nullptr;
    EXPECT_FALSE(loaded);
    // rfind with position 0 can match at the start alone, so this checks that the error begins
    // with the file's name.
    EXPECT_EQ(error.rfind(file + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(row.expected), std::string::npos) << error;
  }
}

TEST_F(AnimFileTest, FilesTooNewOrMissingAreClearErrors) {
  std::string error;
  EXPECT_FALSE(controllerLoader.LoadFile(kFixtures / "too_new.controller.json", error));
  // The message gives the file's version and the newest one this build reads. When the loader's
  // version is raised, this text, the fixture and the version 3 row of the broken-file test have
  // to follow.
  EXPECT_NE(error.find("too_new.controller.json: field 'format': version 3 is newer than this "
                       "build reads (2)"),
            std::string::npos)
      << error;
  // This file must stay absent from the fixtures folder.
  EXPECT_FALSE(clipLoader.LoadFile(kFixtures / "absent.clip.json", error));
  EXPECT_NE(error.find("absent.clip.json: cannot read the file"), std::string::npos) << error;
}

}  // namespace
}  // namespace engine::test
