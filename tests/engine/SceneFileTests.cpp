// Scene and template files: reading, building objects with checked fields,
// references inside the file, assets by reference, and the errors a broken
// file must name precisely.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/AnimationClipLoader.h"
#include "engine/anim/AnimatorControllerLoader.h"
#include "engine/anim/LogStateBehaviour.h"
#include "engine/anim/StateBehaviourRegistry.h"
#include "engine/base/Log.h"
#include "engine/object/RectTransform.h"
#include "engine/object/World.h"
#include "engine/render/Sprite.h"
#include "engine/scene/AssetLookup.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/EngineComponents.h"
#include "engine/scene/SceneBuilder.h"
#include "engine/scene/SceneFileReader.h"
#include "engine/scene/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace probe {
// The enumerators' own spelling is not what files use: a field of this type is written as one of
// the lower-case names in the table below, so "grumpy" reads as Grumpy.
enum class Mood { Calm, Happy, Grumpy };
}

// An explicit specialization has to be declared before anything would instantiate the general
// template for Mood, so it stands ahead of Probe, whose mood field needs it.
template <>
struct engine::EnumNames<probe::Mood> {
  // The order matters to the tests: the message for an unknown name lists the choices as they
  // stand here, "calm, happy, grumpy".
  static std::vector<std::pair<std::string_view, probe::Mood>> Entries() {
    return {{"calm", probe::Mood::Calm},
            {"happy", probe::Mood::Happy},
            {"grumpy", probe::Mood::Grumpy}};
  }
};

namespace {

// A component with a field of each kind the tests read: numbers, text, flag, vector, colour, enum,
// references to objects and components, an asset, and lists. It also records its creation, which
// lets a test observe when the scene creates its objects.
class Probe : public engine::Component {
  ENGINE_COMPONENT(Probe)

 public:
  // The strings are the keys a file writes under "fields", and the member pointer gives the type
  // that the value is checked against. A key that is not listed here is refused, as the "colour"
  // case below expects, so a new member needs its line here before a file can set it.
  template <class R>
  static void RegisterFields(R& r) {
    r.Field("count", &Probe::count)
        .Field("speed", &Probe::speed)
        .Field("label", &Probe::label)
        .Field("flag", &Probe::flag)
        .Field("offset", &Probe::offset)
        .Field("tint", &Probe::tint)
        .Field("mood", &Probe::mood)
        .Field("target", &Probe::target)
        .Field("peer", &Probe::peer)
        .Field("targets", &Probe::targets)
        .Field("picture", &Probe::picture)
        .Field("names", &Probe::names);
  }

  int count = 0;
  float speed = 0;
  std::string label;
  bool flag = false;
  engine::Vector3 offset{};
  engine::Color tint{};
  probe::Mood mood = probe::Mood::Calm;
  // Written in a file as an object path that starts at a root's name, such as "Second/Leaf".
  engine::Handle<engine::SceneObject> target;
  // Written just like target, with an object path, but it resolves to the Probe on that object. An
  // object that exists without a Probe is an error of its own, distinct from a path that leads
  // nowhere.
  engine::Handle<Probe> peer;
  std::vector<engine::Handle<engine::SceneObject>> targets;
  // Written as a bundle and a name. The pointed-to type, Sprite, is also what AssetsNeeded reports
  // as the type to load for this field.
  std::shared_ptr<const engine::Sprite> picture;
  std::vector<std::string> names;

  std::vector<std::string>* journal = nullptr;
  // Shared by all Probes of the test program and not reset by the fixture, so a test that reads it
  // clears it first.
  static inline std::vector<std::string> created;

 protected:
  // Appends the owner's name with "+" if a root called "Second" can already be found in the active
  // scene, otherwise with "-". The world and its active scene are used without a null check, so
  // this relies on being called once the object belongs to a world with an active scene.
  void OnCreate() override {
    // Every root of the file is in the scene when the first is created.
    created.push_back(Owner().Name() +
                      (Owner().GetWorld()->ActiveScene()->Find("Second") ? "+" : "-"));
  }
};

// Googletest makes a new fixture for each test, so registrations, assets and errors don't carry
// over from one test to the next. Just Probe is registered here; tests whose files use engine
// components add those themselves before loading.
struct SceneFileFixture : ::testing::Test {
  SceneFileFixture() {
    registry.Register<Probe>();
    // Kept as a member as well as in the asset table, so a test can compare pointers and see that
    // a field received this very sprite.
    picture = engine::Sprite::FromTexture(engine::Texture::Solid(4, 4, 0xFF0000FFu), "gear");
    assets.Add<engine::Sprite>({"commonsprites.hd", "gear"}, picture);
  }

