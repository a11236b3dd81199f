// The component schema wwbundle writes for the build: it tells every change
// to what content may name (a type, a field, its kind, an enum's names, the
// asset or component it refers to, an operation), says nothing new for the
// same registries, and is rewritten only when it changes, since the bundles'
// rebuild follows its time stamp.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/anim/StateBehaviour.h"
#include "engine/anim/StateBehaviourRegistry.h"
#include "engine/object/Component.h"
#include "engine/render/Sprite.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/Image.h"
#include "tests/fixtures/bundles/BundleFixtures.h"
#include "tools/wwbundle/BundleTool.h"
#include "tools/wwbundle/ComponentSchema.h"

namespace lamp {
enum class Shade { Warm, Cold };
}

// The specialization sits between the enum and the classes that use it: an explicit specialization
// has to be declared before the first use that would instantiate the template, here the
// RegisterFields of Lamp and Flicker.
template <>
struct engine::EnumNames<lamp::Shade> {
  // The pairs tie the word in a data file to the value in code. Their order matters to the first
  // test, which looks for "warm" directly followed by "cold".
  static std::vector<std::pair<std::string_view, lamp::Shade>> Entries() {
    return {{"warm", lamp::Shade::Warm}, {"cold", lamp::Shade::Cold}};
  }
};

namespace {

namespace fs = std::filesystem;
using engine::FieldInfo;
using engine::FieldKind;
using wwbundle::ComponentSchema;

// Holds an enum and a component reference, each both alone and in a list, then an asset and an
// operation, so one type exercises each form the first test looks for.
class Lamp : public engine::Component {
  ENGINE_COMPONENT(Lamp)

 public:
  template <class R>
  static void RegisterFields(R& r) {
    // The strings, not the member names, are what the expected fragments match, so renaming one
    // here means changing the fragment too.
    r.Field("shade", &Lamp::shade)
        .Field("shades", &Lamp::shades)
        .Field("glow", &Lamp::glow)
        .Field("bulbs", &Lamp::bulbs)
        .Field("picture", &Lamp::picture)
        .Operation("Switch", &Lamp::Switch);
  }
  // Empty because only its registered name is tested; nothing here calls it.
  void Switch() {}

  lamp::Shade shade = lamp::Shade::Warm;
  std::vector<lamp::Shade> shades;
  engine::Handle<engine::Image> glow;
  std::vector<engine::Handle<engine::Image>> bulbs;
  std::shared_ptr<const engine::Sprite> picture;
};

// The class carries no registered name of its own: the tests pass one to Register, which lets a
// later test list the same class as "Flicker" and as "Flutter".
class Flicker : public engine::StateBehaviour {
 public:
  template <class R>
  static void RegisterFields(R& r) {
    r.Field("shade", &Flicker::shade).Field("rates", &Flicker::rates);
  }
  lamp::Shade shade = lamp::Shade::Cold;
  std::vector<float> rates;
};

// The field tables fill in what a data file may say of each field.
TEST(ComponentSchema, TellsEachFieldsKindNamesAndWhatItRefersTo) {
  engine::ComponentRegistry components;
  components.Register<Lamp>();
  engine::StateBehaviourRegistry behaviours;
  behaviours.Register<Flicker>("Flicker");
  const std::string text = ComponentSchema::Describe(components, behaviours);
  // The fragments are raw text, so their line breaks and indentation are part of the match: a
  // change of layout in Describe fails here even if the content is the same. Each runs from a
  // field's name to its details, which proves that the kind belongs to that field and not to a
  // neighbour.
  for (const char* part :
       {R"("name": "shade",
     "kind": "enum",
     "names": [
      "warm",
      "cold"
     ])",
        R"("name": "shades",
     "kind": "array",
     "items": "enum",
     "names": [
      "warm",)",
        R"("name": "glow",
     "kind": "component",
     "component": "engine::Image")",
        R"("name": "bulbs",
     "kind": "array",
     "items": "component",
     "component": "engine::Image")",
        R"("name": "picture",
     "kind": "asset",
     "asset": "engine::Sprite")",
        R"("operations": [
    "Switch"
   ])",
        R"("Flicker": {
   "fields": [
    {
     "name": "shade",
     "kind": "enum",)",
        R"("name": "rates",
     "kind": "array",
     "items": "float")"})
    EXPECT_NE(text.find(part), std::string::npos) << part << "\nnot in\n" << text;
  // The same registries must give the same text, since a file is rewritten on any difference and
  // the bundles would then be rebuilt for nothing.
  EXPECT_EQ(text, ComponentSchema::Describe(components, behaviours));
}

