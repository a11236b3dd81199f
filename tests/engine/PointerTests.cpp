// Pointer events through the event system: press, release, click, drag
// with its threshold, drop onto what lies under a dragged object, handlers
// that throw, hit order (raycastTarget, sorting order shared with world
// sprites, hierarchy, canvas groups, rotated elements, world hit areas
// through the camera), buttons and scroll views with rows that drag.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/base/CaptureLogSink.h"
#include "engine/base/Log.h"
#include "engine/input/Input.h"
#include "engine/object/RectTransform.h"
#include "engine/object/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Letterbox.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/time/Clock.h"
#include "engine/ui/Ui.h"

namespace engine {
namespace {

using Strings = std::vector<std::string>;

// Takes every pointer event and writes "<object>.<event>" into a journal.
class Probe : public Component,
              public PointerDownHandler,
              public PointerUpHandler,
              public PointerClickHandler,
              public BeginDragHandler,
              public DragHandler,
              public EndDragHandler,
              public DropHandler {
  ENGINE_COMPONENT(Probe)

  Probe() = default;
  // The default constructor leaves journal null, and such a probe only keeps the data of its last
  // event.
  explicit Probe(Strings* journal) : journal(journal) {}

  void OnPointerDown(const PointerEventData& d) override { Note("Down", d); }
  void OnPointerUp(const PointerEventData& d) override { Note("Up", d); }
  void OnPointerClick(const PointerEventData& d) override { Note("Click", d); }
  void OnBeginDrag(const PointerEventData& d) override { Note("BeginDrag", d); }
  void OnDrag(const PointerEventData& d) override { Note("Drag", d); }
  void OnEndDrag(const PointerEventData& d) override { Note("EndDrag", d); }
  void OnDrop(const PointerEventData& d) override { Note("Drop", d); }

  // Not owned. The fixture declares its journal before the world, so the strings outlive the
  // probes that write to them.
  Strings* journal = nullptr;
  // Overwritten by the next event of whatever kind, so a test that compares two events has to copy
  // it in between.
  PointerEventData last;

 private:
  // The data is stored before the journal is looked at, so last is filled even without one. The
  // entry takes the object's name at the moment of the event: a press on "Left" gives "Left.Down".
  void Note(const char* what, const PointerEventData& d) {
    last = d;
    if (journal) journal->push_back(Name() + "." + what);
  }
};

// Hears releases and clicks only, like a plain button.
class UpAndClick : public Component, public PointerUpHandler, public PointerClickHandler {
  // There is no drag handler here on purpose: the pointer can travel any distance from a press on
  // this object without turning it into a drag, which leaves the release and click rules to be
  // tested alone.
  ENGINE_COMPONENT(UpAndClick)

  void OnPointerUp(const PointerEventData& d) override { ups.push_back(d.position); }
  void OnPointerClick(const PointerEventData&) override { ++clicks; }
  // Screen positions with y down, one for each release heard. Tests compare them with Screen(),
  // not with canvas points.
  std::vector<Vector2> ups;
  int clicks = 0;
};

// Has an operation a button can name.
class Counter : public Component {
  ENGINE_COMPONENT(Counter)

  template <class R>
  static void RegisterFields(R& r) {
    // This string is what a Button's clickOperation is matched against, so renaming it here means
    // renaming it in the button tests too.
    r.Operation("Bump", &Counter::Bump);
  }
  void Bump() { ++count; }
  int count = 0;
};

// A 1920 x 1080 window (screen = canvas + (960, 540), y flipped), one canvas,
// and frames fed through Input the way the platform backends feed it.
class PointerTest : public ::testing::Test {
 protected:
  PointerTest() { log.AddSink(sink); }

  // Creates a root object with no parent. Elements made under it later are its children, and their
  // order of creation is their sibling order.
  SceneObject& MakeCanvas(const std::string& name, int sortingOrder = 0) {
    SceneObject& root = scene.CreateObject(name, nullptr, true);
    root.AddComponent<Canvas>().sortingOrder = sortingOrder;
    return root;
  }

  // A hittable element (an Image) centred `position` from its parent's pivot.
  SceneObject& MakeTarget(SceneObject& parent, const std::string& name, Vector2 size,
                          Vector2 position = {}, bool probe = true) {
    // Appended as the last child of its parent, so of two overlapping siblings the one made later
    // is hit first.
    SceneObject& o = scene.CreateObject(name, &parent, true);
    o.GetRectTransform()->sizeDelta = size;
    o.GetTransform().SetLocalPosition({position.x, position.y, 0});
    o.AddComponent<Image>();
    // Without a probe the element can still be hit but handles nothing itself. Tests use that to
    // let events bubble to a parent or to add a handler of their own.
    if (probe) o.AddComponent<Probe>(&journal);
    return o;
  }

  // Turns a canvas point (origin in the middle, y up) into window pixels (origin at the top left,
  // y down). For example (-300, 0) becomes (660, 540) and (0, 400) becomes (960, 140).
  static Vector2 Screen(Vector2 canvas) { return {960 + canvas.x, 540 - canvas.y}; }

  // One frame: the given pointer calls, then the event system's tick.
  template <class F>
  void Frame(F feed) {
    // The previous frame is closed before the new calls are fed, so what feed adds is still there
    // when Tick reads the input.
    input.EndFrame();
    feed(input);
    // Layout runs before the tick because the hit test needs current rectangles, and a test may
    // have made or moved elements since the last frame.
    UiLayout::Update(world);
    events.Tick(input, letterbox);
  }
  void Press(Vector2 canvas) {
    Frame([&](Input& in) { in.PointerDown(Screen(canvas)); });
  }
  void MoveTo(Vector2 canvas) {
    Frame([&](Input& in) { in.PointerMove(Screen(canvas)); });
  }
  void Release(Vector2 canvas) {
    Frame([&](Input& in) { in.PointerUp(Screen(canvas)); });
  }
  // Asks for the object under a canvas point without feeding input or sending events. Layout is
  // brought up to date first, so tests can change elements and ask again at once. Null means that
  // nothing is hit.
  SceneObject* HitAt(Vector2 canvas) {
    UiLayout::Update(world);
    return events.HitTest(Screen(canvas), letterbox);
  }