  // Reads and builds; the errors of both steps end up in `errors`.
  std::vector<std::unique_ptr<engine::SceneObject>> Load(const std::string& text) {
    engine::SceneDescription d;
    std::string error;
    // The tables below call Load once per case and look at the first error, so errors left from an
    // earlier case would be taken for the new one's.
    errors.clear();
    // Reading stops with one message in a string, while building appends to a list; both end in
    // the same vector. When reading fails, nothing is built and description keeps the value it had
    // before the call.
    if (!engine::SceneFileReader::Read(text, "Test.scene.json", d, error)) {
      errors.push_back(error);
      return {};
    }
    // Stored before building, so tests can look at the assets the file listed or pass the
    // description to AssetsNeeded after Load has returned.
    description = d;
    return engine::SceneBuilder(registry, assets).Build(d, errors);
  }

  engine::ComponentRegistry registry;
  engine::AssetTable assets;
  std::shared_ptr<const engine::Sprite> picture;
  engine::SceneDescription description;
  std::vector<std::string> errors;
};

// First points to Second and to its child Leaf, both of which come later in the text, and also to
// itself, so references can't be resolved while the objects are still being read in order. Second
// is inactive with a disabled component, and must still be reachable by path.
const char* kGoodScene = R"({
  "format": 2, "kind": "scene", "name": "Test",
  "objects": [
    { "name": "First",
      "transform": { "localPosition": [10, 20], "localScale": [2, 2, 1] },
      "components": [ { "type": "Probe", "fields": {
          "count": 3, "speed": 1.5, "label": "hello", "flag": true, "offset": [1, 2, 3],
          "tint": "#FF8000", "mood": "grumpy",
          "target": { "object": "Second/Leaf" }, "peer": { "object": "Second" },
          "targets": [ { "object": "First" }, { "object": "Second/Leaf" } ],
          "picture": { "bundle": "commonsprites.hd", "name": "gear" },
          "names": ["a", "b"] } } ] },
    { "name": "Second", "active": false,
      "rect": { "sizeDelta": [300, 100], "pivot": [0, 0] },
      "components": [ { "type": "Probe", "enabled": false } ],
      "children": [ { "name": "Leaf", "rect": { "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-20, -20] } } ] }
  ] })";

TEST_F(SceneFileFixture, BuildsObjectsWithEveryKindOfField) {
  auto roots = Load(kGoodScene);
  // The streamed part of an assertion is evaluated only when it fails, so front() is never called
  // on an empty vector here. The same pattern is used in the tests below.
  ASSERT_TRUE(errors.empty()) << errors.front();
  ASSERT_EQ(roots.size(), 2u);
  auto* first = roots[0]->GetComponent<Probe>();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->count, 3);
  EXPECT_FLOAT_EQ(first->speed, 1.5f);
  EXPECT_EQ(first->label, "hello");
  EXPECT_TRUE(first->flag);
  EXPECT_EQ(first->offset, (engine::Vector3{1, 2, 3}));
  // "#FF8000" has green 0x80, which is 128 of 255, or about 0.502. It has no alpha digits, and the
  // colour then comes out opaque, as the next check expects.
  EXPECT_FLOAT_EQ(first->tint.g, 128.0f / 255.0f);
  EXPECT_FLOAT_EQ(first->tint.a, 1.0f);
  EXPECT_EQ(first->mood, probe::Mood::Grumpy);
  // The path in the file begins with the root's own name, "Second/Leaf", whereas Find on that root
  // takes the path below it, "Leaf".
  EXPECT_EQ(first->target.Get(), roots[1]->Find("Leaf"));
  EXPECT_EQ(first->peer.Get(), roots[1]->GetComponent<Probe>());
  ASSERT_EQ(first->targets.size(), 2u);
  EXPECT_EQ(first->targets[0].Get(), roots[0].get());
  // Compares pointers: the field shares the sprite from the asset table instead of holding an
  // equal copy.
  EXPECT_EQ(first->picture, picture);
  EXPECT_EQ(first->names, (std::vector<std::string>{"a", "b"}));
  // The file gives two numbers, [10, 20], and z stays 0.
  EXPECT_EQ(roots[0]->GetTransform().LocalPosition(), (engine::Vector3{10, 20, 0}));

  EXPECT_FALSE(roots[1]->ActiveSelf());
  EXPECT_FALSE(roots[1]->GetComponent<Probe>()->IsEnabled());
  // A stretched child fills its parent less the size it was given.
  auto* leaf = roots[1]->Find("Leaf")->GetRectTransform();
  ASSERT_NE(leaf, nullptr);
  // The anchors from [0, 0] to [1, 1] span the whole parent, 300 by 100, and sizeDelta is added to
  // that span: 300 - 20 = 280 and 100 - 20 = 80.
  EXPECT_EQ(leaf->Size(), (engine::Vector2{280, 80}));
  // Every asset is listed once, so it can be loaded before building.
  ASSERT_EQ(description.assets.size(), 1u);
  EXPECT_EQ(description.assets[0].name, "gear");
}

// A button's click target takes any component: on an object with a script it
// is the script, never the transform every object has first.
TEST_F(SceneFileFixture, AButtonsClickTargetIsTheObjectsScriptNotItsTransform) {
  // Without this the file below would fail with an unknown component type, since the fixture
  // registers just Probe.
  registry.Register<engine::Button>();
  // An object placed by "transform" and one placed by "rect" carry different transform types, and
  // the click target has to pass over either of them to reach the Probe.
  for (const char* placement : {"transform", "rect"}) {
    SCOPED_TRACE(placement);
    auto roots = Load(std::string(R"({"format":2,"kind":"scene","objects":[
        {"name":"Target",")") +
                      placement + R"(":{},"components":[{"type":"Probe"}]},
        {"name":"Press","rect":{},"components":[{"type":"Button","fields":{
          "clickTarget":{"object":"Target"},"clickOperation":"Go"}}]}]})");
    ASSERT_TRUE(errors.empty()) << errors.front();
    auto* button = roots[1]->GetComponent<engine::Button>();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->clickTarget.Get(), roots[0]->GetComponent<Probe>());
  }
}