// One component type built by hand, so each case changes one thing of it.
struct Shape {
  std::string typeName = "Lamp";
  // When false, DescribeShape leaves the factory empty, which is how a type is marked abstract.
  bool creatable = true;
  std::vector<FieldInfo> fields;
  // Names only; DescribeShape gives each one a body that does nothing.
  std::vector<std::string> operations = {"Switch"};
};

// The order of the fields is fixed by the cases below, which reach them by index: 0 shade, 1 glow,
// 2 picture, 3 tags. Put new fields at the end, and note that "a field removed" drops whichever is
// last.
Shape BaseShape() {
  Shape shape;
  FieldInfo shade;
  shade.name = "shade";
  shade.kind = FieldKind::Enum;
  shade.enumNames = {"warm", "cold"};
  FieldInfo glow;
  glow.name = "glow";
  glow.kind = FieldKind::ComponentRef;
  glow.referenceType = typeid(engine::Image);
  FieldInfo picture;
  picture.name = "picture";
  picture.kind = FieldKind::AssetRef;
  picture.assetType = typeid(engine::Sprite);
  FieldInfo tags;
  tags.name = "tags";
  tags.kind = FieldKind::Array;
  tags.elementKind = FieldKind::Text;
  shape.fields = {shade, glow, picture, tags};
  return shape;
}

// Turns a Shape into a registered type and describes it beside an empty behaviour registry, so two
// texts can differ only through their shapes.
std::string DescribeShape(const Shape& shape) {
  std::function<std::unique_ptr<engine::Component>()> factory;
  // The factory yields a null pointer: it is there to be present, not to make a component.
  if (shape.creatable) factory = [] { return std::unique_ptr<engine::Component>(); };
  engine::ComponentType type(shape.typeName, factory);
  for (const FieldInfo& f : shape.fields) type.AddField(f);
  for (const std::string& op : shape.operations) type.AddOperation({op, [](engine::Component&) {}});
  engine::ComponentRegistry components;
  components.Add(type);
  return ComponentSchema::Describe(components, engine::StateBehaviourRegistry());
}

TEST(ComponentSchema, EveryChangeToWhatContentMayNameChangesTheText) {
  struct Case {
    const char* what;
    std::function<void(Shape&)> change;
  };
  // Each case makes one edit. "A field added" appends a copy of shade, so a second field of the
  // same name must still show in the text. The swap keeps the same fields and changes only their
  // order. "A field's kind" turns tags from a list of text into plain text while its elementKind
  // stays Text.
  const std::vector<Case> cases = {
      {"the type renamed", [](Shape& s) { s.typeName = "Lantern"; }},
      {"the type made abstract", [](Shape& s) { s.creatable = false; }},
      {"a field renamed", [](Shape& s) { s.fields[0].name = "tint"; }},
      {"a field added", [](Shape& s) { s.fields.push_back(s.fields[0]); }},
      {"a field removed", [](Shape& s) { s.fields.pop_back(); }},
      {"two fields swapped", [](Shape& s) { std::swap(s.fields[0], s.fields[1]); }},
      {"a field's kind", [](Shape& s) { s.fields[3].kind = FieldKind::Text; }},
      {"a list's items", [](Shape& s) { s.fields[3].elementKind = FieldKind::Int; }},
      {"an enum name", [](Shape& s) { s.fields[0].enumNames[1] = "cool"; }},
      {"an enum name added", [](Shape& s) { s.fields[0].enumNames.push_back("dim"); }},
      {"the component referred to",
       [](Shape& s) { s.fields[1].referenceType = typeid(engine::Component); }},
      {"the asset referred to", [](Shape& s) { s.fields[2].assetType = typeid(engine::Image); }},
      {"an operation renamed", [](Shape& s) { s.operations[0] = "Toggle"; }},
      {"an operation added", [](Shape& s) { s.operations.push_back("Dim"); }},
  };
  const std::string base = DescribeShape(BaseShape());
  // Two separate builds must agree first; if the text varied by itself, every inequality below
  // would pass without proving anything.
  EXPECT_EQ(base, DescribeShape(BaseShape()));
  for (const Case& c : cases) {
    // A fresh shape for each case, so no edit carries over into the next.
    Shape shape = BaseShape();
    c.change(shape);
    EXPECT_NE(DescribeShape(shape), base) << c.what;
  }
}

