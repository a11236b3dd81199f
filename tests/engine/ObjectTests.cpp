// Scene objects, components and the world: lifecycle order, deferred
// destruction, weak handles, transforms and the hierarchy, scene lookups,
// persistent objects and deep copies.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/object/Handle.h"
#include "engine/object/RectTransform.h"
#include "engine/object/Transform.h"
#include "tests/engine/TestSupport.h"

namespace engine::test {
namespace {

using Strings = std::vector<std::string>;

// A component type with no behaviour, for lookups by type.
class Marker : public Component {
  ENGINE_COMPONENT(Marker)
};

// Holds references of every kind a copy must repoint.
class Linker : public Component {
  ENGINE_COMPONENT(Linker)

  template <class R>
  static void RegisterFields(R& r) {
    // Registers the six data members by name and member pointer. The clone test further down reads
    // all six back from a copied Linker, so a member added here needs a matching check there.
    r.Field("target", &Linker::target)
        .Field("partner", &Linker::partner)
        .Field("anyComponent", &Linker::anyComponent)
        .Field("items", &Linker::items)
        .Field("partners", &Linker::partners)
        .Field("label", &Linker::label);
  }

  Handle<SceneObject> target;
  Handle<Recorder> partner;
  // Typed to the base class, so it can refer to a Recorder or to another Linker. The clone test
  // uses it both ways, once for a component outside the copied tree and once for one inside.
  Handle<Component> anyComponent;
  // May hold unset entries and the owner's own object. The clone test fills it with a grandchild,
  // an outside object, the root itself and an empty handle, and expects order and length to
  // survive a copy.
  std::vector<Handle<SceneObject>> items;
  std::vector<Handle<Recorder>> partners;
  std::string label;
};

// Compares each axis on its own with an absolute tolerance of 1e-4, since turns and divisions
// leave rounding errors in float. The text in `what` tells several calls in one test apart when
// one of them fails.
void ExpectNear(Vector3 actual, Vector3 expected, const std::string& what) {
  constexpr float kTolerance = 1e-4f;
  EXPECT_NEAR(actual.x, expected.x, kTolerance) << what;
  EXPECT_NEAR(actual.y, expected.y, kTolerance) << what;
  EXPECT_NEAR(actual.z, expected.z, kTolerance) << what;
}

// Lists direct children only, in sibling order. Comparing the whole list therefore checks the
// order as well, and catches a child that is extra or missing.
Strings ChildNames(const SceneObject& parent) {
  Strings out;
  for (const auto& child : parent.Children()) out.push_back(child->Name());
  return out;
}

// The counterpart of ChildNames for the roots of one scene. Names may repeat in the result,
// because two roots can share a name.
Strings RootNames(const Scene& scene) {
  Strings out;
  for (const auto& root : scene.Roots()) out.push_back(root->Name());
  return out;
}

// ------------------------------------------------------------------ lifecycle

using LifecycleTest = EngineTest;

TEST_F(LifecycleTest, CallbacksArriveInOrderOverAComponentsLife) {
  // Puts a "frame" entry in the journal at the start of each frame, and JournalOf keeps these
  // markers beside the tagged calls. The expected list can then show which frame a call fell in.
  markFrames = true;
  SceneObject& hero = scene.CreateObject("Hero");
  AddRecorder(hero, "hero");
  Frames(3);  // 1/60 s frames: the first has no fixed step, the next two one each
  // Called between frames, so the fourth frame gives the component no FixedUpdate or Update, just
  // OnDisable and OnDestroy. The lone "frame" at the end of the list shows that nothing arrives
  // afterwards.
  hero.Destroy();
  Frames(2);
  EXPECT_EQ(JournalOf("hero"), (Strings{"hero.OnCreate", "hero.OnEnable",             //
                                        "frame", "hero.Start", "hero.Update",         //
                                        "frame", "hero.FixedUpdate", "hero.Update",   //
                                        "frame", "hero.FixedUpdate", "hero.Update",   //
                                        "frame", "hero.OnDisable", "hero.OnDestroy",  //
                                        "frame"}));
}

TEST_F(LifecycleTest, StartRunsBeforeTheFirstFixedUpdate) {
  markFrames = true;
  AddRecorder(scene.CreateObject("Hero"), "hero");
  // With a default 1/60 s frame the first fixed step would fall in the second frame, long after
  // Start. A delta of one whole step forces FixedUpdate into the first frame, where the order
  // against Start can be seen.
  Frame(Clock::kFixedStep);  // a frame with exactly one fixed step
  EXPECT_EQ(JournalOf("hero"), (Strings{"hero.OnCreate", "hero.OnEnable", "frame", "hero.Start",
                                        "hero.FixedUpdate", "hero.Update"}));
}

TEST_F(LifecycleTest, ComponentsRunInTheOrderTheyJoined) {
  SceneObject& first = scene.CreateObject("First");
  SceneObject& second = scene.CreateObject("Second");
  // The recorders are added in the order b, a, c, while the objects were created as First, Second,
  // Child. The expected order b, a, c thus follows from when components joined, not from object
  // creation or the hierarchy.
  AddRecorder(second, "b");
  AddRecorder(first, "a");
  AddRecorder(second.CreateChild("Child"), "c");
  journal.clear();
  // A first frame of default length has no fixed step, so the journal holds no FixedUpdate
  // entries. Every Start comes before the first Update, rather than each component running its
  // Start and Update together.
  Frame();
  EXPECT_EQ(journal,
            (Strings{"b.Start", "a.Start", "c.Start", "b.Update", "a.Update", "c.Update"}));
}

// A parent with a child, each with one recorder, both started; each case
// changes activity and lists the calls it must cause and who updates after.
struct ActivityCase {
  // Printed by PrintTo and also used as the test name suffix. GoogleTest needs these suffixes to
  // be unique within a suite and free of spaces and punctuation.
  const char* name;
  // GoogleTest finds this friend through argument-dependent lookup and prints the case name.
  // Without it a failing case would be shown as a dump of the raw bytes of the struct.
  friend void PrintTo(const ActivityCase& c, std::ostream* os) { *os << c.name; }
  std::function<void(SceneObject& parent, SceneObject& child, Recorder& p, Recorder& c)> act;
  // Compared directly after `act`, with no frame in between, so these calls have to happen inside
  // SetActive or SetEnabled and not later.
  Strings calls;
  // Tags that get an Update in the following frame, in update order. This catches a component that
  // received the right callbacks but is still in, or missing from, the update list.
  Strings updatedNextFrame;
};

class ActivityTest : public EngineTest, public ::testing::WithParamInterface<ActivityCase> {};

TEST_P(ActivityTest, CausesExactlyTheseCalls) {
  SceneObject& parent = scene.CreateObject("Parent");
  SceneObject& child = parent.CreateChild("Child");
  Recorder& p = AddRecorder(parent, "p");
  Recorder& c = AddRecorder(child, "c");
  p.recordFixedUpdate = c.recordFixedUpdate = false;
  // Runs Start for both recorders before the journal is cleared. Otherwise the pending Start calls
  // would turn up in the frame after `act`.
  Frame();
  journal.clear();

  GetParam().act(parent, child, p, c);
  EXPECT_EQ(journal, GetParam().calls);

  journal.clear();
  Frame();
  Strings updated;
  // The dot in ".Update" matters: "p.FixedUpdate" ends with "Update" but not with ".Update", so it
  // is passed over. The text before the first dot is the tag, so "p.Update" yields "p".
  for (const auto& entry : journal)
    if (entry.ends_with(".Update")) updated.push_back(entry.substr(0, entry.find('.')));
  EXPECT_EQ(updated, GetParam().updatedNextFrame);
}

// A component runs when its own enabled flag is set and its object and all parents are active. The
// cases change one of these at a time or in combination, and callbacks are expected only when the
// combined result flips.
INSTANTIATE_TEST_SUITE_P(
    SetActiveAndSetEnabled, ActivityTest,
    ::testing::Values(
        ActivityCase{
            "DisableComponent",
            [](SceneObject&, SceneObject&, Recorder&, Recorder& c) { c.SetEnabled(false); },
            {"c.OnDisable"},
            {"p"}},
        ActivityCase{"DisableAndEnableComponent",
                     [](SceneObject&, SceneObject&, Recorder&, Recorder& c) {
                       c.SetEnabled(false);
                       c.SetEnabled(true);
                     },
                     {"c.OnDisable", "c.OnEnable"},
                     {"p", "c"}},
        ActivityCase{"DeactivateParent",
                     [](SceneObject& parent, SceneObject&, Recorder&, Recorder&) {
                       // One call on the parent reaches the child's component too, with the
                       // parent's OnDisable ahead of the child's. Reactivation in the next case
                       // keeps the same parent-first order.
                       parent.SetActive(false);
                     },
                     {"p.OnDisable", "c.OnDisable"},
                     {}},
        ActivityCase{"DeactivateAndReactivateParent",
                     [](SceneObject& parent, SceneObject&, Recorder&, Recorder&) {
                       parent.SetActive(false);
                       parent.SetActive(true);
                     },
                     {"p.OnDisable", "c.OnDisable", "p.OnEnable", "c.OnEnable"},
                     {"p", "c"}},
        ActivityCase{"InactiveChildStaysOffWhenItsParentReturns",
                     [](SceneObject& parent, SceneObject& child, Recorder&, Recorder&) {
                       // The child's own flag goes off first, so c is already disabled when the
                       // parent is deactivated and gets no second OnDisable. Bringing the parent
                       // back leaves the child's flag alone, hence no c.OnEnable.
                       child.SetActive(false);
                       parent.SetActive(false);
                       parent.SetActive(true);
                     },
                     {"c.OnDisable", "p.OnDisable", "p.OnEnable"},
                     {"p"}},
        ActivityCase{"DisabledComponentStaysOffWhenItsObjectReturns",
                     [](SceneObject&, SceneObject& child, Recorder&, Recorder& c) {
                       // The enabled flag belongs to the component and outlives a round trip of
                       // its object. With c already off, neither SetActive call changes its
                       // combined state, which leaves a single OnDisable.
                       c.SetEnabled(false);
                       child.SetActive(false);
                       child.SetActive(true);
                     },
                     {"c.OnDisable"},
                     {"p"}},
        ActivityCase{"EnablingInsideAnInactiveParentWaitsForIt",
                     [](SceneObject& parent, SceneObject&, Recorder&, Recorder& c) {
                       // The parent's deactivation has already sent c.OnDisable. Toggling the flag
                       // afterwards changes nothing that takes effect while the parent is
                       // inactive, so no further callback comes and c is not updated.
                       parent.SetActive(false);
                       c.SetEnabled(false);
                       c.SetEnabled(true);
                     },
                     {"p.OnDisable", "c.OnDisable"},
                     {}},
        ActivityCase{"RepeatingTheCurrentStateCallsNothing",
                     [](SceneObject& parent, SceneObject& child, Recorder& p, Recorder&) {
                       parent.SetActive(true);
                       child.SetActive(true);
                       p.SetEnabled(true);
                     },
                     {},
                     {"p", "c"}}),
    [](const ::testing::TestParamInfo<ActivityCase>& info) {
      // Becomes the last part of the test name, so a single case can be picked with a filter and
      // is readable in the output.
      return std::string(info.param.name);
    });

TEST_F(LifecycleTest, ObjectCreatedInactiveGetsOnCreateWhenFirstActivated) {
  SceneObject& object = scene.CreateObject("Later");
  // Must come before the recorder is added. On an active object in a scene, OnCreate and OnEnable
  // would arrive as soon as the component joined, and there would be nothing left to hold back.
  object.SetActive(false);
  AddRecorder(object, "x").recordFixedUpdate = false;
  Frames(3);
  EXPECT_TRUE(journal.empty());

  object.SetActive(true);
  Frame();
  EXPECT_EQ(JournalOf("x"), (Strings{"x.OnCreate", "x.OnEnable", "x.Start", "x.Update"}));
}

TEST_F(LifecycleTest, DisabledComponentIsNotStartedUntilEnabled) {
  SceneObject& object = scene.CreateObject("Object");
  Recorder& x = AddRecorder(object, "x");
  x.recordFixedUpdate = false;
  // The component was enabled when it joined, so OnCreate and OnEnable have already run and this
  // adds OnDisable. Start is different: it waits for a frame in which the component is enabled,
  // and three frames pass without it.
  x.SetEnabled(false);
  Frames(3);
  EXPECT_EQ(journal, (Strings{"x.OnCreate", "x.OnEnable", "x.OnDisable"}));

  journal.clear();
  x.SetEnabled(true);
  Frame();
  EXPECT_EQ(journal, (Strings{"x.OnEnable", "x.Start", "x.Update"}));
}

TEST_F(LifecycleTest, TreeOutsideASceneIsInertUntilAdopted) {
  auto tree = std::make_unique<SceneObject>("Tree");
  AddRecorder(*tree, "root");
  SceneObject& leaf = tree->CreateChild("Leaf");
  AddRecorder(leaf, "leaf");
  // Toggling activity would cause OnDisable and OnEnable inside a scene. Here it must leave the
  // journal empty, since the tree belongs to no world.
  leaf.SetActive(false);
  leaf.SetActive(true);
  Frames(3);
  EXPECT_TRUE(journal.empty());
  EXPECT_EQ(tree->GetWorld(), nullptr);

  // Covers the root's own recorder as well as the leaf's. Muting both before adoption keeps the
  // later journals free of FixedUpdate entries whatever the frame timing is.
  for (Recorder* r : tree->GetComponentsInChildren<Recorder>()) r->recordFixedUpdate = false;
  // Ownership moves to the scene, so `tree` is empty from here on. The held-back callbacks run
  // during this call, parent before child, and each component gets OnCreate and OnEnable together.
  scene.Adopt(std::move(tree));
  EXPECT_EQ(journal, (Strings{"root.OnCreate", "root.OnEnable", "leaf.OnCreate", "leaf.OnEnable"}));
  journal.clear();
  Frame();
  EXPECT_EQ(journal, (Strings{"root.Start", "leaf.Start", "root.Update", "leaf.Update"}));
}

TEST_F(LifecycleTest, ComponentAddedDuringUpdateStartsNextFrame) {
  markFrames = true;
  Recorder& a = AddRecorder(scene.CreateObject("A"), "a");
  a.recordFixedUpdate = false;
  Frame();
  a.onUpdate = [this](Recorder& self) {
    // The counter already includes the current call. One frame ran before the hook was set, so the
    // next frame sees updates == 2 and adds the component; the frame after sees 3 and adds no
    // second one.
    if (self.updates == 2) AddRecorder(self.Owner(), "late").recordFixedUpdate = false;
  };
  journal.clear();
  Frames(2);
  // OnCreate and OnEnable run at once, within the frame that added the component. Start and Update
  // wait for the next frame, so a component never joins the update pass that is creating it.
  EXPECT_EQ(JournalOf("late"), (Strings{"frame", "late.OnCreate", "late.OnEnable",  //
                                        "frame", "late.Start", "late.Update"}));
}

// Each case destroys "B" (recorder "b", after "a" in order) from a different
// callback in the second frame and lists what b receives in that frame.
struct DeferredCase {
  const char* name;
  friend void PrintTo(const DeferredCase& c, std::ostream* os) { *os << c.name; }
  // When true, a full frame runs first and b's Start is out of the way. It has to be false for the
  // case that destroys from Start, because that callback would otherwise be spent before the hook
  // is set.
  bool startedBefore;
  // Installs the hook that will call Destroy; it does not destroy anything itself. It runs after
  // the optional first frame and before the frame under test.
  std::function<void(Recorder& a, Recorder& b)> arm;
  Strings bCallsInFrame;
};

class DeferredDestroyTest : public EngineTest,
                            public ::testing::WithParamInterface<DeferredCase> {};

TEST_P(DeferredDestroyTest, ObjectLivesUntilTheEndOfTheFrame) {
  SceneObject& a = scene.CreateObject("A");
  SceneObject& b = scene.CreateObject("B");
  Recorder& ra = AddRecorder(a, "a");
  Recorder& rb = AddRecorder(b, "b");
  if (GetParam().startedBefore) Frame();

  // Handles are used because `b` and `rb` become dangling references once the frame ends. After
  // that point the test may touch the object only through these.
  const Handle<SceneObject> objectHandle(b);
  const Handle<Recorder> componentHandle(rb);
  bool seenLaterInFrame = false;
  // Timed calls run after Update and before the end of the frame.
  scheduler.Invoke(ra, "look", 0, [&] {
    // Three things must hold while destruction is pending: both handles still resolve, the object
    // reports itself as pending, and a lookup by name still finds it. The lambda writes to a local
    // by reference, which is sound as it runs within the Frame call below.
    seenLaterInFrame = objectHandle && componentHandle && objectHandle->IsDestroyPending() &&
                       scene.Find("B") == &*objectHandle;
  });
  GetParam().arm(ra, rb);
  journal.clear();
  // One whole fixed step, so FixedUpdate is due in this frame. The cases that destroy from
  // FixedUpdate need it, and the Start case needs it to show that the call is withheld.
  Frame(Clock::kFixedStep);

  EXPECT_TRUE(seenLaterInFrame);
  EXPECT_EQ(JournalOf("b"), GetParam().bCallsInFrame);
  // By the end of the frame the handles, the name lookup and the root list must all agree that B
  // has gone. The extra frame below checks that no late callback reaches it.
  EXPECT_FALSE(objectHandle);
  EXPECT_FALSE(componentHandle);
  EXPECT_EQ(scene.Find("B"), nullptr);
  EXPECT_EQ(RootNames(scene), Strings{"A"});

  journal.clear();
  Frame();
  EXPECT_TRUE(JournalOf("b").empty());
}

INSTANTIATE_TEST_SUITE_P(
    DestroyDuringAFrame, DeferredDestroyTest,
    ::testing::Values(DeferredCase{"InAnEarlierComponentsUpdate",
                                   true,
                                   [](Recorder& a, Recorder&) {
                                     // Recorder a joined first, so its Update precedes b's. By the
                                     // time b's turn comes it is pending and is skipped, whereas
                                     // its FixedUpdate ran earlier in the same frame and is
                                     // therefore in the list.
                                     a.onUpdate = [](Recorder& self) {
                                       // The null check is needed because this hook stays
                                       // installed and fires again in the test's last frame, when
                                       // B no longer exists.
                                       if (SceneObject* b =
                                               self.GetWorld()->ActiveScene()->Find("B"))
                                         b->Destroy();
                                     };
                                   },
                                   {"b.FixedUpdate", "b.OnDisable", "b.OnDestroy"}},
                      DeferredCase{"InItsOwnFixedUpdate",
                                   true,
                                   [](Recorder&, Recorder& b) {
                                     b.onFixedUpdate = [](Recorder& self) {
                                       self.Owner().Destroy();
                                     };
                                   },
                                   {"b.FixedUpdate", "b.OnDisable", "b.OnDestroy"}},
                      DeferredCase{"InItsOwnStart",
                                   false,
                                   [](Recorder&, Recorder& b) {
                                     // Destroying from Start cancels the rest of the frame for
                                     // that component: a fixed step is due, yet neither
                                     // FixedUpdate nor Update follows. OnDisable and OnDestroy
                                     // still come in a pair.
                                     b.onStart = [](Recorder& self) { self.Owner().Destroy(); };
                                   },
                                   {"b.Start", "b.OnDisable", "b.OnDestroy"}}),
    [](const ::testing::TestParamInfo<DeferredCase>& info) {
      return std::string(info.param.name);
    });

TEST_F(LifecycleTest, DestroyingAParentDestroysItsSubtree) {
  SceneObject& parent = scene.CreateObject("Parent");
  SceneObject& child = parent.CreateChild("Child");
  SceneObject& grandchild = child.CreateChild("Grandchild");
  SceneObject& bystander = scene.CreateObject("Bystander");
  const std::vector<std::pair<SceneObject*, const char*>> tagged = {
      {&parent, "p"}, {&child, "c"}, {&grandchild, "g"}, {&bystander, "x"}};
  for (const auto& [object, tag] : tagged) AddRecorder(*object, tag).recordFixedUpdate = false;
  Frame();
  const Handle<SceneObject> childHandle(child);
  const Handle<Recorder> grandchildRecorder(grandchild.GetComponent<Recorder>());

  // Marks the whole subtree as pending at once, so the descendants report it before any frame has
  // run. Teardown itself waits for the end of the next frame.
  parent.Destroy();
  EXPECT_TRUE(child.IsDestroyPending());
  EXPECT_TRUE(grandchild.IsDestroyPending());
  journal.clear();
  Frame();

  // The bystander's Update precedes the teardown calls. Those go from parent to child, and each
  // object finishes both OnDisable and OnDestroy before the next one begins.
  EXPECT_EQ(journal, (Strings{"x.Update", "p.OnDisable", "p.OnDestroy", "c.OnDisable",
                              "c.OnDestroy", "g.OnDisable", "g.OnDestroy"}));
  EXPECT_FALSE(childHandle);
  EXPECT_FALSE(grandchildRecorder);
  EXPECT_EQ(RootNames(scene), Strings{"Bystander"});
}

TEST_F(LifecycleTest, ComponentDestroyRemovesOnlyThatComponent) {
  SceneObject& object = scene.CreateObject("Object");
  Recorder& doomed = AddRecorder(object, "doomed");
  Recorder& kept = AddRecorder(object, "kept");
  doomed.recordFixedUpdate = kept.recordFixedUpdate = false;
  Frame();
  const Handle<Recorder> doomedHandle(doomed);
  const Handle<SceneObject> objectHandle(object);

  // This is the component's Destroy, not the object's. The object, its transform and the other
  // recorder must stay, and `object` and `kept` remain valid references after the frame.
  doomed.Destroy();
  journal.clear();
  Frame();

  EXPECT_EQ(journal, (Strings{"kept.Update", "doomed.OnDisable", "doomed.OnDestroy"}));
  EXPECT_FALSE(doomedHandle);
  ASSERT_TRUE(objectHandle);
  EXPECT_EQ(object.GetComponents<Recorder>(), std::vector<Recorder*>{&kept});
  EXPECT_EQ(object.Components().size(), 2u);  // the transform and `kept`
}

TEST_F(LifecycleTest, TransformCannotBeDestroyedOnItsOwn) {
  SceneObject& object = scene.CreateObject("Object");
  const Handle<Transform> transform(object.GetTransform());
  // Every object needs a transform, so the request is turned down with a warning in the log. The
  // handle check after a full frame shows that it was refused and not just delayed.
  object.GetTransform().Destroy();
  Frame();
  EXPECT_TRUE(transform);
  EXPECT_EQ(&object.GetTransform(), transform.Get());
  EXPECT_FALSE(sink->Messages(LogLevel::Warning).empty());
}

// Each case throws from one callback of "Bad", between two healthy objects.
struct ThrowCase {
  const char* name;
  friend void PrintTo(const ThrowCase& c, std::ostream* os) { *os << c.name; }
  // Used twice: it selects which hook gets the throwing function, and it is the text that must
  // appear in the error log. It has to match one of the three names compared in the test body, or
  // nothing is thrown.
  const char* callback;
  std::function<void()> raise;
};

class CallbackExceptionTest : public EngineTest, public ::testing::WithParamInterface<ThrowCase> {};

TEST_P(CallbackExceptionTest, IsLoggedAndOthersStillRun) {
  Recorder& before = AddRecorder(scene.CreateObject("Before"), "before");
  Recorder& bad = AddRecorder(scene.CreateObject("Bad"), "bad");
  Recorder& after = AddRecorder(scene.CreateObject("After"), "after");
  const std::string callback = GetParam().callback;
  // Adapts the case's function, which takes no argument, to the hook signature that receives a
  // Recorder. The init-capture keeps its own copy, so the hook does not depend on the case object.
  auto raise = [raise = GetParam().raise](Recorder&) { raise(); };
  if (callback == "Start") bad.onStart = raise;
  if (callback == "Update") bad.onUpdate = raise;
  if (callback == "FixedUpdate") bad.onFixedUpdate = raise;

  // With one whole fixed step per frame, three frames give exactly three Updates and three
  // FixedUpdates. A healthy recorder with fewer would mean that the exception cut a pass short.
  Frames(3, Clock::kFixedStep);

  // Checks neighbours on both sides of the throwing component. The one after it is the telling
  // case, since an exception that escaped the loop would skip it.
  for (const Recorder* r : {&before, &after}) {
    EXPECT_EQ(r->updates, 3) << r->tag;
    EXPECT_EQ(r->fixedUpdates, 3) << r->tag;
  }
  EXPECT_TRUE(LogHasError(callback)) << ::testing::PrintToString(sink->Messages());
  EXPECT_TRUE(LogHasError("Bad")) << ::testing::PrintToString(sink->Messages());
}

// One case throws an int rather than a std::exception, so a handler for std::exception alone would
// not be enough. The others cover Start and FixedUpdate, which run in separate passes from Update.
INSTANTIATE_TEST_SUITE_P(
    ThrowingCallbacks, CallbackExceptionTest,
    ::testing::Values(
        ThrowCase{"UpdateStdException", "Update", [] { throw std::runtime_error("broken"); }},
        ThrowCase{"UpdateOtherValue", "Update", [] { throw 7; }},
        ThrowCase{"FixedUpdate", "FixedUpdate", [] { throw std::logic_error("broken"); }},
        ThrowCase{"Start", "Start", [] { throw std::runtime_error("broken"); }}),
    [](const ::testing::TestParamInfo<ThrowCase>& info) { return std::string(info.param.name); });

TEST_F(LifecycleTest, ExceptionMessageReachesTheLog) {
  Recorder& bad = AddRecorder(scene.CreateObject("Bad"), "bad");
  // The text passed to the exception must come through to the log, not just the name of the
  // callback and object that the cases above look for.
  bad.onUpdate = [](Recorder&) { throw std::runtime_error("the card deck is empty"); };
  Frame();
  EXPECT_TRUE(LogHasError("the card deck is empty"));
}

// ------------------------------------------------------------------ handles

using HandleTest = EngineTest;

TEST_F(HandleTest, ReadsNoneOnceTheTargetIsDestroyed) {
  SceneObject& object = scene.CreateObject("Object");
  Recorder& recorder = AddRecorder(object, "r");
  const Handle<SceneObject> objectHandle(object);
  const Handle<Recorder> derived(recorder);
  const Handle<Component> base = derived;  // Handle<Derived> converts to Handle<Base>
  const Handle<Component> fromPointer(&recorder);
  const Handle<Recorder> unset;

  EXPECT_EQ(base.Get(), &recorder);
  // One handle came from converting another handle and one from a raw pointer. They compare equal
  // because they refer to the same component, however they were made.
  EXPECT_TRUE(base == fromPointer);
  EXPECT_EQ(&derived->Owner(), &object);
  EXPECT_TRUE(unset.IsUnset());
  EXPECT_FALSE(unset);

  object.Destroy();
  EXPECT_TRUE(objectHandle) << "destruction waits for the end of the frame";
  Frame();

  for (const Handle<Component>* h : {&base, &fromPointer}) {
    EXPECT_FALSE(*h);
    EXPECT_EQ(h->Get(), nullptr);
  }
  EXPECT_FALSE(derived);
  EXPECT_FALSE(objectHandle);
  // A handle has three states: unset, live, and dead. Both unset and dead read as false, so code
  // that must tell "never assigned" from "target gone" has to ask IsUnset.
  EXPECT_FALSE(derived.IsUnset()) << "a destroyed target is not the same as never set";
  EXPECT_EQ(Handle<Component>(derived).Get(), nullptr) << "converting a dead handle";
}

TEST_F(HandleTest, HandleToAFreeTreeDiesWithIt) {
  Handle<SceneObject> handle;
  {
    auto tree = std::make_unique<SceneObject>("Tree");
    // The tree is in no world, so no frame is involved in its end. When the unique_ptr leaves the
    // scope, the root takes its child along, and the handle must notice this straight away.
    handle = Handle<SceneObject>(tree->CreateChild("Child"));
    EXPECT_EQ(handle->Name(), "Child");
  }
  EXPECT_FALSE(handle);
}

// ------------------------------------------------------------------ transforms

using TransformTest = EngineTest;

struct PlacementCase {
  const char* name;
  friend void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.name; }
  Vector3 parentPosition;
  float parentTurn;  // degrees about z
  Vector3 parentScale;
  Vector3 childLocal;
  // Found by scaling the child's local position, then turning it, then adding the parent's
  // position. In OffsetScaleAndTurn, (1,0) becomes (2,0), turns 90 degrees to (0,2), and ends at
  // (10,2).
  Vector3 expectedWorld;
};

class ChildPlacementTest : public EngineTest,
                           public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(ChildPlacementTest, WorldPlacementFollowsTheParent) {
  const PlacementCase& c = GetParam();
  SceneObject& parent = scene.CreateObject("Parent");
  SceneObject& child = parent.CreateChild("Child");
  Transform& p = parent.GetTransform();
  Transform& t = child.GetTransform();
  p.SetLocalPosition(c.parentPosition);
  p.SetLocalEulerAngles({0, 0, c.parentTurn});
  p.SetLocalScale(c.parentScale);
  t.SetLocalPosition(c.childLocal);
  // The child's own turn and scale must not affect its own position, only the turn and scale
  // checks below. Values other than 0 and 1 would reveal it if they leaked in.
  t.SetLocalEulerAngles({0, 0, 15});
  t.SetLocalScale({3, 0.5f, 1});

  ExpectNear(t.Position(), c.expectedWorld, "position");
  // Turns add up and are compared without wrapping. HalfTurn expects 180 + 15 = 195 here, so an
  // equivalent angle of -165 would fail.
  EXPECT_NEAR(t.EulerAngles().z, c.parentTurn + 15, 1e-4f);
  // Scales multiply axis by axis. In the Scale case the parent's (2,3,1) and the child's (3,0.5,1)
  // give (6,1.5,1).
  ExpectNear(t.LossyScale(), {c.parentScale.x * 3, c.parentScale.y * 0.5f, c.parentScale.z},
             "lossy scale");

  // Setting the world position lands back on the same local position.
  t.SetLocalPosition({});
  // The local position was reset first, so the old value cannot make this pass. SetPosition has to
  // undo the parent: for OffsetScaleAndTurn, (10,2) less the offset is (0,2), turned back is
  // (2,0), and divided by 2 is (1,0).
  t.SetPosition(c.expectedWorld);
  ExpectNear(t.LocalPosition(), c.childLocal, "local after SetPosition");
}

INSTANTIATE_TEST_SUITE_P(
    ParentTransforms, ChildPlacementTest,
    ::testing::Values(PlacementCase{"Offset", {10, 5, 0}, 0, {1, 1, 1}, {1, 2, 0}, {11, 7, 0}},
                      PlacementCase{"Scale", {0, 0, 0}, 0, {2, 3, 1}, {1, 2, 0}, {2, 6, 0}},
                      PlacementCase{"QuarterTurn", {0, 0, 0}, 90, {1, 1, 1}, {1, 0, 0}, {0, 1, 0}},
                      PlacementCase{"HalfTurn", {0, 0, 0}, 180, {1, 1, 1}, {1, 2, 0}, {-1, -2, 0}},
                      PlacementCase{
                          "OffsetScaleAndTurn", {10, 0, 0}, 90, {2, 2, 1}, {1, 0, 0}, {10, 2, 0}}),
    [](const ::testing::TestParamInfo<PlacementCase>& info) {
      return std::string(info.param.name);
    });

TEST_F(TransformTest, PlacementComposesDownAChain) {
  SceneObject& grand = scene.CreateObject("Grand");
  SceneObject& parent = grand.CreateChild("Parent");
  SceneObject& child = parent.CreateChild("Child");
  grand.GetTransform().SetLocalPosition({5, 0, 0});
  grand.GetTransform().SetLocalEulerAngles({0, 0, 90});
  parent.GetTransform().SetLocalPosition({1, 0, 0});
  parent.GetTransform().SetLocalScale({2, 2, 1});
  child.GetTransform().SetLocalPosition({1, 0, 0});

  // The grandparent's quarter turn carries the local offset (1,0) to (0,1), giving (5,1). The
  // child's (1,0) is doubled by the parent's scale and added to the parent's offset, (3,0) in the
  // grandparent's space, which turns to (0,3) and lands at (5,3).
  ExpectNear(parent.GetTransform().Position(), {5, 1, 0}, "parent");
  ExpectNear(child.GetTransform().Position(), {5, 3, 0}, "child");
  EXPECT_EQ(child.Path(), "Grand/Parent/Child");
}

struct ReparentCase {
  const char* name;
  friend void PrintTo(const ReparentCase& c, std::ostream* os) { *os << c.name; }
  // Selects which side stays fixed when the parent changes. With true the world values stay and
  // the local ones are recomputed; with false the local values stay and the object moves in the
  // world.
  bool keepWorldPlacement;
  Vector3 local;
  float localTurn;
  Vector3 localScale;
  Vector3 world;
  float worldTurn;
  Vector3 worldScale;
};

class ReparentTest : public EngineTest, public ::testing::WithParamInterface<ReparentCase> {};

// The object starts as a root at (5, 5) turned 30 degrees; the new parent
// sits at (10, 0), turned 90 degrees and scaled by 2.
TEST_P(ReparentTest, KeepsTheChosenPlacement) {
  const ReparentCase& c = GetParam();
  SceneObject& parent = scene.CreateObject("Parent");
  parent.GetTransform().SetLocalPosition({10, 0, 0});
  parent.GetTransform().SetLocalEulerAngles({0, 0, 90});
  parent.GetTransform().SetLocalScale({2, 2, 1});
  SceneObject& object = scene.CreateObject("Object");
  Transform& t = object.GetTransform();
  t.SetLocalPosition({5, 5, 0});
  t.SetLocalEulerAngles({0, 0, 30});

  // Must do two jobs in one call: move the object from the root list to the parent's children, and
  // settle its placement according to the flag. The checks below cover both.
  object.SetParent(&parent, c.keepWorldPlacement);

  EXPECT_EQ(object.Parent(), &parent);
  EXPECT_EQ(RootNames(scene), Strings{"Parent"});
  EXPECT_EQ(ChildNames(parent), Strings{"Object"});
  ExpectNear(t.LocalPosition(), c.local, "local position");
  EXPECT_NEAR(t.LocalEulerAngles().z, c.localTurn, 1e-4f);
  ExpectNear(t.LocalScale(), c.localScale, "local scale");
  ExpectNear(t.Position(), c.world, "world position");
  EXPECT_NEAR(t.EulerAngles().z, c.worldTurn, 1e-4f);
  ExpectNear(t.LossyScale(), c.worldScale, "world scale");
}

// KeepWorld: (5,5) less (10,0) is (-5,5), turned back 90 degrees is (5,5), halved is (2.5,2.5);
// the turn is 30 - 90 = -60. KeepLocal: (5,5) doubled is (10,10), turned is (-10,10), shifted is
// (0,10); the turn is 30 + 90 = 120.
INSTANTIATE_TEST_SUITE_P(
    SetParent, ReparentTest,
    ::testing::Values(
        ReparentCase{
            "KeepWorld", true, {2.5f, 2.5f, 0}, -60, {0.5f, 0.5f, 1}, {5, 5, 0}, 30, {1, 1, 1}},
        ReparentCase{"KeepLocal", false, {5, 5, 0}, 30, {1, 1, 1}, {0, 10, 0}, 120, {2, 2, 1}}),
    [](const ::testing::TestParamInfo<ReparentCase>& info) {
      return std::string(info.param.name);
    });

TEST_F(TransformTest, MovingToTheRootKeepsWorldPlacement) {
  SceneObject& parent = scene.CreateObject("Parent");
  parent.GetTransform().SetLocalPosition({10, 0, 0});
  parent.GetTransform().SetLocalScale({2, 2, 1});
  SceneObject& child = parent.CreateChild("Child");
  child.GetTransform().SetLocalPosition({1, 1, 0});

  // With the second argument left out, world placement is kept. The local position (1,1) under a
  // parent at (10,0) scaled by 2 becomes (12,2), and the scale 2 moves onto the child itself. It
  // joins the end of the root list.
  child.SetParent(nullptr);

  EXPECT_EQ(child.Parent(), nullptr);
  EXPECT_EQ(RootNames(scene), (Strings{"Parent", "Child"}));
  EXPECT_TRUE(parent.Children().empty());
  ExpectNear(child.GetTransform().LocalPosition(), {12, 2, 0}, "position");
  ExpectNear(child.GetTransform().LocalScale(), {2, 2, 1}, "scale");
}

struct CycleCase {
  const char* name;
  friend void PrintTo(const CycleCase& c, std::ostream* os) { *os << c.name; }
  const char* newParentPath;
};

class ReparentCycleTest : public EngineTest, public ::testing::WithParamInterface<CycleCase> {};

TEST_P(ReparentCycleTest, IsRefused) {
  SceneObject& a = scene.CreateObject("A");
  a.CreateChild("B").CreateChild("C");
  SceneObject* target = scene.Find(GetParam().newParentPath);
  ASSERT_NE(target, nullptr);

  // Accepting any of these targets would put A beneath itself and cut the loop off from the
  // scene's roots. The call must log an error and leave every link as it was.
  a.SetParent(target);

  EXPECT_EQ(a.Parent(), nullptr);
  EXPECT_EQ(RootNames(scene), Strings{"A"});
  ASSERT_NE(scene.Find("A/B/C"), nullptr);
  EXPECT_EQ(scene.Find("A/B/C")->Parent(), scene.Find("A/B"));
  EXPECT_FALSE(sink->Messages(LogLevel::Error).empty());
}

INSTANTIATE_TEST_SUITE_P(UnderItsOwnSubtree, ReparentCycleTest,
                         ::testing::Values(CycleCase{"Itself", "A"}, CycleCase{"Child", "A/B"},
                                           CycleCase{"Grandchild", "A/B/C"}),
                         [](const ::testing::TestParamInfo<CycleCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(TransformTest, ReparentingChangesActivityAndJoinsTheScene) {
  SceneObject& hidden = scene.CreateObject("Hidden");
  hidden.SetActive(false);
  SceneObject& mover = scene.CreateObject("Mover");
  AddRecorder(mover, "m");
  auto tree = std::make_unique<SceneObject>("Tree");
  SceneObject& loose = tree->CreateChild("Loose");
  AddRecorder(loose, "loose");
  journal.clear();

  // Moving under an inactive parent changes the object's effective activity, so OnDisable comes
  // during the call, and OnEnable on the way back out. The object's own flag is never touched.
  mover.SetParent(&hidden);
  EXPECT_EQ(journal, Strings{"m.OnDisable"});
  mover.SetParent(nullptr);
  EXPECT_EQ(journal, (Strings{"m.OnDisable", "m.OnEnable"}));

  journal.clear();
  // The object has not been in a scene before, so joining one brings OnCreate as well as OnEnable.
  // Ownership passes from the free tree to `mover`, and `tree` is left without children.
  loose.SetParent(&mover);  // out of a free tree into the scene
  EXPECT_EQ(journal, (Strings{"loose.OnCreate", "loose.OnEnable"}));
  EXPECT_EQ(loose.GetScene(), &scene);
  EXPECT_TRUE(tree->Children().empty());
}

// Sibling order: the same moves apply to a parent's children and to a
// scene's roots.
struct SiblingCase {
  const char* name;
  friend void PrintTo(const SiblingCase& c, std::ostream* os) { *os << c.name; }
  // A one-letter name from "a" to "d". It serves both as the entry looked up in `order` and,
  // through its letter, as the index of the object to move.
  const char* moved;
  std::function<void(SceneObject&)> move;
  Strings order;
};

class SiblingOrderTest : public EngineTest,
                         public ::testing::WithParamInterface<std::tuple<SiblingCase, bool>> {};

TEST_P(SiblingOrderTest, MovesToTheRequestedPlace) {
  const auto& [c, underParent] = GetParam();
  // A separate scene holds nothing but the objects made here, so in the root variant the list of
  // roots can be compared with the expected order as it is.
  Scene& other = world.CreateScene("Other");
  SceneObject* parent = underParent ? &other.CreateObject("Parent") : nullptr;
  std::vector<SceneObject*> objects;
  for (const char* name : {"a", "b", "c", "d"})
    objects.push_back(&other.CreateObject(name, parent));
  // Turns the letter into an index by its distance from 'a': "c" gives 2, the third object
  // created.
  SceneObject& moved = *objects[static_cast<std::size_t>(c.moved[0] - 'a')];

  c.move(moved);

  EXPECT_EQ(underParent ? ChildNames(*parent) : RootNames(other), c.order);
  const auto at = std::find(c.order.begin(), c.order.end(), std::string(c.moved));
  // The object's own idea of its index must agree with its place in the list. A list that was
  // reordered without renewing the index would pass the check above and fail here.
  EXPECT_EQ(moved.SiblingIndex(), at - c.order.begin());
}

// Seven moves, each run under a parent and at the root, make 14 tests. The index given is the
// final place: moving a to 2 takes it out, leaving b, c, d, and puts it back as b, c, a, d. Out of
// range values go to the nearest end, so 99 acts as 3 and -5 as 0.
INSTANTIATE_TEST_SUITE_P(
    Moves, SiblingOrderTest,
    ::testing::Combine(::testing::Values(SiblingCase{"ForwardInside",
                                                     "a",
                                                     [](SceneObject& o) { o.SetSiblingIndex(2); },
                                                     {"b", "c", "a", "d"}},
                                         SiblingCase{"BackToFront",
                                                     "d",
                                                     [](SceneObject& o) { o.SetSiblingIndex(0); },
                                                     {"d", "a", "b", "c"}},
                                         SiblingCase{"PastTheEndClamps",
                                                     "b",
                                                     [](SceneObject& o) { o.SetSiblingIndex(99); },
                                                     {"a", "c", "d", "b"}},
                                         SiblingCase{"NegativeClamps",
                                                     "c",
                                                     [](SceneObject& o) { o.SetSiblingIndex(-5); },
                                                     {"c", "a", "b", "d"}},
                                         SiblingCase{"Last",
                                                     "a",
                                                     [](SceneObject& o) { o.SetAsLastSibling(); },
                                                     {"b", "c", "d", "a"}},
                                         SiblingCase{"First",
                                                     "c",
                                                     [](SceneObject& o) { o.SetAsFirstSibling(); },
                                                     {"c", "a", "b", "d"}},
                                         SiblingCase{"SamePlace",
                                                     "b",
                                                     [](SceneObject& o) { o.SetSiblingIndex(1); },
                                                     {"a", "b", "c", "d"}}),
                       ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<SiblingCase, bool>>& info) {
      // The case name alone would occur twice because of the bool, and GoogleTest refuses
      // duplicate names, so the variant is appended.
      return std::string(std::get<0>(info.param).name) +
             (std::get<1>(info.param) ? "UnderParent" : "AtRoot");
    });

TEST_F(TransformTest, RectTransformTakesOverThePlacement) {
  SceneObject& object = scene.CreateObject("Panel");
  Recorder& r = AddRecorder(object, "r");
  object.GetTransform().SetLocalPosition({4, 5, 0});
  object.GetTransform().SetLocalScale({2, 2, 1});
  Frame();

  // Makes the RectTransform the object's one transform, with the position and scale set earlier
  // carried over. Fetch the transform again after this call instead of keeping an older reference;
  // asking a second time returns the same instance.
  RectTransform& rect = object.EnsureRectTransform();

  EXPECT_EQ(&object.GetTransform(), &rect);
  EXPECT_EQ(object.GetRectTransform(), &rect);
  ExpectNear(rect.LocalPosition(), {4, 5, 0}, "position");
  ExpectNear(rect.LocalScale(), {2, 2, 1}, "scale");
  EXPECT_EQ(&object.EnsureRectTransform(), &rect);
  const int before = r.updates;
  // Swapping the transform must not disturb the object's other components. One more frame has to
  // bring exactly one more Update, neither lost nor doubled.
  Frame();
  EXPECT_EQ(r.updates, before + 1);
}

// ------------------------------------------------------------------ scenes

using SceneTest = EngineTest;

TEST_F(SceneTest, FindsObjectsByPath) {
  SceneObject& a = scene.CreateObject("A");
  SceneObject& b = a.CreateChild("B");
  SceneObject& c = b.CreateChild("C");
  SceneObject& d = a.CreateChild("D");
  SceneObject& e = scene.CreateObject("E");
  SceneObject& secondA = scene.CreateObject("A");  // same name as the first root
  // Lies under the second root named A. Find("A") returns the first one, yet "A/Z" must still
  // resolve, so a search cannot give up when the first match for a name lacks the rest of the
  // path.
  SceneObject& z = secondA.CreateChild("Z");

  const std::vector<std::pair<const char*, SceneObject*>> cases = {
      {"A", &a},       {"A/B", &b},      {"A/B/C", &c},  {"A/D", &d},          {"E", &e},
      {"A/Z", &z},     {"A/X", nullptr}, {"B", nullptr}, {"A/B/C/D", nullptr}, {"", nullptr},
      {"E/A", nullptr}};
  // Lookups start at the roots and match one level per name. "B" fails because it is not a root,
  // "A/B/C/D" because D sits directly under A, and an empty path finds nothing.
  for (const auto& [path, expected] : cases) EXPECT_EQ(scene.Find(path), expected) << path;

  // On an object the path is relative and begins with a direct child, without the object's own
  // name. "C" is a grandchild of A, so it is not found by name alone.
  EXPECT_EQ(a.Find("B/C"), &c);
  EXPECT_EQ(a.Find("C"), nullptr);
  EXPECT_EQ(c.Path(), "A/B/C");
}

TEST_F(SceneTest, FindsComponentsByTypeAcrossScenes) {
  SceneObject& a = scene.CreateObject("A");
  Marker& m1 = a.AddComponent<Marker>();
  SceneObject& hidden = a.CreateChild("Hidden");
  Marker& m2 = hidden.AddComponent<Marker>();
  hidden.SetActive(false);
  Recorder& recorder = AddRecorder(scene.CreateObject("R"), "r");
  Scene& second = world.CreateScene("Second");
  Marker& m3 = second.CreateObject("D").AddComponent<Marker>();
  SceneObject& keeper = second.CreateObject("Keeper");
  Marker& m4 = keeper.AddComponent<Marker>();
  // Moves the object out of its scene, and m4 must still turn up in the searches over the whole
  // world below.
  world.MarkPersistent(keeper);

  // Inactive objects are included by default, which is why m2 appears here. Passing false drops it
  // and leaves the order of the others unchanged.
  EXPECT_EQ(world.FindAll<Marker>(), (std::vector<Marker*>{&m1, &m2, &m3, &m4}));
  EXPECT_EQ(world.FindAll<Marker>(false), (std::vector<Marker*>{&m1, &m3, &m4}));
  EXPECT_EQ(scene.FindFirst<Marker>(), &m1);
  EXPECT_EQ(second.FindFirst<Marker>(), &m3);
  EXPECT_EQ(world.FindFirst<Recorder>(), &recorder);
  EXPECT_EQ(second.FindFirst<Recorder>(), nullptr);

  m3.Destroy();  // a component on its way out is no longer found
  // No frame has run since Destroy, so m3 still exists at this point. Searches by type leave a
  // pending component out at once, unlike the lookup by path, which finds a pending object until
  // the frame ends.
  EXPECT_EQ(world.FindAll<Marker>(false), (std::vector<Marker*>{&m1, &m4}));
}

TEST_F(SceneTest, PersistentTreeSurvivesUnloadingItsScene) {
  Scene& level = world.CreateScene("Level");
  SceneObject& root = level.CreateObject("Music");
  SceneObject& player = root.CreateChild("Player");
  Recorder& kept = AddRecorder(player, "kept");
  Recorder& gone = AddRecorder(level.CreateObject("Board"), "gone");
  kept.recordFixedUpdate = gone.recordFixedUpdate = false;
  Frame();
  const Handle<Recorder> keptHandle(kept);
  const Handle<Recorder> goneHandle(gone);

  // Called on the child, but a tree cannot be split between scenes here: the root moves as well
  // and the path "Music/Player" stays intact. Only "Board" remains to be unloaded.
  world.MarkPersistent(player);  // moves the whole tree, root and all

  EXPECT_EQ(root.GetScene(), &world.PersistentScene());
  EXPECT_EQ(player.GetScene(), &world.PersistentScene());
  EXPECT_EQ(RootNames(level), Strings{"Board"});
  EXPECT_EQ(world.PersistentScene().Find("Music/Player"), &player);

  world.UnloadScene(level);
  // Clearing after UnloadScene shows that unloading is deferred. If the callbacks had come during
  // the call, they would be wiped here, and the expected OnDisable and OnDestroy would be missing
  // from the next frame.
  journal.clear();
  Frame();

  EXPECT_TRUE(keptHandle);
  EXPECT_FALSE(goneHandle);
  // The unloaded recorder gets no Update in its last frame, and its teardown follows the
  // survivor's Update, as with an ordinary Destroy.
  EXPECT_EQ(journal, (Strings{"kept.Update", "gone.OnDisable", "gone.OnDestroy"}));
  const std::vector<Scene*> scenes = world.Scenes();
  EXPECT_EQ(std::find(scenes.begin(), scenes.end(), &level), scenes.end());
  EXPECT_EQ(world.ActiveScene(), &scene);

  journal.clear();
  Frame();
  EXPECT_EQ(journal, Strings{"kept.Update"});
}

// ------------------------------------------------------------------ copies

using CloneTest = EngineTest;

TEST_F(CloneTest, ReferencesInsideTheCopyPointToTheCopy) {
  SceneObject& outside = scene.CreateObject("Outside");
  Recorder& outsideRecorder = outside.AddComponent<Recorder>();
  auto original = std::make_unique<SceneObject>("Root");
  SceneObject& child = original->CreateChild("Child");
  SceneObject& grand = child.CreateChild("Grand");
  Recorder& childRecorder = child.AddComponent<Recorder>();
  Linker& rootLinker = original->AddComponent<Linker>();
  Linker& childLinker = child.AddComponent<Linker>();

  rootLinker.target = &child;
  rootLinker.partner = &childRecorder;
  rootLinker.anyComponent = &outsideRecorder;
  // One entry of each kind: inside the tree, outside it, the root being copied, and unset. In the
  // copy the first and third must be repointed, the second kept, and the last stay unset.
  rootLinker.items = {&grand, &outside, original.get(), {}};
  rootLinker.partners = {&outsideRecorder, &childRecorder};
  rootLinker.label = "root";
  childLinker.target = &outside;
  childLinker.partner = &outsideRecorder;
  childLinker.anyComponent = &rootLinker;  // a base handle to a component inside

  // The caller owns the copy, which is in no scene. References to objects or components within the
  // copied tree are redirected to their counterparts; references to anything else still name the
  // same target.
  const std::unique_ptr<SceneObject> copy = original->Clone();

  ASSERT_NE(copy, nullptr);
  SceneObject* copyChild = copy->Find("Child");
  SceneObject* copyGrand = copy->Find("Child/Grand");
  ASSERT_TRUE(copyChild && copyGrand);
  auto* copyRootLinker = copy->GetComponent<Linker>();
  auto* copyChildLinker = copyChild->GetComponent<Linker>();
  auto* copyChildRecorder = copyChild->GetComponent<Recorder>();
  ASSERT_TRUE(copyRootLinker && copyChildLinker && copyChildRecorder);
  EXPECT_NE(copyRootLinker, &rootLinker);

  EXPECT_EQ(copyRootLinker->target.Get(), copyChild);
  EXPECT_EQ(copyRootLinker->partner.Get(), copyChildRecorder);
  EXPECT_EQ(copyRootLinker->anyComponent.Get(), &outsideRecorder);
  ASSERT_EQ(copyRootLinker->items.size(), 4u);
  EXPECT_EQ(copyRootLinker->items[0].Get(), copyGrand);
  EXPECT_EQ(copyRootLinker->items[1].Get(), &outside);
  EXPECT_EQ(copyRootLinker->items[2].Get(), copy.get());
  EXPECT_TRUE(copyRootLinker->items[3].IsUnset());
  EXPECT_EQ(copyRootLinker->partners,
            (std::vector<Handle<Recorder>>{&outsideRecorder, copyChildRecorder}));
  EXPECT_EQ(copyRootLinker->label, "root");
  EXPECT_EQ(copyChildLinker->target.Get(), &outside);
  EXPECT_EQ(copyChildLinker->partner.Get(), &outsideRecorder);
  // The reference runs upward, from a child's component to one on the root, and through a
  // base-typed handle. It resolves only if the whole tree has a counterpart on record before
  // handles are repointed.
  EXPECT_EQ(copyChildLinker->anyComponent.Get(), copyRootLinker);

  // The original is untouched.
  EXPECT_EQ(rootLinker.target.Get(), &child);
  // Repointing has to work on the copy's fields alone. If the original's handles were changed by
  // mistake, the checks on the copy could still pass.
  EXPECT_EQ(rootLinker.partner.Get(), &childRecorder);
  EXPECT_EQ(rootLinker.items[0].Get(), &grand);
  EXPECT_EQ(rootLinker.items[2].Get(), original.get());
  EXPECT_EQ(childLinker.anyComponent.Get(), &rootLinker);
  EXPECT_EQ(&copyChildRecorder->Owner(), copyChild);
}

TEST_F(CloneTest, InstantiatedCopyIsLiveAndTheTemplateStaysInert) {
  auto prefab = std::make_unique<SceneObject>("Card");
  prefab->GetTransform().SetLocalPosition({3, 4, 0});
  AddRecorder(*prefab, "card").recordFixedUpdate = false;
  SceneObject& back = prefab->CreateChild("Back");
  back.SetActive(false);
  AddRecorder(back, "back");
  Recorder& off = AddRecorder(*prefab, "off");
  off.SetEnabled(false);
  SceneObject& table = scene.CreateObject("Table");

  SceneObject& copy = scene.Instantiate(*prefab, &table);
  // The disabled recorder gets OnCreate without OnEnable, because its object is active. The one on
  // the inactive "Back" gets nothing at all. OnCreate thus depends on the object's activity and
  // OnEnable on the component's flag as well.
  EXPECT_EQ(journal, (Strings{"card.OnCreate", "card.OnEnable", "off.OnCreate"}));
  Frame();
  EXPECT_EQ(journal, (Strings{"card.OnCreate", "card.OnEnable", "off.OnCreate", "card.Start",
                              "card.Update"}));

  EXPECT_EQ(copy.Parent(), &table);
  EXPECT_EQ(copy.Path(), "Table/Card");
  ExpectNear(copy.GetTransform().LocalPosition(), {3, 4, 0}, "position");
  ASSERT_NE(copy.Find("Back"), nullptr);
  EXPECT_FALSE(copy.Find("Back")->ActiveSelf());
  ASSERT_EQ(copy.GetComponents<Recorder>().size(), 2u);
  // Index 1 relies on components being copied in the order they were added, with "card" first and
  // "off" second.
  EXPECT_FALSE(copy.GetComponents<Recorder>()[1]->IsEnabled());
  EXPECT_EQ(prefab->GetWorld(), nullptr);
  EXPECT_EQ(prefab->GetComponent<Recorder>()->updates, 0);
}

TEST_F(CloneTest, InstantiatingALiveObjectStartsTheCopyAfresh) {
  SceneObject& original = scene.CreateObject("Star");
  Recorder& source = AddRecorder(original, "star");
  source.recordFixedUpdate = false;
  Frames(2);

  SceneObject& copy = scene.Instantiate(original);
  Recorder* copied = copy.GetComponent<Recorder>();
  ASSERT_NE(copied, nullptr);
  // The tag is copied along with the component, so without a new one both recorders would write
  // "star" entries that could not be told apart.
  copied->tag = "copy";
  journal.clear();
  Frame();

  // The source has already started, but that state is not copied: the copy gets its own Start. It
  // also joined later, so its Update comes after the original's.
  EXPECT_EQ(journal, (Strings{"copy.Start", "star.Update", "copy.Update"}));
  EXPECT_EQ(RootNames(scene), (Strings{"Star", "Star"}));
}

TEST_F(CloneTest, CopyLeavesOutWhatIsBeingDestroyed) {
  SceneObject& object = scene.CreateObject("Object");
  AddRecorder(object, "kept");
  Recorder& doomed = AddRecorder(object, "doomed");
  object.CreateChild("Leaving");
  object.CreateChild("Staying");
  Frame();
  doomed.Destroy();
  object.Find("Leaving")->Destroy();

  // No frame has run since the two Destroy calls, so the doomed component and child are still
  // attached to the object. The copy has to pass over them by their pending state.
  const std::unique_ptr<SceneObject> copy = object.Clone();

  EXPECT_EQ(ChildNames(*copy), Strings{"Staying"});
  ASSERT_EQ(copy->GetComponents<Recorder>().size(), 1u);
  EXPECT_EQ(copy->GetComponents<Recorder>()[0]->tag, "kept");
}

TEST_F(CloneTest, CopyOfAnObjectBeingDestroyedStillHasATransform) {
  SceneObject& object = scene.CreateObject("Object");
  object.GetTransform().SetLocalPosition({1, 2, 0});
  object.CreateChild("Child");
  Frame();
  object.Destroy();

  // The whole object is pending, its transform and child included. Leaving out pending parts as in
  // the test above must not go so far as to drop the transform or its position.
  SceneObject& copy = scene.Instantiate(object);
  Frame();

  ExpectNear(copy.GetTransform().LocalPosition(), {1, 2, 0}, "position");
  // Original and copy share a name, so a single entry means the original was removed at the end of
  // the frame while the copy stayed. The copy must not inherit the pending mark.
  EXPECT_EQ(RootNames(scene), Strings{"Object"});
  EXPECT_FALSE(copy.IsDestroyPending());
}

}  // namespace
}  // namespace engine::test