  // Members are built in the order they are declared, and later ones use earlier ones: the world
  // takes the log, the scene is made by the world, and the event system takes the world.
  // Destruction runs the other way round, so the event system goes before the world it refers to.
  std::shared_ptr<CaptureLogSink> sink = std::make_shared<CaptureLogSink>();
  Log log;
  Strings journal;
  World world{log};
  Scene& scene = world.CreateScene("Main");
  Input input;
  Letterbox letterbox = Letterbox::Fit(1920, 1080);
  EventSystem events{world};
};

// ---- Press, release, click ---------------------------------------------------------

struct TapCase {
  const char* name;
  Vector2 press, release;
  Strings expected;
};

// GoogleTest finds this overload by the type's namespace and prints the case's name in failure
// messages instead of the raw bytes of the struct.
void PrintTo(const TapCase& c, std::ostream* os) { *os << c.name; }

// Test names from a case's name: its words joined in upper camel case.
std::string CaseName(const std::string& words) {
  // GoogleTest allows no spaces in the names of parameterized tests, so "slide onto another"
  // becomes "SlideOntoAnother". Two cases of one suite must still differ after this, since the
  // names have to be unique.
  std::string out;
  bool up = true;
  for (char ch : words) {
    // The casts to unsigned char are needed because the ctype functions are undefined for negative
    // values, which a plain char may hold.
    if (std::isalnum(static_cast<unsigned char>(ch))) {
      out += up ? static_cast<char>(std::toupper(static_cast<unsigned char>(ch))) : ch;
      up = false;
    } else {
      up = true;
    }
  }
  return out;
}

// Works for any case struct with a name member, so the suites below share it instead of each
// writing a lambda.
template <class Case>
std::string NameOf(const ::testing::TestParamInfo<Case>& info) {
  return CaseName(info.param.name);
}

class Taps : public PointerTest, public ::testing::WithParamInterface<TapCase> {};

// Left covers x -400..-200 and Right x 200..400, both y -100..100. The press points are therefore
// the middle of Left, or empty canvas at (0, 400).
TEST_P(Taps, ReleaseGoesToThePressedObjectAndClicksOnlyOverIt) {
  const TapCase& c = GetParam();
  SceneObject& canvas = MakeCanvas("Canvas");
  MakeTarget(canvas, "Left", {200, 200}, {-300, 0});
  MakeTarget(canvas, "Right", {200, 200}, {300, 0});
  Press(c.press);
  // Small steps under the drag threshold never make a drag.
  MoveTo(c.press + Vector2{4, 3});
  // The release carries a position of its own and can start the drag itself. In the tap it ends
  // 7.1 pixels from the press, under the threshold. In the slide it jumps 600 pixels, so BeginDrag
  // and Drag are sent in this one frame, ahead of Up.
  Release(c.release);
  EXPECT_EQ(journal, c.expected) << c.name;
}

// A release belongs to the object that took the press. The last case presses on nothing and lets
// go over Left, so Left hears neither Up nor Click and the journal stays empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, Taps,
    ::testing::Values(TapCase{"tap", {-300, 0}, {-295, 5}, {"Left.Down", "Left.Up", "Left.Click"}},
                      // Released over the other target: the pressed one hears the release,
                      // the move made it a drag, and the other one takes the drop.
                      TapCase{"slide onto another",
                              {-300, 0},
                              {300, 0},
                              {"Left.Down", "Left.BeginDrag", "Left.Drag", "Left.Up", "Right.Drop",
                               "Left.EndDrag"}},
                      TapCase{"pressed on nothing", {0, 400}, {-300, 0}, {}}),
    NameOf<TapCase>);

TEST_F(PointerTest, ReleaseOutsideReachesThePressedObjectWithoutAClick) {
  SceneObject& canvas = MakeCanvas("Canvas");
  // Without a drag handler, moving far does not start a drag.
  UpAndClick& probe = MakeTarget(canvas, "Card", {200, 200}, {}, false).AddComponent<UpAndClick>();
  Press({0, 0});
  MoveTo({600, 300});
  Release({700, 400});
  ASSERT_EQ(probe.ups.size(), 1u);
  // The release is delivered with the position where it happened, (1660, 140) on screen, although
  // that is far outside the card.
  EXPECT_EQ(probe.ups[0], Screen({700, 400}));
  EXPECT_EQ(probe.clicks, 0);
  // Back over it, the same release clicks.
  Press({0, 0});
  // Leaving the card on the way does not cancel the click. What counts is where the release lands,
  // and (10, 10) is inside the card's 100 units to each side.
  MoveTo({600, 300});
  Release({10, 10});
  EXPECT_EQ(probe.clicks, 1);
}

TEST_F(PointerTest, PressAndReleaseInOneFrameStillClick) {
  SceneObject& canvas = MakeCanvas("Canvas");
  MakeTarget(canvas, "Button", {200, 100});
  // Both calls arrive before a single tick, so the event system has to work through them in order.
  // Looking only at the pointer's state at the end of the frame would lose the tap.
  Frame([&](Input& in) {
    in.PointerDown(Screen({0, 0}));
    in.PointerUp(Screen({1, 1}));
  });
  EXPECT_EQ(journal, (Strings{"Button.Down", "Button.Up", "Button.Click"}));
}

TEST_F(PointerTest, EventsBubbleToTheNearestAncestorWithAHandler) {
  SceneObject& canvas = MakeCanvas("Canvas");
  SceneObject& panel = MakeTarget(canvas, "Panel", {600, 600});
  MakeTarget(panel, "Icon", {100, 100}, {}, false);  // hit, but handles nothing
  Press({0, 0});
  Release({0, 0});
  EXPECT_EQ(journal, (Strings{"Panel.Down", "Panel.Up", "Panel.Click"}));
  // The event names the object that was hit, not the one whose handler ran: Icon was pressed
  // although Panel handled it.
  EXPECT_EQ(panel.GetComponent<Probe>()->last.pressedObject.Get()->Name(), "Icon");
}

// ---- Dragging ------------------------------------------------------------------------------

TEST_F(PointerTest, DragBeginsPastTheThresholdAndEndsWithoutAClick) {
  SceneObject& canvas = MakeCanvas("Canvas");
  SceneObject& card = MakeTarget(canvas, "Card", {200, 200});
  Press({0, 0});
  MoveTo({6, 6});  // 8.5 pixels: still a press
  EXPECT_EQ(journal, (Strings{"Card.Down"}));
  EXPECT_FALSE(events.IsDragging());
  // The threshold is measured from the press and not from the last frame: this step is only 3
  // pixels long, but the pointer is now 10.8 from where it went down.
  MoveTo({9, 6});  // 10.8 pixels
  EXPECT_TRUE(events.IsDragging());
  // Copied because the next move overwrites last. The move above sent BeginDrag and then Drag, so
  // this is the data of that first Drag.
  const PointerEventData begin = card.GetComponent<Probe>()->last;
  EXPECT_EQ(begin.dragObject.Get(), &card);
  MoveTo({50, -20});
  const PointerEventData drag = card.GetComponent<Probe>()->last;
  // The step goes from (9, 6) to (50, -20) on the canvas. That is 41 to the right and 26 down,
  // which is +26 in screen pixels and -26 in canvas units.
  EXPECT_EQ(drag.delta, (Vector2{41, 26})) << "screen pixels, y down";
  EXPECT_EQ(drag.canvasDelta, (Vector2{41, -26}));
  EXPECT_EQ(drag.canvasPosition, (Vector2{50, -20}));
  Release({50, -20});
  // The card was never moved and still lies under the release point, so it receives its own drop.
  // The release repeats the last position and adds no further Drag. There is no Click, since the
  // press became a drag.
  EXPECT_EQ(journal, (Strings{"Card.Down", "Card.BeginDrag", "Card.Drag", "Card.Drag", "Card.Up",
                              "Card.Drop", "Card.EndDrag"}));
}

// A card dragged onto a slot that lies under it: the slot hears the drop
// only when the card's canvas group stops blocking the pointer once the drag
// began; a card that keeps blocking is what the pointer hits, so it gets it.
class DropTest : public PointerTest, public ::testing::WithParamInterface<bool> {};

TEST_P(DropTest, DropGoesUnderTheDraggedCardOnlyWhenItStopsBlocking) {
  const bool stopBlocking = GetParam();
  SceneObject& canvas = MakeCanvas("Canvas");
  // The slot covers x 250..550. The card starts far to the left of it, so the press cannot touch
  // the slot.
  SceneObject& slot = MakeTarget(canvas, "Slot", {300, 300}, {400, 0});
  SceneObject& card = MakeTarget(canvas, "Card", {200, 200}, {-400, 0});  // later: on top
  CanvasGroup& group = card.AddComponent<CanvasGroup>();
  Press({-400, 0});
  MoveTo({-380, 0});
  ASSERT_TRUE(events.IsDragging());
  // This has to wait until the drag has begun: a card that does not block the pointer could not
  // have been pressed in the first place.
  if (stopBlocking) group.blocksRaycasts = false;     // what a card does on begin drag
  // The card now covers x 300..500, right over the slot at the release point. Without this move
  // the slot would be hit in both cases and the blocking flag would make no difference.
  card.GetTransform().SetLocalPosition({400, 0, 0});  // the game moves it with the pointer
  MoveTo({400, 0});
  Release({400, 0});
  const char* dropped = stopBlocking ? "Slot.Drop" : "Card.Drop";
  EXPECT_EQ(journal, (Strings{"Card.Down", "Card.BeginDrag", "Card.Drag", "Card.Drag", "Card.Up",
                              dropped, "Card.EndDrag"}));
  // Only in this case has the slot heard an event, so only here does its last hold a drag object
  // and a hit object to compare.
  if (stopBlocking) {
    EXPECT_EQ(slot.GetComponent<Probe>()->last.dragObject.Get(), &card);
    EXPECT_EQ(slot.GetComponent<Probe>()->last.hitObject.Get(), &slot);
  }
}

// Bool() runs the test with false and with true, and the lambda gives the two runs readable names.
INSTANTIATE_TEST_SUITE_P(Card, DropTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "StopsBlocking" : "KeepsBlocking");
                         });