TEST(ComponentSchema, ABehavioursFieldChangesTheText) {
  engine::StateBehaviourRegistry plain;
  plain.Register<Flicker>("Flicker");
  engine::StateBehaviourRegistry renamed;
  renamed.Register<Flicker>("Flutter");
  engine::StateBehaviourRegistry bare;
  // Same name as in plain, but registered with a bare factory, so Flicker's RegisterFields plays
  // no part and the two differ in their fields alone.
  bare.Register("Flicker", [] { return std::unique_ptr<engine::StateBehaviour>(); });
  const engine::ComponentRegistry none;
  const std::string base = ComponentSchema::Describe(none, plain);
  EXPECT_NE(ComponentSchema::Describe(none, renamed), base);
  EXPECT_NE(ComponentSchema::Describe(none, bare), base);
}

TEST(ComponentSchema, TheFileIsRewrittenOnlyWhenItsTextChanges) {
  engine::test::TempFolder folder;
  // Nothing here creates the "bundles" folder, so the first write has to.
  const fs::path file = folder.Path() / "bundles" / "components.schema.json";
  bool changed = false;
  std::string error;
  ASSERT_TRUE(ComponentSchema::WriteIfChanged(file, "one\n", changed, error)) << error;
  EXPECT_TRUE(changed);
  EXPECT_EQ(engine::test::ReadFile(file), engine::test::ToBytes("one\n"));

  // An hour back, so a rewrite would show even on a coarse clock.
  const auto old = fs::last_write_time(file) - std::chrono::hours(1);
  fs::last_write_time(file, old);
  ASSERT_TRUE(ComponentSchema::WriteIfChanged(file, "one\n", changed, error)) << error;
  // The flag was left true by the first call, so this also shows that an unchanged file clears it.
  EXPECT_FALSE(changed);
  EXPECT_EQ(fs::last_write_time(file), old);

  ASSERT_TRUE(ComponentSchema::WriteIfChanged(file, "two\n", changed, error)) << error;
  EXPECT_TRUE(changed);
  EXPECT_NE(fs::last_write_time(file), old);
  EXPECT_EQ(engine::test::ReadFile(file), engine::test::ToBytes("two\n"));
  // No file with this suffix may stay beside the schema after a successful write.
  EXPECT_FALSE(fs::exists(file.string() + ".partial"));
}

TEST(ComponentSchema, AFileThatCannotBeWrittenIsAnErrorNamingIt) {
  engine::test::TempFolder folder;
  // An ordinary file used as if it were a folder: no path below it can be created, whatever rights
  // the user running the test has.
  const fs::path blocker = folder.Path() / "not-a-folder";
  engine::test::WriteFile(blocker, engine::test::ToBytes("x"));
  // Starts true so that the check below proves the failing call sets it to false.
  bool changed = true;
  std::string error;
  EXPECT_FALSE(ComponentSchema::WriteIfChanged(blocker / "schema.json", "one\n", changed, error));
  EXPECT_FALSE(changed);
  EXPECT_NE(error.find("not-a-folder/schema.json"), std::string::npos) << error;

  // The same failure through the command must reach the caller as an exit code and a message on
  // the error stream.
  std::ostringstream out, err;
  wwbundle::BundleTool tool(out, err);
  EXPECT_EQ(tool.Run({"schema", (blocker / "schema.json").string()}),
            wwbundle::BundleTool::kContentError);
  EXPECT_NE(err.str().find("no schema written"), std::string::npos) << err.str();
}

// The command writes what the tool checks content against: the engine's
// types and the game's, and leaves an up-to-date file alone.
TEST(ComponentSchema, TheCommandWritesTheToolsOwnRegistries) {
  engine::test::TempFolder folder;
  const fs::path file = folder.Path() / "components.schema.json";
  std::ostringstream out, err;
  wwbundle::BundleTool tool(out, err);
  ASSERT_EQ(tool.Run({"schema", file.string()}), wwbundle::BundleTool::kOk) << err.str();
  const std::vector<std::uint8_t> written = engine::test::ReadFile(file);
  EXPECT_EQ(written,
            engine::test::ToBytes(ComponentSchema::Describe(tool.Components(), tool.Behaviours())));
  const std::string text(written.begin(), written.end());
  // The quoted name followed by a colon and a brace matches only a key that opens an object, so a
  // field that merely refers to engine::Image does not count.
  for (const char* type : {"\"Image\": {", "\"TouchDispatcher\": {", "\"DispatchAnimEnd\": {"})
    EXPECT_NE(text.find(type), std::string::npos) << type;
  EXPECT_NE(out.str().find("written"), std::string::npos);

  // A new stream, because the first already holds the "written" message and could not show that
  // the second run prints nothing.
  std::ostringstream again;
  wwbundle::BundleTool second(again, err);
  EXPECT_EQ(second.Run({"schema", file.string()}), wwbundle::BundleTool::kOk);
  EXPECT_EQ(again.str(), "");  // unchanged: the build's log stays quiet
}

}  // namespace