TEST_F(SceneFileFixture, AllRootsJoinTheSceneBeforeAnyIsCreated) {
  engine::Log log;
  // The world is given the log from the line above, which is declared first and so is destroyed
  // after it.
  engine::World world(log);
  auto& scene = world.CreateScene("Test");
  auto roots = Load(R"({"format":2,"kind":"scene","objects":[
      {"name":"First","components":[{"type":"Probe"}]},
      {"name":"Second","components":[{"type":"Probe"}]}]})");
  ASSERT_TRUE(errors.empty());
  // Cleared after loading and right before the adoption, so that the list holds just what AdoptAll
  // causes.
  Probe::created.clear();
  // Ownership of the roots moves into the scene, and roots must not be used afterwards.
  scene.AdoptAll(std::move(roots));
  // If the roots joined one by one, First would be created while Second was still outside the
  // scene and would record "First-". The "+" on both entries shows that joining is finished before
  // the first creation.
  EXPECT_EQ(Probe::created, (std::vector<std::string>{"First+", "Second+"}));
}

TEST_F(SceneFileFixture, BrokenFilesNameTheFileTheObjectAndTheField) {
  struct Case {
    std::string text;
    std::vector<std::string> parts;  // all must appear in the one error
  };
  // Wraps a list of objects in an otherwise valid scene, so that the one mistake in a case is the
  // one inside its objects.
  auto scene = [](const std::string& objects) {
    return std::string(R"({"format":2,"kind":"scene","objects":[)") + objects + "]}";
  };
  // Each text has a single mistake, and the parts give the pieces of the message that must lead a
  // reader to it. Objects are named by their full path, so B under A is "A/B", and list items
  // count from 0: in [{"object":"A"},5] the bad entry is "item 1".
  const std::vector<Case> cases = {
      {"not json", {"Test.scene.json", "not a readable JSON"}},
      {R"({"kind":"scene","objects":[]})", {"Test.scene.json", "field 'format': missing"}},
      {R"({"format":2,"kind":"scene","objects":[],"author":"me"})", {"unknown key \"author\""}},
      {R"({"format":2,"kind":"level","objects":[]})", {"\"kind\""}},
      {R"({"format":2,"kind":"template","objects":[{"name":"A"},{"name":"B"}]})",
       {"exactly one root"}},
      {scene(R"({"name":"A","children":[{"name":"B","components":[{"type":"Nope"}]}]})"),
       {"Test.scene.json", "object \"A/B\"", "component Nope", "no component type"}},
      {scene(R"({"name":"A","components":[{"type":"Probe","fields":{"colour":1}}]})"),
       {"object \"A\"", "component Probe", "field \"colour\"", "no field of that name"}},
      {scene(R"({"name":"A","components":[{"type":"Probe","fields":{"count":"three"}}]})"),
       {"field \"count\"", "expected a whole number, found text"}},
      {scene(R"({"name":"A","components":[{"type":"Probe","fields":{"count":2.5}}]})"),
       {"field \"count\"", "whole number"}},
      {scene(R"({"name":"A","components":[{"type":"Probe","fields":{"mood":"sleepy"}}]})"),
       {"field \"mood\"", "\"sleepy\" is not one of: calm, happy, grumpy"}},
      {scene(R"({"name":"A","components":[{"type":"Probe","fields":{"tint":[1,0]}}]})"),
       {"field \"tint\"", "colour"}},
      {scene(
           R"({"name":"A","components":[{"type":"Probe","fields":{"target":{"object":"A/Missing"}}}]})"),
       {"object \"A\"", "field \"target\"", "no object at \"A/Missing\""}},
      {scene(R"({"name":"A","components":[{"type":"Probe","fields":{"peer":{"object":"A/B"}}}]},)"
             R"({"name":"Z"})"),
       {"field \"peer\"", "no object at \"A/B\""}},
      {scene(
           R"({"name":"A","children":[{"name":"B"}],"components":[{"type":"Probe","fields":{"peer":{"object":"A/B"}}}]})"),
       {"field \"peer\"", "no component of the field's type"}},
      {scene(
           R"({"name":"A","components":[{"type":"Probe","fields":{"picture":{"bundle":"x","name":"cat"}}}]})"),
       {"field \"picture\"", "\"cat\"", "bundle \"x\"", "missing or of another kind"}},
      {scene(
           R"({"name":"A","components":[{"type":"Probe","fields":{"targets":[{"object":"A"},5]}}]})"),
       {"field \"targets\"", "item 1"}},
      {scene(R"({"name":"A","colour":"red"})"), {"object \"A\"", "unknown key \"colour\""}},
      {scene(R"({"name":"A/B"})"), {"contains \"/\""}},
      {scene(R"({"name":"A","components":[{"type":"Probe","fields":{"label":{"color":1}}}]})"),
       {"field \"label\"", "neither an object reference nor an asset reference"}},
  };
  for (const auto& c : cases) {
    auto roots = Load(c.text);
    // One error anywhere gives back no roots at all, never a partly built scene.
    EXPECT_TRUE(roots.empty()) << c.text;
    // This has to be an ASSERT, because the loop below calls front(), which is undefined on an
    // empty vector.
    ASSERT_FALSE(errors.empty()) << c.text;
    for (const auto& part : c.parts)
      EXPECT_NE(errors.front().find(part), std::string::npos)
          << "missing \"" << part << "\" in: " << errors.front();
  }
}

