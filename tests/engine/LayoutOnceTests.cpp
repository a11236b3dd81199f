// The layout once a frame: a second pass before drawing runs only when
// something the layout reads changed after the input phase's pass, and the
// rectangles come out as two passes would give them — for moves, resizes,
// added and removed children, switched components and changed fields —
// while changes the layout does not read skip the pass. Also the frame-time
// recorder behind --frame-times.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/app/Application.h"
#include "engine/app/FrameTimeRecorder.h"
#include "engine/app/HeadlessPlatform.h"
#include "engine/base/Log.h"
#include "engine/object/FieldValue.h"
#include "engine/object/RectTransform.h"
#include "engine/object/World.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/LayoutInputs.h"
#include "engine/ui/Ui.h"

namespace engine {
namespace {

// A canvas holding what the layout works on: a row with a preferred-size
// element and a fitting column inside it, a grid, and a clamped scroll view
// whose content is a fitting column; beside it a world sprite.
struct Fixture {
  Fixture() {
    SceneObject& canvasObject = scene.CreateObject("Canvas", nullptr, true);
    canvas = &canvasObject.AddComponent<Canvas>();
    row = &Element(canvasObject, "Row", {600, 200}).Owner().AddComponent<HorizontalLayoutGroup>();
    row->spacing = 10;
    first = &Element(row->Owner(), "First", {100, 50});
    second = &Element(row->Owner(), "Second", {80, 60});
    element = &second->Owner().AddComponent<LayoutElement>();
    RectTransform& inner = Element(row->Owner(), "Inner", {10, 10});
    column = &inner.Owner().AddComponent<VerticalLayoutGroup>();
    column->fitWidth = column->fitHeight = true;
    Element(inner.Owner(), "A", {40, 30});
    Element(inner.Owner(), "B", {50, 20});

    grid = &Element(canvasObject, "Grid", {300, 300}, {400, 0})
                .Owner()
                .AddComponent<GridLayoutGroup>();
    for (const char* name : {"G1", "G2", "G3"}) Element(grid->Owner(), name, {1, 1});

    RectTransform& view = Element(canvasObject, "View", {300, 200}, {-400, 0});
    scroll = &view.Owner().AddComponent<ScrollRect>();
    RectTransform& content = Element(view.Owner(), "Content", {300, 100});
    content.pivot = {0.5f, 1};
    content.SetLocalPosition({0, 100, 0});
    auto& list = content.Owner().AddComponent<VerticalLayoutGroup>();
    list.fitHeight = true;
    for (const char* name : {"L1", "L2", "L3", "L4"}) Element(content.Owner(), name, {300, 90});
    scroll->content = content;
    scroll->viewport = view;
    otherContent = &Element(view.Owner(), "Other", {300, 500});

    badge = &Element(canvasObject, "Badge", {50, 50}, {0, 400});

    SceneObject& robot = scene.CreateObject("Robot");
    sprite = &robot.AddComponent<SpriteRenderer>();
  }

  RectTransform& Element(SceneObject& parent, const std::string& name, Vector2 size,
                         Vector2 at = {}) {
    SceneObject& o = scene.CreateObject(name, &parent, true);
    RectTransform& rt = *o.GetRectTransform();
    rt.sizeDelta = size;
    rt.SetLocalPosition({at.x, at.y, 0});
    return rt;
  }

  RectTransform& Rect(const std::string& path) const {
    return *scene.Find(path)->GetRectTransform();  // NOLINT: the fixture's own paths
  }