// Does with the engine's events what a shelf card of the drag game does: on
// begin drag it leaves its layout for the canvas and stops blocking the
// pointer, and its centre follows the pointer.
class ShelfCard : public Component,
                  public BeginDragHandler,
                  public DragHandler,
                  public EndDragHandler {
  ENGINE_COMPONENT(ShelfCard)

  void OnBeginDrag(const PointerEventData&) override {
    journal->push_back(Name() + ".BeginDrag");
    // The layout has to let go of the card, or the next layout pass could put it back in its place
    // and undo what OnDrag does.
    Owner().GetComponent<LayoutElement>()->ignoreLayout = true;
    RectTransform& rt = *Owner().GetRectTransform();
    rt.anchorMin = rt.anchorMax = {0.5f, 0.5f};
    Owner().SetParent(canvas, true);
    // From here on the hit test passes through the card to what lies under it, which is how the
    // slot can get the drop.
    Owner().GetComponent<CanvasGroup>()->blocksRaycasts = false;
  }
  void OnDrag(const PointerEventData& d) override {
    // The event's position is in screen pixels, while a local position is measured in the parent's
    // space. OnBeginDrag has made the canvas the parent, so the converted point can be used
    // directly.
    const Vector2 p =
        UiSpace::ScreenPointToLocal(*canvas->GetRectTransform(), d.position, letterbox);
    Owner().GetTransform().SetLocalPosition({p.x, p.y, 0});
  }
  void OnEndDrag(const PointerEventData&) override { journal->push_back(Name() + ".EndDrag"); }

  // The three fields below must be set before the first drag, since the handlers use the canvas
  // and the journal without checking for null.
  SceneObject* canvas = nullptr;
  Letterbox letterbox;
  Strings* journal = nullptr;
};