TEST_F(SceneFileFixture, EveryErrorOfAFileIsReportedAtOnce) {
  Load(R"({"format":2,"kind":"scene","objects":[
      {"name":"A","components":[{"type":"Nope"},{"type":"Probe","fields":{"count":"x","speed":"y"}}]}]})");
  // The three are the unknown type Nope, the text in count and the text in speed. A bad component
  // stops neither the next component nor the fields after a bad one from being checked.
  EXPECT_EQ(errors.size(), 3u);
}

TEST_F(SceneFileFixture, TemplateInstancesAreCopiesWithTheirOwnReferences) {
  engine::SceneDescription td;
  std::string error;
  // References in a template are paths from its own root, "Holder/Card", although the instances
  // below have other names.
  ASSERT_TRUE(engine::SceneFileReader::Read(R"({"format":2,"kind":"template","objects":[
      {"name":"Holder","transform":{"localPosition":[5,5]},
       "components":[{"type":"Probe","fields":{"target":{"object":"Holder/Card"},"count":7}}],
       "children":[{"name":"Card"}]}]})",
                                            "Holder.template.json", td, error))
      << error;
  // Kept apart from the fixture's errors, which the Load further down clears and fills for the
  // scene.
  std::vector<std::string> templateErrors;
  auto holder = engine::Template::Build(td, registry, assets, templateErrors);
  ASSERT_TRUE(holder) << templateErrors.front();
  // The template must be in the table before the scene is loaded, under the same bundle and name
  // that its "template" entries give.
  assets.Add<engine::Template>({"animassets.hd", "Holder"}, holder);

  auto roots = Load(R"({"format":2,"kind":"scene","objects":[
      {"name":"Left","template":{"bundle":"animassets.hd","name":"Holder"}},
      {"name":"Right","template":{"bundle":"animassets.hd","name":"Holder"},
       "transform":{"localPosition":[300,0]},
       "children":[{"name":"Badge","components":[{"type":"Probe","fields":{"peer":{"object":"Left"}}}]}]}]})");
  ASSERT_TRUE(errors.empty()) << errors.front();
  ASSERT_EQ(roots.size(), 2u);
  // Each copy points at its own card; the template's tree is untouched.
  auto* left = roots[0]->GetComponent<Probe>();
  // The roots are now called Left and Right, so "Holder/Card" names nothing in the scene. The
  // reference still leads each copy to its own Card.
  auto* right = roots[1]->GetComponent<Probe>();
  EXPECT_EQ(left->target.Get(), roots[0]->Find("Card"));
  EXPECT_EQ(right->target.Get(), roots[1]->Find("Card"));
  // Building instances must not redirect the template's own references either, or later instances
  // would start from a changed original.
  EXPECT_EQ(holder->Root().GetComponent<Probe>()->target.Get(), holder->Root().Find("Card"));
  EXPECT_EQ(right->count, 7);
  // The template's placement stays unless the instance gives its own.
  EXPECT_EQ(roots[0]->GetTransform().LocalPosition(), (engine::Vector3{5, 5, 0}));
  EXPECT_EQ(roots[1]->GetTransform().LocalPosition(), (engine::Vector3{300, 0, 0}));
  // Badge is added by the scene and not by the template, so its path is looked up in the scene:
  // "Left" leads to the Probe that the other instance got from the template.
  EXPECT_EQ(roots[1]->Find("Badge")->GetComponent<Probe>()->peer.Get(), left);

  // What must be loaded before building, with the type each is loaded as.
  const auto needs = engine::SceneBuilder::AssetsNeeded(description, registry);
  // Two objects use the template, but it is listed once.
  ASSERT_EQ(needs.size(), 1u);
  EXPECT_EQ(needs[0].ref.name, "Holder");
  EXPECT_EQ(needs[0].type, std::type_index(typeid(engine::Template)));
}