  Log log;
  World world{log};
  Scene& scene = world.CreateScene("Main");
  Canvas* canvas = nullptr;
  HorizontalLayoutGroup* row = nullptr;
  RectTransform* first = nullptr;
  RectTransform* second = nullptr;
  LayoutElement* element = nullptr;
  VerticalLayoutGroup* column = nullptr;
  GridLayoutGroup* grid = nullptr;
  ScrollRect* scroll = nullptr;
  RectTransform* otherContent = nullptr;
  RectTransform* badge = nullptr;
  SpriteRenderer* sprite = nullptr;
};

// Every UI object's placement, in hierarchy order, to compare two worlds.
struct Placement {
  std::string name;
  Vector3 position;
  Vector2 size;
  friend bool operator==(const Placement&, const Placement&) = default;
};

void PrintTo(const Placement& p, std::ostream* os) {
  *os << p.name << " at (" << p.position.x << ", " << p.position.y << ", " << p.position.z
      << ") size " << p.size.x << " x " << p.size.y;
}

std::vector<Placement> Placements(const World& world) {
  std::vector<Placement> out;
  for (const RectTransform* rt : world.FindAll<RectTransform>(true))
    out.push_back({rt->Owner().Name(), rt->LocalPosition(), rt->Size()});
  return out;
}

struct ChangeCase {
  const char* name;
  std::function<void(Fixture&)> change;       // what the update, tweens or animators do
  bool layoutReadsIt;                         // false: the second pass is skipped
  std::function<void(Fixture&)> before = {};  // the scene as it was before the frame
};

void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

class BetweenThePasses : public ::testing::TestWithParam<ChangeCase> {};

// One world laid out as the frame loop now does it (the second pass only
// when the inputs changed), one as before (always twice): the same rects.
TEST_P(BetweenThePasses, GiveTheRectsOfTwoPasses) {
  const ChangeCase& c = GetParam();
  Fixture once, twice;
  if (c.before) {
    c.before(once);
    c.before(twice);
  }
  UiLayout::Update(once.world);
  UiLayout::Update(twice.world);
  LayoutInputs inputs;
  inputs.Capture(once.world);
  EXPECT_FALSE(inputs.Changed(once.world)) << "nothing changed yet";

  c.change(once);
  c.change(twice);
  const bool changed = inputs.Changed(once.world);
  if (changed) UiLayout::Update(once.world);
  UiLayout::Update(twice.world);

  EXPECT_EQ(Placements(once.world), Placements(twice.world));
  EXPECT_EQ(changed, c.layoutReadsIt);
}

const ChangeCase kChanges[] = {
    {"NothingChanges", [](Fixture&) {}, false},
    {"AWorldSpriteMoves",
     [](Fixture& f) {
       f.sprite->GetTransform().SetLocalPosition({300, 200, 0});
     },
     false},
    {"AnElementOutsideTheGroupsMoves",
     [](Fixture& f) {
       f.badge->SetLocalPosition({500, -300, 0});
       f.badge->sizeDelta = {80, 80};
     },
     false},
    {"ATweenMovesALaidOutChild",
     [](Fixture& f) {
       f.first->SetAnchoredPosition({250, -40});
     },
     true},
    {"AChildGrowsAsATextWouldGrow",
     [](Fixture& f) {
       f.first->sizeDelta = {180, 50};
     },
     true},
    {"AChildOfTheFittingColumnGrows",
     [](Fixture& f) {
       f.Rect("Canvas/Row/Inner/A").sizeDelta = {90, 45};
     },
     true},
    {"AChildIsAddedDuringUpdate",
     [](Fixture& f) {
       f.Element(f.row->Owner(), "Added", {70, 70});
     },
     true},
    {"AChildIsHidden", [](Fixture& f) { f.first->Owner().SetActive(false); }, true},
    {"AChildIsDestroyed", [](Fixture& f) { f.first->Owner().Destroy(); }, true},
    {"ChildrenAreReordered", [](Fixture& f) { f.first->Owner().SetAsLastSibling(); }, true},
    {"AChildsPivotChanges",
     [](Fixture& f) {
       f.second->pivot = {0, 0};
     },
     true},
    {"APreferredSizeChanges", [](Fixture& f) { f.element->preferredWidth = 150; }, true},
    {"ALayoutElementIsSwitchedOn", [](Fixture& f) { f.element->SetEnabled(true); }, true,
     [](Fixture& f) {
       f.element->ignoreLayout = true;
       f.element->SetEnabled(false);
     }},
    {"TheGroupIsSwitchedOff", [](Fixture& f) { f.row->SetEnabled(false); }, true},
    {"TheGroupsSpacingChanges", [](Fixture& f) { f.row->spacing = 25; }, true},
    {"TheGroupsPaddingChanges", [](Fixture& f) { f.row->paddingLeft = 40; }, true},
    {"TheGroupIsResizedByItsParent",
     [](Fixture& f) {
       RectTransform& row = f.Rect("Canvas/Row");
       row.anchorMin = {0, 0};
       row.anchorMax = {1, 1};
       row.sizeDelta = {-100, -100};
     },
     true},
    {"TheGridsCellsGrow",
     [](Fixture& f) {
       f.grid->cellSize = {140, 120};
     },
     true},
    {"TheScrollContentIsPushedPastItsEdge",
     [](Fixture& f) {
       f.scroll->content->SetLocalPosition({0, -500, 0});
     },
     true},
    {"TheScrollViewGetsAnotherContent",
     [](Fixture& f) {
       f.scroll->content = *f.otherContent;
       f.otherContent->SetLocalPosition({0, 800, 0});
     },
     true},
    {"TheCanvasRootIsResized",
     [](Fixture& f) {
       f.canvas->Root()->sizeDelta = {800, 600};
     },
     true},
};

INSTANTIATE_TEST_SUITE_P(Changes, BetweenThePasses, ::testing::ValuesIn(kChanges),
                         [](const ::testing::TestParamInfo<ChangeCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(LayoutInputs, AContentMovedAfterItsViewWasRetargetedIsStillSeen) {
  Fixture f;
  UiLayout::Update(f.world);
  LayoutInputs inputs;
  inputs.Capture(f.world);
  f.scroll->content = *f.otherContent;
  ASSERT_TRUE(inputs.Changed(f.world));
  UiLayout::Update(f.world);
  inputs.Capture(f.world);
  // The new content's place is watched from now on, not the old one's.
  f.otherContent->SetLocalPosition({0, 900, 0});
  EXPECT_TRUE(inputs.Changed(f.world));
}

// Resolves the object paths a reference field is given, as a scene file would.
class SceneContext : public AssignContext {
 public:
  explicit SceneContext(Scene& scene) : scene_(scene) {}
  SceneObject* FindObject(std::string_view path) const override {
    return scene_.Find(std::string(path));
  }
  std::shared_ptr<const void> FindAsset(const AssetRef&, std::type_index,
                                        std::string& error) const override {
    error = "no assets here";
    return nullptr;
  }

 private:
  Scene& scene_;
};

// Two different values of a field of this kind; none for a kind not handled.
std::vector<FieldValue> TwoValues(const FieldInfo& field) {
  using List = FieldValue::List;
  switch (field.kind) {
    case FieldKind::Bool: return {{true}, {false}};
    case FieldKind::Int: return {{std::int64_t{3}}, {std::int64_t{4}}};
    case FieldKind::Float: return {{3.5}, {7.25}};
    case FieldKind::Vector2: return {{List{{0.25}, {0.75}}}, {List{{0.5}, {0.125}}}};
    case FieldKind::Vector3: return {{List{{1.0}, {2.0}, {3.0}}}, {List{{4.0}, {5.0}, {6.0}}}};
    case FieldKind::Enum: return {{field.enumNames.at(0)}, {field.enumNames.at(1)}};
    case FieldKind::ComponentRef:
      return {{ObjectRef{"Canvas/View/Content"}}, {ObjectRef{"Canvas/View/Other"}}};
    default: return {};
  }
}

// Every field of what the layout reads, set from a data file's value as a
// script or animation might set it between the passes, is seen: a field
// added to a layout type without being watched fails here.
TEST(LayoutInputs, SeeEveryFieldOfTheLayoutTypes) {
  Fixture f;
  const std::vector<Component*> read = {f.first, f.row, f.column, f.grid, f.element, f.scroll};
  SceneContext context(f.scene);
  for (Component* c : read) {
    for (const FieldInfo& field : c->Type().Fields()) {
      const std::vector<FieldValue> values = TwoValues(field);
      ASSERT_EQ(values.size(), 2u) << c->Type().Name() << "." << field.name << ": no test values";
      bool seen = false;
      for (const FieldValue& v : values) {
        UiLayout::Update(f.world);
        LayoutInputs inputs;
        inputs.Capture(f.world);
        std::string error;
        ASSERT_TRUE(field.assign(*c, v, context, error)) << field.name << ": " << error;
        seen = seen || inputs.Changed(f.world);
      }
      EXPECT_TRUE(seen) << c->Type().Name() << "." << field.name << " changed unseen";
    }
  }
}

// A row whose placing is counted, in a world the application draws every frame.
class CountingRow : public HorizontalLayoutGroup {
 public:
  void PlaceChildren() override {
    ++placed;
    HorizontalLayoutGroup::PlaceChildren();
  }
  int placed = 0;
};

// Grows its object by one unit in every Update, as a tween would.
class Grower : public Component {
  ENGINE_COMPONENT(Grower)
 protected:
  void Update() override {
    if (!grow) return;
    auto* rt = Owner().GetRectTransform();
    rt->sizeDelta = rt->sizeDelta + Vector2{1, 0};
  }

 public:
  bool grow = false;
};

TEST(LayoutOnceAFrame, TheFrameLoopLaysOutAgainOnlyWhatTheUpdateChanged) {
  Application app;
  HeadlessPlatform platform(320, 180);
  app.AttachPlatform(&platform);
  app.SetRenderEveryFrame(true);
  Scene& scene = app.GetWorld().CreateScene("Main");
  SceneObject& canvas = scene.CreateObject("Canvas", nullptr, true);
  canvas.AddComponent<Canvas>();
  SceneObject& rowObject = scene.CreateObject("Row", &canvas, true);
  rowObject.GetRectTransform()->sizeDelta = {600, 100};
  auto& row = rowObject.AddComponent<CountingRow>();
  SceneObject& a = scene.CreateObject("A", &rowObject, true);
  a.GetRectTransform()->sizeDelta = {100, 50};
  auto& grower = a.AddComponent<Grower>();
  SceneObject& b = scene.CreateObject("B", &rowObject, true);
  b.GetRectTransform()->sizeDelta = {100, 50};
  app.Step(2);

  row.placed = 0;
  app.Step(10);
  EXPECT_EQ(row.placed, 10) << "a still frame lays out once";

  grower.grow = true;
  row.placed = 0;
  app.Step(10);
  EXPECT_EQ(row.placed, 20) << "a frame whose update resized a child lays out again";
  // B follows A's width as drawn: 110 wide now, so B's centre is 110 + 50 right of the left edge.
  const float left = -300;
  EXPECT_FLOAT_EQ(b.GetTransform().LocalPosition().x, left + 110 + 50);
}

std::vector<std::vector<std::string>> Lines(const std::filesystem::path& file) {
  std::vector<std::vector<std::string>> out;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> cols;
    std::stringstream ss(line);
    for (std::string col; std::getline(ss, col, '\t');) cols.push_back(col);
    out.push_back(cols);
  }
  return out;
}

TEST(FrameTimeRecorder, WritesALineForEveryFrameWithTheSceneAndWhetherItDrew) {
  const auto file = std::filesystem::temp_directory_path() /
                    ("wordworks-frame-times-" +
                     std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".tsv");
  {
    Application app;
    HeadlessPlatform platform(320, 180);
    app.AttachPlatform(&platform);
    app.GetWorld().CreateScene("First");
    std::string error;
    auto recorder = FrameTimeRecorder::Open(file.string(), error);
    ASSERT_TRUE(recorder) << error;
    app.RecordFrameTimes(std::move(recorder));
    app.Step(3);
    app.SetRenderEveryFrame(true);
    app.Step(2);
  }
  const auto lines = Lines(file);
  std::filesystem::remove(file);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0][1], "scene");
  for (std::size_t i = 1; i < lines.size(); ++i) {
    ASSERT_EQ(lines[i].size(), 8u) << "line " << i;
    EXPECT_EQ(lines[i][0], std::to_string(i - 1));
    EXPECT_EQ(lines[i][1], "First");
    EXPECT_GE(std::stod(lines[i][2]), 0.0);
    EXPECT_GE(std::stod(lines[i][3]), std::stod(lines[i][5])) << "the drawing is part of it";
    if (i > 1) {
      EXPECT_GE(std::stod(lines[i][7]), std::stod(lines[i - 1][7])) << "line " << i;
    }
  }
  // Headless frames draw nothing; drawn every frame, the first one draws, the next looks the same.
  EXPECT_EQ(lines[3][6], "0");
  EXPECT_EQ(lines[4][6], "1");
  EXPECT_EQ(lines[5][6], "0");
}

TEST(FrameTimeRecorder, SaysWhyAFileCannotBeWrittenOrFilled) {
  std::string error;
  EXPECT_FALSE(FrameTimeRecorder::Open("/nonexistent-folder/times.tsv", error));
  EXPECT_NE(error.find("/nonexistent-folder/times.tsv"), std::string::npos) << error;
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full to fill";
  auto full = FrameTimeRecorder::Open("/dev/full", error);
  ASSERT_TRUE(full) << error;
  ::testing::internal::CaptureStderr();
  for (int i = 0; i < 2000 && full->Ok(); ++i) {
    full->BeginFrame();
    full->EndFrame("Scene", false);
  }
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(full->Ok()) << "a full disk is not reported as written";
  EXPECT_NE(said.find("could not all be written"), std::string::npos) << said;
}

}  // namespace
}  // namespace engine
