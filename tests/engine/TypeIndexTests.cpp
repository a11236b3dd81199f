// Component lookups by type: the per-class answers of GetComponent (by
// class, by base class, by an interface no component derives from alone)
// and the world's per-type lists, which must follow every change of the
// hierarchy rather than go stale.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "tests/engine/TestSupport.h"

namespace engine::test {
namespace {

using Strings = std::vector<std::string>;

// An interface that is no component, found by its implementers as the
// game finds card holders.
class Holder {
 public:
  virtual ~Holder() = default;
  virtual int Held() const = 0;
};

class Base : public Component {
  ENGINE_COMPONENT(Base)
};

// Derived without naming itself: it shares Base's type table.
class Unnamed : public Base {};

class Named : public Base, public Holder {
  ENGINE_COMPONENT(Named)

 public:
  int Held() const override { return 7; }
};

class Other : public Component {
  ENGINE_COMPONENT(Other)
};

using TypeLookupTest = EngineTest;

TEST_F(TypeLookupTest, AComponentIsFoundByItsClassItsBasesAndItsInterfaces) {
  auto& named = scene.CreateObject("Named").AddComponent<Named>();
  auto& base = scene.CreateObject("Base").AddComponent<Base>();
  auto& unnamed = scene.CreateObject("Unnamed").AddComponent<Unnamed>();
  // Each lookup twice: the first works the answer out, the second reads it back.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    EXPECT_EQ(named.Owner().GetComponent<Named>(), &named);
    EXPECT_EQ(named.Owner().GetComponent<Base>(), &named);
    ASSERT_NE(named.Owner().GetComponent<Holder>(), nullptr);
    EXPECT_EQ(named.Owner().GetComponent<Holder>()->Held(), 7);
    EXPECT_EQ(named.Owner().GetComponent<Other>(), nullptr);

    EXPECT_EQ(base.Owner().GetComponent<Base>(), &base);
    EXPECT_EQ(base.Owner().GetComponent<Named>(), nullptr);
    EXPECT_EQ(base.Owner().GetComponent<Holder>(), nullptr);
    // Base's table says "not an Unnamed" for a Base; an Unnamed must still be one.
    EXPECT_EQ(base.Owner().GetComponent<Unnamed>(), nullptr);
    EXPECT_EQ(unnamed.Owner().GetComponent<Unnamed>(), &unnamed);
    EXPECT_EQ(unnamed.Owner().GetComponent<Base>(), &unnamed);
  }
  EXPECT_EQ(world.FindAll<Holder>().size(), 1u);
  EXPECT_EQ(world.FindAll<Base>().size(), 3u);
}

// ------------------------------------------------------------------ index

std::string Names(const World& world, bool includeInactive) {
  std::string out;
  for (const Other* o : world.FindAll<Other>(includeInactive)) {
    if (!out.empty()) out += " ";
    out += o->Owner().Name();
  }
  return out;
}

struct IndexCase {
  std::string name;
  std::function<void(World&, Scene&)> change;
  std::string active;  // FindAll<Other>(false) after the change, in order
  std::string all;     // FindAll<Other>(true)
  int frames = 0;      // frames run before looking again (to flush destruction)
};

void PrintTo(const IndexCase& c, std::ostream* os) { *os << c.name; }

class TypeIndexTest : public EngineTest, public ::testing::WithParamInterface<IndexCase> {};

// A, B and C each carry an Other; C lies under B; H is a hidden root with one.
TEST_P(TypeIndexTest, FollowsTheChange) {
  auto& a = scene.CreateObject("A");
  auto& b = scene.CreateObject("B");
  auto& c = b.CreateChild("C");
  auto& h = scene.CreateObject("H");
  for (SceneObject* o : {&a, &b, &c, &h}) o->AddComponent<Other>();
  h.SetActive(false);
  Frames(1);
  ASSERT_EQ(Names(world, false), "A B C");
  ASSERT_EQ(Names(world, true), "A B C H");

  GetParam().change(world, scene);
  Frames(GetParam().frames);
  EXPECT_EQ(Names(world, false), GetParam().active);
  EXPECT_EQ(Names(world, true), GetParam().all);
}

SceneObject& Object(Scene& scene, const std::string& path) { return *scene.Find(path); }

INSTANTIATE_TEST_SUITE_P(
    Changes, TypeIndexTest,
    ::testing::Values(
        IndexCase{"component added",
                  [](World&, Scene& s) { s.CreateObject("D").AddComponent<Other>(); }, "A B C D",
                  "A B C H D"},
        IndexCase{"component marked for destruction",
                  [](World&, Scene& s) { Object(s, "A").GetComponent<Other>()->Destroy(); }, "B C",
                  "B C H"},
        IndexCase{"component destroyed",
                  [](World&, Scene& s) { Object(s, "A").GetComponent<Other>()->Destroy(); }, "B C",
                  "B C H", 1},
        IndexCase{"object destroyed with its child",
                  [](World&, Scene& s) { Object(s, "B").Destroy(); }, "A", "A H", 1},
        IndexCase{"object hidden", [](World&, Scene& s) { Object(s, "B").SetActive(false); }, "A",
                  "A B C H"},
        IndexCase{"object shown", [](World&, Scene& s) { Object(s, "H").SetActive(true); },
                  "A B C H", "A B C H"},
        IndexCase{"reparented under a hidden object",
                  [](World&, Scene& s) { Object(s, "B/C").SetParent(&Object(s, "H")); }, "A B",
                  "A B H C"},
        IndexCase{"reparented to the root",
                  [](World&, Scene& s) { Object(s, "B/C").SetParent(nullptr); }, "A B C",
                  "A B H C"},
        IndexCase{"sibling order changed",
                  [](World&, Scene& s) { Object(s, "A").SetAsLastSibling(); }, "B C A", "B C H A"},
        IndexCase{"moved to the persistent scene",
                  [](World& w, Scene& s) { w.MarkPersistent(Object(s, "A")); }, "B C A", "B C H A"},
        IndexCase{"a new scene loaded before it",
                  [](World& w, Scene&) {
                    w.CreateScene("Second").CreateObject("S").AddComponent<Other>();
                  },
                  "A B C S", "A B C H S"},
        IndexCase{"its scene unloaded", [](World& w, Scene& s) { w.UnloadScene(s); }, "", "", 1}),
    [](const auto& info) { return TestName(info.param.name); });

TEST_F(TypeLookupTest, TheMainCameraFollowsItsFieldsAndItsEnabledFlag) {
  auto& first = scene.CreateObject("First").AddComponent<Camera>();
  auto& second = scene.CreateObject("Second").AddComponent<Camera>();
  Frames(1);
  EXPECT_EQ(Camera::Main(world), &first);
  // Neither change touches the hierarchy; the answer must follow anyway.
  first.isMain = false;
  EXPECT_EQ(Camera::Main(world), &second);
  first.isMain = true;
  first.SetEnabled(false);
  EXPECT_EQ(Camera::Main(world), &second);
  second.Owner().SetActive(false);
  EXPECT_EQ(Camera::Main(world), nullptr);
  first.SetEnabled(true);
  EXPECT_EQ(Camera::Main(world), &first);
}

TEST_F(TypeLookupTest, CanvasDrawOrderFollowsSortingOrderAndNesting) {
  auto& back = scene.CreateObject("Back", nullptr, true).AddComponent<Canvas>();
  auto& front = scene.CreateObject("Front", nullptr, true).AddComponent<Canvas>();
  Frames(1);
  EXPECT_EQ(Canvas::InDrawOrder(world), (std::vector<Canvas*>{&back, &front}));
  back.sortingOrder = 5;
  EXPECT_EQ(Canvas::InDrawOrder(world), (std::vector<Canvas*>{&front, &back}));
  // Moved inside the other, it is part of that one's tree.
  front.Owner().SetParent(&back.Owner());
  EXPECT_EQ(Canvas::InDrawOrder(world), (std::vector<Canvas*>{&back}));
}

}  // namespace
}  // namespace engine::test