TEST_F(SceneFileFixture, AMissingTemplateIsAnErrorNamingTheObject) {
  Load(R"({"format":2,"kind":"scene","objects":[
      {"name":"Ghost","template":{"bundle":"animassets.hd","name":"Nobody"}}]})");
  ASSERT_FALSE(errors.empty());
  // A template reference belongs to the object itself, so the message has "template" where a bad
  // asset in a component would name the component and field.
  EXPECT_NE(errors.front().find("object \"Ghost\": template"), std::string::npos) << errors.front();
  EXPECT_NE(errors.front().find("\"Nobody\""), std::string::npos) << errors.front();
}

TEST_F(SceneFileFixture, AssetsNeededCarryTheTypeOfTheirField) {
  engine::SceneDescription d;
  std::string error;
  // The file is read but not built: the needs have to be known before the assets exist.
  ASSERT_TRUE(engine::SceneFileReader::Read(kGoodScene, "Test.scene.json", d, error)) << error;
  // The description holds just the bundle and name of an asset. The registry supplies the type,
  // taken from the field that refers to it, here Probe's picture.
  const auto needs = engine::SceneBuilder::AssetsNeeded(d, registry);
  ASSERT_EQ(needs.size(), 1u);
  EXPECT_EQ(needs[0].ref, (engine::AssetRef{"commonsprites.hd", "gear"}));
  EXPECT_EQ(needs[0].type, std::type_index(typeid(engine::Sprite)));
}