struct ShelfDropCase {
  const char* name;
  Vector2 release;  // canvas point
  Strings expected;
};

void PrintTo(const ShelfDropCase& c, std::ostream* os) { *os << c.name; }

class ShelfDrop : public PointerTest, public ::testing::WithParamInterface<ShelfDropCase> {};

TEST_P(ShelfDrop, CardDraggedOutOfTheLayoutDropsOnTheTargetUnderIt) {
  const ShelfDropCase& c = GetParam();
  SceneObject& canvas = MakeCanvas("Canvas");
  // The slot covers x 250..550 and y 50..350. The release at (420, 180) is inside it and the one
  // at (0, 200) is not.
  MakeTarget(canvas, "Slot", {300, 300}, {400, 200});
  SceneObject& shelf = MakeTarget(canvas, "Shelf", {700, 250}, {-400, -300}, false);
  // The shelf's own image takes no hits, so only the cards and the slot can be found by the
  // pointer.
  shelf.GetComponent<Image>()->raycastTarget = false;
  shelf.AddComponent<HorizontalLayoutGroup>().spacing = 20;
  for (int i = 0; i < 3; ++i) {
    SceneObject& card = MakeTarget(shelf, "Card" + std::to_string(i), {200, 200}, {}, false);
    card.AddComponent<LayoutElement>();
    card.AddComponent<CanvasGroup>();
    auto& script = card.AddComponent<ShelfCard>();
    script.canvas = &canvas;
    script.letterbox = letterbox;
    script.journal = &journal;
  }
  // All three cards were made at the same position, and only this pass spreads them along the
  // shelf. Reading the card's position earlier would give a point where they overlap.
  UiLayout::Update(world);
  SceneObject& card = *shelf.Find("Card1");
  const Vector3 start = UiSpace::ToCanvas(card.GetTransform()).Translation();
  const Vector2 from{start.x, start.y};
  // Checks the starting point first, so that a layout problem fails here and not as a puzzling
  // journal further down.
  ASSERT_EQ(HitAt(from), &card);

  Press(from);
  // Four frames, each a quarter of the way, so the last one puts the pointer on the release point.
  // The first frame begins the drag and moves the card to the canvas, and the others drag it
  // there.
  for (int step = 1; step <= 4; ++step) MoveTo(from + (c.release - from) * (step / 4.0f));
  Release(c.release);
  // The cards have no Probe and ShelfCard does not note its drags, so the journal holds just the
  // beginning, the end and a possible drop.
  EXPECT_EQ(journal, c.expected);
  EXPECT_EQ(card.Parent(), &canvas);
  EXPECT_EQ(card.GetTransform().LocalPosition(), (Vector3{c.release.x, c.release.y, 0}))
      << "the card's centre follows the pointer";
  // The dragged card is now a child of the canvas, which leaves two of the three on the shelf.
  EXPECT_EQ(shelf.Children().size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShelfDrop,
    ::testing::Values(
        ShelfDropCase{"on the slot", {420, 180}, {"Card1.BeginDrag", "Slot.Drop", "Card1.EndDrag"}},
        ShelfDropCase{"beside the slot", {0, 200}, {"Card1.BeginDrag", "Card1.EndDrag"}}),
    NameOf<ShelfDropCase>);

// A handler that throws: the event is logged with the handler and its
// object, and the pointer, the other handlers and later taps go on.
class Thrower : public Component, public PointerDownHandler, public PointerClickHandler {
  ENGINE_COMPONENT(Thrower)

  void OnPointerDown(const PointerEventData&) override { throw std::runtime_error("no card"); }
  // An int is no std::exception and has no text to log, so this handler covers the path where the
  // message ends after the object's name.
  void OnPointerClick(const PointerEventData&) override { throw 42; }
};

TEST_F(PointerTest, AThrowingHandlerIsLoggedAndTheEventsGoOn) {
  SceneObject& canvas = MakeCanvas("Canvas");
  SceneObject& card = MakeTarget(canvas, "Card", {200, 200}, {}, false);
  card.AddComponent<Thrower>();
  // Sits on the same object after the Thrower and shares its taps, so it shows whether other
  // handlers are still served.
  UpAndClick& upper = card.AddComponent<UpAndClick>();
  for (int tap = 0; tap < 2; ++tap) {
    Press({0, 0});
    Release({0, 0});
  }
  EXPECT_EQ(upper.ups.size(), 2u) << "the release still reached the next handler";
  // The exception must not leave the pointer stuck in the pressed state, or the next press would
  // not start cleanly.
  EXPECT_FALSE(events.IsPointerDown());
  const Strings errors = sink->Messages(LogLevel::Error);
  // Each tap throws twice, once on the press and once on the click, so two taps log four errors.
  ASSERT_EQ(errors.size(), 4u);
  EXPECT_EQ(errors[0], "Exception in OnPointerDown of Thrower on Canvas/Card: no card");
  EXPECT_EQ(errors[1], "Exception in OnPointerClick of Thrower on Canvas/Card");
}

// ---- What is hit ------------------------------------------------------------------------------

TEST_F(PointerTest, HitsSkipGraphicsThatAreNoRaycastTargetAndTakeTheLaterSibling) {
  SceneObject& canvas = MakeCanvas("Canvas");
  SceneObject& lower = MakeTarget(canvas, "Lower", {300, 300});
  SceneObject& upper = MakeTarget(canvas, "Upper", {300, 300});
  EXPECT_EQ(HitAt({0, 0}), &upper);
  upper.GetComponent<Image>()->raycastTarget = false;
  EXPECT_EQ(HitAt({0, 0}), &lower);
  // Switched back on so that the next check depends on SetActive alone.
  upper.GetComponent<Image>()->raycastTarget = true;
  upper.SetActive(false);
  EXPECT_EQ(HitAt({0, 0}), &lower);
  // Upper is still inactive here. With the lower image disabled as well no graphic is left, and
  // the bare canvas is not hit by itself.
  lower.GetComponent<Image>()->SetEnabled(false);
  EXPECT_EQ(HitAt({0, 0}), nullptr);
}

TEST_F(PointerTest, HigherSortingOrderCanvasIsHitFirstWhateverTheJoinOrder) {
  // The popup is made first, so creation order alone would favour the game canvas. Only the
  // sorting order can put the popup in front.
  SceneObject& popup = MakeCanvas("Popup", 10);
  SceneObject& game = MakeCanvas("Game", 0);
  SceneObject& onPopup = MakeTarget(popup, "Ok", {200, 200});
  SceneObject& onGame = MakeTarget(game, "Card", {200, 200});
  EXPECT_EQ(HitAt({0, 0}), &onPopup);
  // The order is changed on the live canvas, and the next hit must follow it without anything
  // being made anew.
  popup.GetComponent<Canvas>()->sortingOrder = -1;
  EXPECT_EQ(HitAt({0, 0}), &onGame);
}

struct TransformedCase {
  const char* name;
  Vector3 rotation, scale;
  Vector2 inside, outside;  // canvas points
};

void PrintTo(const TransformedCase& c, std::ostream* os) { *os << c.name; }

class TransformedHits : public PointerTest,
                        public ::testing::WithParamInterface<TransformedCase> {};

// Unchanged, the bar is 400 x 50 around (100, 0) and covers x -100..300 and y -25..25. Each case
// picks one point just inside and one outside the shape that its transform makes of this.
TEST_P(TransformedHits, FollowTheElementsRotationAndScale) {
  const TransformedCase& c = GetParam();
  SceneObject& canvas = MakeCanvas("Canvas");
  SceneObject& bar = MakeTarget(canvas, "Bar", {400, 50}, {100, 0});
  bar.GetTransform().SetLocalEulerAngles(c.rotation);
  bar.GetTransform().SetLocalScale(c.scale);
  EXPECT_EQ(HitAt(c.inside), &bar) << c.name;
  EXPECT_EQ(HitAt(c.outside), nullptr) << c.name;
}

// Turned upright, the bar covers x 75..125 and y -200..200, so (250, 0), which lies on the
// unturned bar, must miss. Doubled, it covers x -300..500 and y -50..50. Halved, it covers x
// 0..200, so 190 hits and 210 misses.
INSTANTIATE_TEST_SUITE_P(
    Cases, TransformedHits,
    ::testing::Values(TransformedCase{"plain", {}, Vector3::One(), {280, 0}, {100, 40}},
                      TransformedCase{
                          "turned upright", {0, 0, 90}, Vector3::One(), {100, 180}, {250, 0}},
                      TransformedCase{"doubled", {}, {2, 2, 1}, {480, 40}, {520, 0}},
                      TransformedCase{"halved", {}, {0.5f, 0.5f, 1}, {190, 0}, {210, 0}}),
    NameOf<TransformedCase>);

TEST_F(PointerTest, ScrollViewportClipsHitsOnItsContent) {
  SceneObject& canvas = MakeCanvas("Canvas");
  SceneObject& view = MakeTarget(canvas, "View", {400, 200}, {}, false);
  SceneObject& content = scene.CreateObject("Content", &view, true);
  content.GetRectTransform()->sizeDelta = {400, 1000};
  content.GetRectTransform()->pivot = {0.5f, 1};
  // The pivot is at the content's top edge, and 100 is the top of the 200-high view. The item, 250
  // below the pivot, is then centred on y -150 and covers -200..-100, just under the view.
  content.GetTransform().SetLocalPosition({0, 100, 0});
  SceneObject& item = MakeTarget(content, "Item", {400, 100}, {0, -250});  // below the view
  view.AddComponent<ScrollRect>().content = content.GetRectTransform();
  EXPECT_EQ(HitAt({0, -150}), nullptr) << "an item scrolled out of view is hit";
  // Moving the content up by 200 brings the item to y 0..100, inside the view.
  content.GetTransform().SetLocalPosition({0, 300, 0});
  EXPECT_EQ(HitAt({0, 50}), &item);
}

TEST_F(PointerTest, WorldHitAreasAreHitThroughTheMovedCameraBelowTheUi) {
  SceneObject& cameraObject = scene.CreateObject("Camera");
  cameraObject.AddComponent<Camera>();
  cameraObject.GetTransform().SetLocalPosition({1000, 500, -10});
  SceneObject& rock = scene.CreateObject("Rock");
  rock.GetTransform().SetLocalPosition({1200, 500, 0});
  rock.GetTransform().SetLocalScale({2, 2, 1});
  auto& area = rock.AddComponent<BoxHitArea>();
  area.size = {50, 50};
  area.offset = {10, 0};
  // The rock's box spans world x 1170..1270: canvas x 170..270 with the camera at 1000.
  EXPECT_EQ(HitAt({220, 0}), &rock);
  EXPECT_EQ(HitAt({265, 45}), &rock);
  EXPECT_EQ(HitAt({160, 0}), nullptr);
  EXPECT_EQ(HitAt({220, 60}), nullptr);
  // orthographicSize is half the visible height. At 1080 the camera shows twice as much, so the
  // rock shrinks to canvas x 85..135: 110 now hits it and 220 no longer does.
  cameraObject.GetComponent<Camera>()->orthographicSize = 1080;  // zoomed out: half the size
  EXPECT_EQ(HitAt({110, 0}), &rock);
  EXPECT_EQ(HitAt({220, 0}), nullptr);
  // UI in front takes the pointer first.
  cameraObject.GetComponent<Camera>()->orthographicSize = 540;
  // The zoom has been put back, so the rock lies under (220, 0) again. Otherwise the panel would
  // have nothing in front of which to be hit.
  SceneObject& canvas = MakeCanvas("Canvas");
  SceneObject& panel = MakeTarget(canvas, "Panel", {300, 300}, {220, 0}, false);
  EXPECT_EQ(HitAt({220, 0}), &panel);
}

// A world object with a sprite and a hit area, and a canvas with an image
// and, above it in its hierarchy, a card that is a sprite with a hit area:
// hits go in the order the two are drawn.
struct HitOrderCase {
  const char* name;
  int rockOrder, canvasOrder;
  Vector2 point;
  const char* expected;
};

void PrintTo(const HitOrderCase& c, std::ostream* os) { *os << c.name; }

class HitOrder : public PointerTest, public ::testing::WithParamInterface<HitOrderCase> {};

TEST_P(HitOrder, FollowsTheDrawOrderTopmostFirst) {
  const HitOrderCase& c = GetParam();
  scene.CreateObject("Camera").AddComponent<Camera>();
  SceneObject& rock = scene.CreateObject("Rock");
  rock.AddComponent<SpriteRenderer>().sortingOrder = c.rockOrder;
  rock.AddComponent<BoxHitArea>().size = {300, 300};
  SceneObject& canvas = MakeCanvas("Canvas", c.canvasOrder);
  // Fills the whole canvas, so each point of the table hits something and the test is about which
  // object wins.
  MakeTarget(canvas, "Backdrop", {1920, 1080}, {}, false);
  SceneObject& card = scene.CreateObject("Card", &canvas);  // no UI graphic of its own
  card.GetTransform().SetLocalPosition({400, 0, 0});
  card.AddComponent<SpriteRenderer>();
  card.AddComponent<BoxHitArea>().size = {100, 100};
  SceneObject* hit = HitAt(c.point);
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit->Name(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HitOrder,
    ::testing::Values(HitOrderCase{"rock below an equal canvas", 0, 0, {0, 0}, "Backdrop"},
                      HitOrderCase{"rock above a lower canvas", 1, 0, {0, 0}, "Rock"},
                      HitOrderCase{"rock below a higher canvas", 4, 5, {0, 0}, "Backdrop"},
                      HitOrderCase{"card above the image behind it", 0, 0, {420, 30}, "Card"},
                      HitOrderCase{"beside the card", 0, 0, {480, 0}, "Backdrop"}),
    NameOf<HitOrderCase>);

// ---- Buttons ------------------------------------------------------------------------------------

struct ButtonCase {
  const char* name;
  bool interactable, groupInteractable, enabled;
  int clicks;
};

void PrintTo(const ButtonCase& c, std::ostream* os) { *os << c.name; }

class ButtonClicks : public PointerTest, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(ButtonClicks, CallBothBindingsOnlyWhenInteractable) {
  const ButtonCase& c = GetParam();
  SceneObject& canvas = MakeCanvas("Canvas");
  SceneObject& panel = scene.CreateObject("Panel", &canvas, true);
  // The group sits on the parent and not on the button, so the case with groupInteractable false
  // tests that a button obeys the groups above it.
  panel.AddComponent<CanvasGroup>().interactable = c.groupInteractable;
  SceneObject& play = MakeTarget(panel, "Play", {200, 100}, {}, false);
  Counter& counter = scene.CreateObject("Counter").AddComponent<Counter>();
  Button& button = play.AddComponent<Button>();
  int calls = 0;
  // The first binding is a callback registered together with an object, and the next two lines set
  // the second, an operation looked up by name. Both must run on one click, and both must stay
  // silent when the button may not be used.
  button.SetOnClick(counter, [&] { ++calls; });
  button.clickTarget = &counter;
  button.clickOperation = "Bump";
  button.interactable = c.interactable;
  // Disables the button component only. The object and its image stay active, so the pointer still
  // hits it and the button itself has to ignore the click.
  button.SetEnabled(c.enabled);
  Press({0, 0});
  Release({0, 0});
  EXPECT_EQ(calls, c.clicks) << c.name;
  EXPECT_EQ(counter.count, c.clicks) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, ButtonClicks,
                         ::testing::Values(ButtonCase{"live", true, true, true, 1},
                                           ButtonCase{"not interactable", false, true, true, 0},
                                           ButtonCase{"group not interactable", true, false, true,
                                                      0},
                                           ButtonCase{"disabled", true, true, false, 0}),
                         NameOf<ButtonCase>);

TEST_F(PointerTest, ButtonNamingAMissingOperationWarnsAndKeepsGoing) {
  SceneObject& canvas = MakeCanvas("Canvas");
  SceneObject& play = MakeTarget(canvas, "Play", {200, 100}, {}, false);
  Counter& counter = scene.CreateObject("Counter").AddComponent<Counter>();
  Button& button = play.AddComponent<Button>();
  button.clickTarget = &counter;
  button.clickOperation = "Missing";
  // Click() is called directly, without the pointer. It returns true even though the operation is
  // not found: the button did take the click, and the missing name only leads to a warning.
  EXPECT_TRUE(button.Click());
  EXPECT_EQ(counter.count, 0);
  ASSERT_EQ(sink->Messages(LogLevel::Warning).size(), 1u);
  EXPECT_NE(sink->Messages(LogLevel::Warning)[0].find("Missing"), std::string::npos);
}

// Scene files name a button's target by its object, which hands the button the
// object's transform: the operation is found on the object's other components.
TEST_F(PointerTest, ButtonTargetNamedByItsObjectFindsTheOperationOnIt) {
  SceneObject& canvas = MakeCanvas("Canvas");
  SceneObject& play = MakeTarget(canvas, "Play", {200, 100}, {}, false);
  SceneObject& holder = scene.CreateObject("Counter");
  Counter& counter = holder.AddComponent<Counter>();
  Button& button = play.AddComponent<Button>();
  // The target is the transform, which has no "Bump" of its own, so the button has to look through
  // the object's other components.
  button.clickTarget = &holder.GetTransform();
  button.clickOperation = "Bump";
  EXPECT_TRUE(button.Click());
  EXPECT_EQ(counter.count, 1);
  // No warning may exist yet, so the single one counted at the end must come from the missing
  // name.
  EXPECT_TRUE(sink->Messages(LogLevel::Warning).empty());

  button.clickOperation = "Missing";
  EXPECT_TRUE(button.Click());
  EXPECT_EQ(counter.count, 1);
  ASSERT_EQ(sink->Messages(LogLevel::Warning).size(), 1u);
  EXPECT_NE(sink->Messages(LogLevel::Warning)[0].find("Missing"), std::string::npos);
}

// ---- Scroll views
// ---------------------------------------------------------------------------------

// A 400 x 300 view over a column of thirty 100-high rows that grows to fit.
class ScrollTest : public PointerTest {
 protected:
  ScrollTest() {
    world.Services().Provide(clock);
    SceneObject& canvas = MakeCanvas("Canvas");
    SceneObject& view = MakeTarget(canvas, "View", {400, 300}, {}, false);
    SceneObject& list = scene.CreateObject("Content", &view, true);
    content = list.GetRectTransform();
    // Anchors and pivot lie at the top centre, so the content hangs from the view's top edge and
    // grows downwards as rows are added.
    content->anchorMin = content->anchorMax = {0.5f, 1};
    content->pivot = {0.5f, 1};
    // The height starts at zero and is filled in by the column's fitHeight: thirty rows of 100
    // make 3000.
    content->sizeDelta = {400, 0};
    auto& column = list.AddComponent<VerticalLayoutGroup>();
    column.fitHeight = true;
    for (int i = 0; i < 30; ++i) MakeTarget(list, "Row" + std::to_string(i), {400, 100}, {}, false);
    scroll = &view.AddComponent<ScrollRect>();
    scroll->content = content;
    // The first layout pass gives the content its height, so a test may read its bounds straight
    // away.
    UiLayout::Update(world);
  }

  // The top of the content in the view's space (150 when scrolled to the top).
  float Top() const { return scroll->ContentBounds().Top(); }
  // Moves the game on by sixtieths of a second without feeding input. The clock goes first so that
  // the updates see the new frame time, and layout goes last to settle what they changed.
  void Tick(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      clock.BeginFrame(1.0 / 60);
      world.RunStarts();
      world.RunUpdate();
      UiLayout::Update(world);
    }
  }
  // A pointer frame followed by a world frame. A scroll view's speed is distance over time, so the
  // drag needs the clock to advance between its moves.
  void DragFrame(Vector2 canvas) {
    MoveTo(canvas);
    Tick();
  }

  Clock clock;
  // Both point to components that belong to the world. They are set in the constructor and are not
  // owned here.
  RectTransform* content = nullptr;
  ScrollRect* scroll = nullptr;
};

TEST_F(ScrollTest, ContentFitsItsRowsAndStartsAtTheTop) {
  EXPECT_FLOAT_EQ(content->Size().y, 3000);
  EXPECT_FLOAT_EQ(Top(), 150);
  EXPECT_FLOAT_EQ(scroll->VerticalNormalizedPosition(), 1);
}

TEST_F(ScrollTest, DragMovesTheContentAndClampsAtBothEnds) {
  Press({0, 0});
  // Ten moves of 20. The first one already passes the threshold, and its distance must not be
  // lost: the content ends a full 200 higher, at 350.
  for (float y = 20; y <= 200; y += 20) DragFrame({0, y});
  Release({0, 200});
  EXPECT_FLOAT_EQ(Top(), 150 + 200) << "follows the pointer, the threshold's distance included";
  // Ends the glide left over from the release, which would otherwise add to the next drag.
  scroll->StopMovement();
  // Dragged far down, the content stops with its top at the view's top.
  Press({0, 0});
  // Starting from 350, a pull of 900 down would put the top at -550. It has to stop at 150.
  for (float y = -50; y >= -900; y -= 50) DragFrame({0, y});
  Release({0, -900});
  EXPECT_FLOAT_EQ(Top(), 150);
  // Dragged far up, it stops with its bottom at the view's bottom.
  Press({0, 0});
  // The content is 3000 high and the view 300, so it can travel 2700 and its top stops at 2850.
  // The bottom is then at -150, the lower edge of the view, although the pointer went 3000.
  for (float y = 100; y <= 3000; y += 100) DragFrame({0, y});
  Release({0, 3000});
  EXPECT_FLOAT_EQ(scroll->ContentBounds().y, -150);
  EXPECT_FLOAT_EQ(scroll->VerticalNormalizedPosition(), 0);
}

TEST_F(ScrollTest, ReleasedContentGlidesOnAndSlowsByTheDecelerationRate) {
  Press({0, 0});
  for (float y = 20; y <= 600; y += 20) DragFrame({0, y});
  Release({0, 600});
  const float speed = scroll->Velocity().y;
  EXPECT_NEAR(speed, 20 * 60, 60) << "20 units a frame at 60 frames a second";
  const float released = Top();
  // Sixty frames are one second, after which 0.135 of the speed should be left: about 162 of 1200.
  // The glide covers some 520 units in that time, far from the end of the content, so clamping
  // does not disturb the measurement.
  Tick(60);
  EXPECT_GT(Top(), released + 100) << "kept moving after the release";
  EXPECT_NEAR(scroll->Velocity().y, speed * 0.135f, speed * 0.02f) << "after one second";
  Tick(600);
  // Compared exactly. Slowing by a constant factor alone would still leave a tiny speed after
  // eleven seconds, so the view has to cut it to zero at some point.
  EXPECT_EQ(scroll->Velocity().y, 0) << "comes to rest";
  EXPECT_LE(scroll->ContentBounds().y, -150 + 1e-3f);
}

TEST_F(ScrollTest, TapOnARowIsStillAClickButAScrollIsNot) {
  SceneObject& row = *content->Owner().Find("Row0");
  int clicks = 0;
  Button& button = row.AddComponent<Button>();
  button.SetOnClick(button, [&] { ++clicks; });
  // Row0 covers y 50..150 while the list is at the top, so this presses its middle.
  Press({0, 100});
  Release({0, 100});
  EXPECT_EQ(clicks, 1);
  Press({0, 100});
  DragFrame({0, 140});
  // The row has moved up by 40 along with the pointer and still lies under it. The click is
  // therefore missing because of the drag, not because the release missed the button.
  Release({0, 140});
  EXPECT_EQ(clicks, 1) << "the drag went to the scroll view, so no click";
  EXPECT_GT(Top(), 150);
}

// Rows that hear their drags: one takes them, one only observes them.
struct DragCount {
  // Kept apart from the component classes so that RowDrag can hold either kind of row through one
  // reference.
  int drags = 0;
};

class TakingRow : public Component, public DragHandler, public DragCount {
  ENGINE_COMPONENT(TakingRow)

  void OnDrag(const PointerEventData&) override { ++drags; }
};

// Its handler is the same as TakingRow's. Only the DragObserver base differs, and it alone lets
// the drag go on to the scroll view.
class ObservingRow : public Component, public DragHandler, public DragObserver, public DragCount {
  ENGINE_COMPONENT(ObservingRow)

  void OnDrag(const PointerEventData&) override { ++drags; }
};

struct RowDragCase {
  const char* name;
  bool observer;  // else the row takes drags itself
  bool scrolls;
};

void PrintTo(const RowDragCase& c, std::ostream* os) { *os << c.name; }

class RowDrag : public ScrollTest, public ::testing::WithParamInterface<RowDragCase> {};

TEST_P(RowDrag, GoesToTheScrollViewUnlessTheRowTakesIt) {
  const RowDragCase& c = GetParam();
  SceneObject& row = *content->Owner().Find("Row0");
  // The casts give both branches the same type, which the conditional operator needs to yield a
  // reference.
  DragCount& probe = c.observer ? static_cast<DragCount&>(row.AddComponent<ObservingRow>())
                                : static_cast<DragCount&>(row.AddComponent<TakingRow>());
  Press({0, 100});
  for (float y = 120; y <= 200; y += 20) DragFrame({0, y});
  Release({0, 200});
  // The moves to 120, 140, 160, 180 and 200 each send one Drag, and the release at the last
  // position adds none. An observing row hears as many as a taking one.
  EXPECT_EQ(probe.drags, 5);
  // With an observer the content follows the pointer from 150 up to 250. When the row takes the
  // drag, the top stays at 150.
  EXPECT_EQ(Top() > 150, c.scrolls);
}

INSTANTIATE_TEST_SUITE_P(Cases, RowDrag,
                         ::testing::Values(RowDragCase{"observing row", true, true},
                                           RowDragCase{"dragging row", false, false}),
                         NameOf<RowDragCase>);

// A drag only observed is no drag taken: released over the pressed
// object it still clicks, and no drop goes anywhere.
TEST_F(PointerTest, AnObservedDragStillClicksAndDropsNothing) {
  SceneObject& canvas = MakeCanvas("Canvas");
  MakeTarget(canvas, "Slot", {300, 300}, {500, 0});
  SceneObject& card = MakeTarget(canvas, "Card", {400, 400}, {}, false);
  ObservingRow& observer = card.AddComponent<ObservingRow>();
  UpAndClick& clicks = card.AddComponent<UpAndClick>();
  Press({0, 0});
  MoveTo({60, 0});
  MoveTo({120, 0});
  // The card covers x -200..200, so 120 is still on it and the click is allowed after 120 pixels
  // of movement.
  Release({120, 0});
  EXPECT_EQ(observer.drags, 2);
  EXPECT_EQ(clicks.clicks, 1);
  Press({0, 0});
  // The slot covers x 350..650 and has a probe, so a drop sent there would show up in the journal.
  MoveTo({500, 0});
  Release({500, 0});
  EXPECT_EQ(clicks.clicks, 1) << "released elsewhere";
  EXPECT_EQ(journal, Strings{}) << "the slot hears no drop";
}

}  // namespace
}  // namespace engine