// Each kind of data file goes through one strict reading: a misspelt field,
// an enum value of no name and a format out of range are refused, and the
// message says where — the file, the object or state, the component, the field.
TEST_F(SceneFileFixture, EveryKindOfFileRefusesWhatItDoesNotKnowAndSaysWhere) {
  engine::RegisterEngineComponents(registry);
  engine::StateBehaviourRegistry behaviours;
  engine::RegisterEngineStateBehaviours(behaviours);
  const auto spin = std::make_shared<const engine::AnimationClip>("Spin");
  // The callback finds a clip by name and gives null for names other than "Spin". It refers to
  // spin by reference, so spin has to outlive the loader. Because the controller texts below name
  // that clip, a missing clip can't be the reason they fail.
  const engine::AnimatorControllerLoader controllers(
      [&](const std::string& name) { return name == "Spin" ? spin : nullptr; }, behaviours);
  const engine::AnimationClipLoader clips;

  enum class Kind { Scene, Template, Controller, Clip };
  struct Case {
    Kind kind;
    std::string text;
    std::vector<std::string> parts;  // all must appear in the one error
  };
  // The format is passed as raw text and not as a number, so a case can write 2.0, a quoted "2" or
  // a value too large for an int exactly as it would stand in a file.
  const auto scene = [](const std::string& format, const std::string& objects) {
    return R"({"format":)" + format + R"(,"kind":"scene","objects":[)" + objects + "]}";
  };
  // The second argument is placed inside the Face object after its name, so it must be one or more
  // further members of that object, such as a "rect".
  const auto card = [](const std::string& format, const std::string& face) {
    return R"({"format":)" + format + R"(,"kind":"template","objects":[{"name":"Card",)" +
           R"("rect":{},"children":[{"name":"Face",)" + face + "}]}]}";
  };
  // Takes one behaviour and, if wanted, one parameter. The default parameter is valid, so the
  // cases that leave it out test the behaviour or the format alone.
  const auto controller = [](const std::string& format, const std::string& behaviour,
                             const std::string& parameter = R"({"name":"go","type":"trigger"})") {
    return R"({"format":)" + format + R"(,"name":"Spinner","parameters":[)" + parameter +
           R"(],"states":[{"name":"spin","clip":"Spin","behaviours":[)" + behaviour + "]}]}";
  };
  const auto clip = [](const std::string& format, const std::string& track) {
    return R"({"format":)" + format + R"(,"name":"Spin","tracks":[)" + track + "]}";
  };
  // This track and the LogState below are valid, so a case that combines them with a bad format
  // can fail for the format alone.
  const std::string spinTrack =
      R"({"property":"localRotation","channels":"z","keys":[{"t":0,"value":0}]})";
  const std::string logState = R"({"type":"LogState","fields":{"label":"Spinner"}})";
  // The large values are chosen for their limits. 4294967298 is 2^32 + 2 and would become the
  // valid format 2 if cut to 32 bits; 18446744073709551615 is 2^64 - 1 and would become -1 as a
  // signed number. 3000000000 is beyond a 32-bit int's 2147483647, and 1e39 is beyond the largest
  // float, about 3.4e38.
  const std::vector<Case> cases = {
      // a misspelt transform field
      {Kind::Scene,
       scene("2", R"({"name":"Root","children":[{"name":"Child","transform":{"postion":[1,2]}}]})"),
       {"Test.scene.json", "object \"Root/Child\"", "component Transform", "field \"postion\"",
        "Transform has no field of that name"}},
      {Kind::Template,
       card("2", R"("rect":{"sizeDetla":[10,10]})"),
       {"Card.template.json", "object \"Card/Face\"", "component RectTransform",
        "field \"sizeDetla\"", "no field of that name"}},
      {Kind::Template,
       card("2", R"("rect":{"size":[10,10]})"),
       {"Card.template.json", "object \"Card/Face\"", "component RectTransform", "field \"size\"",
        "since format 2 it is \"sizeDelta\""}},
      {Kind::Scene,
       scene("2", R"({"name":"A","transform":{"sizeDelta":[1,1]}})"),
       {"object \"A\"", "component Transform", "field \"sizeDelta\""}},
      {Kind::Scene,
       scene("2", R"({"name":"A","transform":{},"rect":{}})"),
       {"object \"A\"", "not both"}},
      {Kind::Controller,
       controller("2", R"({"type":"LogState","fields":{"lable":"Spinner"}})"),
       {"Spinner.controller.json", "controller 'Spinner', state 'spin', behaviour 0, LogState",
        "field 'lable'", "LogState has no field of that name (it has: label, updates)"}},
      {Kind::Clip,
       clip("2", R"({"property":"localPostion","keys":[{"t":0,"value":[0,0,0]}]})"),
       {"Spin.clip.json", "clip 'Spin', track 0", "field 'property'",
        "unknown property 'localPostion'"}},
      // an enum value of no name, and numbers out of range
      {Kind::Scene,
       scene("2", R"({"name":"Canvas","rect":{},"children":[{"name":"Title","rect":{},)"
                  R"("components":[{"type":"Text","fields":{"alignment":"Middle"}}]}]})"),
       {"Test.scene.json", "object \"Canvas/Title\"", "component Text", "field \"alignment\"",
        "\"Middle\" is not one of: UpperLeft, UpperCenter"}},
      {Kind::Template,
       card("2", R"("rect":{},"components":[{"type":"Image","fields":{"type":"Fancy"}}])"),
       {"Card.template.json", "object \"Card/Face\"", "component Image", "field \"type\"",
        "\"Fancy\" is not one of: Simple, Filled"}},
      {Kind::Scene,
       scene("2", R"({"name":"A","components":[{"type":"Camera","fields":{"clearFlags":7}}]})"),
       {"component Camera", "field \"clearFlags\"", "the number 7 names no value"}},
      {Kind::Scene,
       scene("2",
             R"({"name":"A","components":[{"type":"Camera","fields":{"orthographicSize":1e39}}]})"),
       {"component Camera", "field \"orthographicSize\"", "out of range"}},
      {Kind::Scene,
       scene(
           "2",
           R"({"name":"A","rect":{},"components":[{"type":"Canvas","fields":{"sortingOrder":3000000000}}]})"),
       {"component Canvas", "field \"sortingOrder\"", "the number 3000000000 is out of range"}},
      {Kind::Scene,
       scene("2", R"({"name":"A","transform":{"localScale":[1e39,1]}})"),
       {"component Transform", "field \"localScale\"", "item 0: the number 1e+39 is out of range"}},
      {Kind::Controller,
       controller("2", logState, R"({"name":"go","type":"float"})"),
       {"Spinner.controller.json", "parameter 'go'", "field 'type'",
        "must be \"trigger\" or \"bool\""}},
      {Kind::Controller,
       controller("2", R"({"type":"LogState","fields":{"updates":"often"}})"),
       {"behaviour 0, LogState", "field 'updates'", "expected true or false, found text"}},
      {Kind::Clip,
       clip("2", R"({"property":"alpha","interpolation":"smooth","keys":[{"t":0,"value":1}]})"),
       {"Spin.clip.json", "track 0, '' alpha", "field 'interpolation'",
        "\"linear\" or \"stepped\""}},
      // formats out of range: never wrapped into one that reads
      {Kind::Scene,
       scene("4294967298", ""),
       {"Test.scene.json",
        "field 'format': version 4294967298 is newer than this build reads (2)"}},
      {Kind::Scene, scene("3", ""), {"field 'format': version 3 is newer"}},
      {Kind::Scene, scene("-1", ""), {"field 'format': -1 is not a format version"}},
      {Kind::Scene, scene("0", ""), {"field 'format': 0 is not a format version"}},
      {Kind::Template,
       card("2.0", R"("active":true)"),
       {"Card.template.json", "field 'format': must be a whole number, not 2.0"}},
      {Kind::Template,
       card("\"2\"", R"("active":true)"),
       {"field 'format': must be a whole number, not \"2\""}},
      {Kind::Template,
       card("18446744073709551615", R"("active":true)"),
       {"version 18446744073709551615 is newer"}},
      {Kind::Controller,
       controller("4294967298", logState),
       {"Spinner.controller.json", "field 'format': version 4294967298 is newer"}},
      {Kind::Controller,
       controller("-3", logState),
       {"field 'format': -3 is not a format version"}},
      {Kind::Clip,
       clip("4294967298", spinTrack),
       {"Spin.clip.json", "field 'format': version 4294967298 is newer"}},
      {Kind::Clip, clip("1.5", spinTrack), {"field 'format': must be a whole number, not 1.5"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    bool loaded = false;
    switch (c.kind) {
      case Kind::Scene:
        // Load gives back no roots for a failure, but also for a scene without objects, as in the
        // format cases. For those the message check below decides the result.
        loaded = !Load(c.text).empty();
        error = errors.empty() ? "" : errors.front();
        break;
      case Kind::Template: {
        engine::SceneDescription d;
        std::vector<std::string> templateErrors;
        // The break leaves the switch, not the loop. The reader has already put its message in
        // error, so the checks after the switch still run.
        if (!engine::SceneFileReader::Read(c.text, "Card.template.json", d, error)) break;
        loaded = engine::Template::Build(d, registry, assets, templateErrors) != nullptr;
        // Building reports into a list, and the first entry is taken so that all kinds are
        // compared through the same string.
        if (!templateErrors.empty()) error = templateErrors.front();
        break;
      }
      case Kind::Controller:
        loaded = controllers.Load(c.text, "Spinner.controller.json", error) != nullptr;
        break;
      case Kind::Clip: loaded = clips.Load(c.text, "Spin.clip.json", error) != nullptr; break;
    }
    EXPECT_FALSE(loaded);
    // If nothing was reported, error is empty and each part is shown as missing.
    for (const auto& part : c.parts)
      EXPECT_NE(error.find(part), std::string::npos) << "missing \"" << part << "\" in: " << error;
  }
}

// Files written in format 1 still read, their old names put into today's.
TEST_F(SceneFileFixture, Format1FilesReadWithTheirOldNames) {
  engine::RegisterEngineComponents(registry);
  // Corner has both "transform" and "rect", which format 2 refuses. In format 1 the two are merged
  // into one rect transform, with the scale from the first and the rest from the second. The
  // alignment is given as a number, and 4 must come out as MiddleCenter.
  auto roots = Load(R"({"format":1,"kind":"scene","objects":[
      {"name":"Camera","transform":{"position":[1,2,3],"rotation":[0,0,90],"scale":[2,2]}},
      {"name":"Canvas","rect":{"size":[400,200]},"children":[
        {"name":"Corner","transform":{"scale":[3,3,1]},
         "rect":{"anchorMin":[0,0],"anchorMax":[0,0],"size":[20,10],"position":[5,5]},
         "components":[{"type":"Text","fields":{"alignment":4}}]}]}]})");
  ASSERT_TRUE(errors.empty()) << errors.front();
  const engine::Transform& camera = roots[0]->GetTransform();
  EXPECT_EQ(camera.LocalPosition(), (engine::Vector3{1, 2, 3}));
  EXPECT_EQ(camera.LocalEulerAngles(), (engine::Vector3{0, 0, 90}));
  const auto* corner = roots[1]->Find("Corner")->GetRectTransform();
  ASSERT_NE(corner, nullptr);
  EXPECT_EQ(corner->sizeDelta, (engine::Vector2{20, 10}));
  // The old name "position" has two meanings: under "transform" it becomes the local position, as
  // for Camera above, and under "rect" the anchored position.
  EXPECT_EQ(corner->AnchoredPosition(), (engine::Vector2{5, 5}));
  EXPECT_EQ(corner->LocalScale(), (engine::Vector3{3, 3, 1}));
  EXPECT_EQ(roots[1]->Find("Corner")->GetComponent<engine::Text>()->alignment,
            engine::Alignment::MiddleCenter);

  engine::StateBehaviourRegistry behaviours;
  engine::RegisterEngineStateBehaviours(behaviours);
  // No clip lookup is given, which suits this text because its one state names no clip.
  const engine::AnimatorControllerLoader controllers(nullptr, behaviours);
  std::string error;
  // Format 1 kept a behaviour's values under "settings"; they must arrive in the same list that
  // "fields" fills today.
  auto old = controllers.Load(R"({"format":1,"name":"Old","states":[{"name":"idle",
      "behaviours":[{"type":"LogState","settings":{"label":"Old"}}]}]})",
                              "Old.controller.json", error);
  ASSERT_TRUE(old) << error;
  ASSERT_EQ(old->States()[0].behaviours.size(), 1u);
  EXPECT_EQ(old->States()[0].behaviours[0].fields[0].first, "label");
}

// The transform's fields are set in the order of its table: the anchored
// position lands against the anchors given after it in the file, and a scale
// of two numbers keeps its z, so the object's matrix still inverts.
TEST_F(SceneFileFixture, TransformFieldsSetInTableOrderAndTwoNumbersKeepZ) {
  auto roots = Load(R"({"format":2,"kind":"scene","objects":[
      {"name":"Panel","rect":{"sizeDelta":[100,100]},"children":[
        {"name":"Badge","rect":{"anchoredPosition":[10,0],"anchorMin":[0,0],"anchorMax":[0,0],
                                "sizeDelta":[20,20],"localScale":[2,2]}}]},
      {"name":"Sprite","transform":{"localScale":[2,2],"localPosition":[5,5]}}]})");
  ASSERT_TRUE(errors.empty()) << errors.front();
  const auto* badge = roots[0]->Find("Badge")->GetRectTransform();
  EXPECT_EQ(badge->AnchoredPosition(), (engine::Vector2{10, 0}));
  // The panel is 100 by 100 around its centre, so its lower left corner is at (-50, -50), and
  // adding the anchored (10, 0) gives (-40, -50). Had the position been applied against anchors at
  // the centre, it would have been (10, 0).
  EXPECT_EQ(badge->LocalPosition(), (engine::Vector3{-40, -50, 0}));  // from the lower left corner
  const engine::Transform& sprite = roots[1]->GetTransform();
  EXPECT_EQ(sprite.LocalScale(), (engine::Vector3{2, 2, 1}));
  // Scale 2 and offset 5 take (3, 4, 0) to (11, 13, 0), and the inverse must bring it back. With a
  // z scale of 0 the matrix would have no inverse, which is why the z left out of the file has to
  // stay 1.
  const engine::Vector3 world = sprite.LocalToWorld().TransformPoint({3, 4, 0});
  EXPECT_EQ(sprite.WorldToLocal().TransformPoint(world), (engine::Vector3{3, 4, 0}));
}

}  // namespace
