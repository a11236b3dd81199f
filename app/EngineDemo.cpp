/*
 * Builds one scene that exercises the engine's sprites, canvas, text, tweens, routines, sound and
 * input. Build creates the objects, adds the small behaviours defined above it and hands them
 * plain pointers to the components they drive. After that the behaviours run by themselves: the
 * spinner on each update, the ball and the breather from tweens begun in Start, the tapper when
 * its button is clicked. The pointers own nothing, so the components they name must live as long
 * as the behaviour uses them.
 */
#include "app/EngineDemo.h"

#include <cstdio>
#include <string>

#include "app/DemoArt.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"
#include "engine/behaviour/Behaviour.h"
#include "engine/object/RectTransform.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/render/Camera.h"
#include "engine/render/FontLibrary.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/time/Clock.h"
#include "engine/tween/TweenEngine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace {

std::string Seconds(double t) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.2f", t);
  return buffer;
}

// Turns the cog at a steady speed, whatever the frame rate.
class DemoSpinner : public engine::Behaviour {
  ENGINE_COMPONENT(DemoSpinner)

 protected:
  // Scaling by the frame's length makes the turn depend on time alone: a 0.1 s frame turns the cog
  // by 4.5, and ten of them by 45.
  void Update() override { GetTransform().Rotate({0, 0, -45.0f * DeltaTime()}); }
};

// Moves the ball with a tween and logs from a routine.
class DemoBall : public engine::Behaviour {
  ENGINE_COMPONENT(DemoBall)

 protected:
  void Start() override {
    GetLog().Info("Demo: the ball starts at x " + Seconds(GetTransform().LocalPosition().x));
    engine::TweenOptions move;
    move.time = 1.5f;
    move.ease = engine::Ease::OutBounce;
    move.onComplete = [this] {
      GetLog().Info("Demo: tween done at t " + Seconds(GetClock().Time()) + ", x " +
                    Seconds(GetTransform().LocalPosition().x));
    };
    // This script owns the tween: were it destroyed first, nothing would call it back.
    const engine::TweenId id = MoveTo(Owner(), {600.0f, {}, {}}, move);
    // The tween's id goes to the routine so that it can wait for this very tween; the routine and
    // onComplete both report the end.
    StartRoutine(Count(id));
  }

 private:
  // Logs four ticks around the 1.5 s tween. Ticks 1 and 2 come at about 0.5 and 1.0 s after the
  // start, the third pass then waits for the tween until about 1.5 s, and ticks 3 and 4 follow at
  // about 2.0 and 2.5 s. That fits in the 3 seconds main gives a headless run by default.
  engine::Routine Count(engine::TweenId move) {
    for (int i = 1; i <= 4; ++i) {
      if (i == 3) {
        // A routine can wait for a tween instead of polling it.
        const bool ended = co_await TweenDone(move);
        GetLog().Info(std::string("Demo: the routine saw the tween ") + (ended ? "end" : "stop") +
                      " at t " + Seconds(GetClock().Time()));
      }
      co_await engine::WaitSeconds{0.5};
      GetLog().Info("Demo: routine tick " + std::to_string(i) + " at t " +
                    Seconds(GetClock().Time()) + ", x " +
                    Seconds(GetTransform().LocalPosition().x));
    }
  }
};

// Fills the bar and empties the timer, back and forth, for as long as it lives.
class DemoBreather : public engine::Behaviour {
  ENGINE_COMPONENT(DemoBreather)

 public:
  // Build sets both pointers after adding the component. The tween's callback reads them afresh on
  // each update and skips one that is still null.
  engine::Image* bar = nullptr;
  engine::Image* timer = nullptr;

 protected:
  void Start() override {
    engine::TweenOptions breathe;
    breathe.time = 2.0f;
    breathe.ease = engine::Ease::InOutCubic;
    breathe.loop = engine::LoopType::PingPong;
    // One value drives both pictures in opposite directions: at 0.1 the bar is a tenth full and
    // the timer nine tenths, at 1 the bar is full and the timer empty.
    breathe.onUpdate = [this](float v) {
      if (bar) bar->SetFillAmount(v);
      if (timer) timer->SetFillAmount(1 - v);
    };
    ValueTo(Owner(), 0.1f, 1.0f, breathe);
  }
};

// The button's script: beeps, counts and pops on every tap.
class DemoTapper : public engine::Behaviour {
  ENGINE_COMPONENT(DemoTapper)

 public:
  void Tapped() {
    ++taps;
    if (label) label->text = "Tapped " + std::to_string(taps) + (taps == 1 ? " time" : " times");
    // Looked up at each tap, because Build adds the audio source after this component. Without a
    // source the tap still counts and pops, only silently.
    if (auto* source = GetComponent<engine::AudioSource>()) source->PlayOneShot(beep);
    GetLog().Info("Demo: tap " + std::to_string(taps));
    engine::TweenOptions pop;
    pop.time = 0.12f;
    pop.ease = engine::Ease::OutCubic;
    // The way back starts only when the growth has ended, so the two tweens follow one another:
    // 0.12 s up, then 0.2 s down. OutBack overshoots, so the button dips a little below its normal
    // size before it settles.
    pop.onComplete = [this] {
      engine::TweenOptions back;
      back.time = 0.2f;
      back.ease = engine::Ease::OutBack;
      ScaleTo(Owner(), {1.0f, 1.0f, {}}, back);
    };
    // A quick second tap can arrive while the last pop is running. Stopping the owner's tweens
    // first keeps two of them from setting the scale at once. The target is a fixed 1.15, not a
    // factor on the current scale, so fast tapping does not make the button grow further.
    Tweens().Stop(Owner());
    ScaleTo(Owner(), {1.15f, 1.15f, {}}, pop);
  }

  engine::Text* label = nullptr;
  std::shared_ptr<const engine::AudioClip> beep;
  int taps = 0;
};

// Creates a child of the given size at the given place. The rect transform is used without a null
// check, so the child has to be created as the kind that has one.
engine::SceneObject& UiObject(engine::SceneObject& parent, const std::string& name,
                              engine::Vector2 position, engine::Vector2 size) {
  auto& o = parent.CreateChild(name, true);
  auto* rt = o.GetRectTransform();
  rt->sizeDelta = size;
  rt->SetAnchoredPosition(position);
  return o;
}

// Returns the text component so that a caller can keep hold of it; Build does so for the tap
// counter, whose text changes later.
engine::Text& Label(engine::SceneObject& parent, const std::string& name, engine::Vector2 position,
                    engine::Vector2 size, const std::string& text, int fontSize,
                    engine::Color color) {
  auto& t = UiObject(parent, name, position, size).AddComponent<engine::Text>();
  t.text = text;
  t.fontSize = fontSize;
  t.color = color;
  t.alignment = engine::Alignment::MiddleCenter;
  return t;
}

}  // namespace

void EngineDemo::Build(engine::Application& app, const std::string& resourcesFolder) {
  // Set before any text is created, so the fonts are looked for in the demo's folder from the
  // start.
  app.GetFonts().SetSearchFolder(resourcesFolder + "/fonts");
  auto& scene = app.GetWorld().CreateScene("Demo");

  auto& camera = scene.CreateObject("Main Camera").AddComponent<engine::Camera>();
  camera.backgroundColor = {0.36f, 0.67f, 0.89f, 1};

  // The world behind the canvas: a turning cog and the tweened ball.
  auto& cog = scene.CreateObject("Cog");
  cog.GetTransform().SetLocalPosition({-790, -330, 0});
  cog.AddComponent<engine::SpriteRenderer>().sprite = DemoArt::Cog(260, 12, 0xF2B233FFu);
  cog.AddComponent<DemoSpinner>();
  auto& ball = scene.CreateObject("Ball");
  ball.GetTransform().SetLocalPosition({-600, 330, 0});
  ball.AddComponent<engine::SpriteRenderer>().sprite = DemoArt::Disc(90, 0xE8483BFFu);
  ball.AddComponent<DemoBall>();

  auto& canvasObject = scene.CreateObject("Canvas", nullptr, true);
  canvasObject.AddComponent<engine::Canvas>();

  Label(canvasObject, "Title", {0, 400}, {1400, 160}, "WordWorks", 120, engine::Color::White());
  Label(canvasObject, "Subtitle", {0, 290}, {1400, 70}, "the engine demo", 52, {1, 1, 1, 0.85f});

  // Three picture cards.
  const std::uint32_t cardColours[3] = {0xFFFFFFFFu, 0xFFF3C4FFu, 0xD9F5D0FFu};
  const std::uint32_t discColours[3] = {0xE8483BFFu, 0x3B7DE8FFu, 0x2EA84AFF};
  for (int i = 0; i < 3; ++i) {
    auto& card =
        UiObject(canvasObject, "Card" + std::to_string(i), {-420.0f + i * 420, 40}, {300, 300});
    auto& cardImage = card.AddComponent<engine::Image>();
    cardImage.sprite = DemoArt::RoundedCard(300, 300, 36, cardColours[i]);
    // The picture is a child of the card, so {0, 0} places it relative to the card and not to the
    // canvas.
    auto& picture = UiObject(card, "Picture", {0, 0}, {180, 180}).AddComponent<engine::Image>();
    picture.sprite = DemoArt::Disc(180, discColours[i]);
    // Only the last card's disc is grey, which shows the material beside two pictures drawn
    // normally.
    if (i == 2) picture.material = engine::ImageMaterial::Greyscale;
  }

  // A bar filling and emptying, and a round timer.
  auto& barBack = UiObject(canvasObject, "Bar", {-200, -220}, {800, 60});
  barBack.AddComponent<engine::Image>().color = {0.15f, 0.2f, 0.3f, 0.6f};
  // The fill has the same size as its background; its visible part is changed through the fill
  // amount, not by resizing.
  auto& barFill = UiObject(barBack, "Fill", {0, 0}, {800, 60});
  auto& fill = barFill.AddComponent<engine::Image>();
  fill.color = {0.98f, 0.62f, 0.1f, 1};
  fill.type = engine::ImageType::Filled;
  fill.fillMethod = engine::FillMethod::Horizontal;
  auto& timer =
      UiObject(canvasObject, "Timer", {420, -220}, {140, 140}).AddComponent<engine::Image>();
  timer.sprite = DemoArt::Disc(140, 0xFFFFFFFFu);
  timer.color = {0.2f, 0.75f, 0.35f, 1};
  timer.type = engine::ImageType::Filled;
  timer.fillMethod = engine::FillMethod::Radial360;
  // The breather sits on the fill's object but drives the timer as well, so one tween keeps the
  // two in step.
  auto& breather = barFill.AddComponent<DemoBreather>();
  breather.bar = &fill;
  breather.timer = &timer;

  // The button: a green card with a label; a tap beeps and counts.
  auto& buttonObject = UiObject(canvasObject, "PlayButton", {0, -400}, {420, 120});
  buttonObject.AddComponent<engine::Image>().sprite =
      DemoArt::RoundedCard(420, 120, 40, 0x2EA84AFFu);
  Label(buttonObject, "Label", {0, 0}, {400, 110}, "Tap me", 64, engine::Color::White());
  auto& tapper = buttonObject.AddComponent<DemoTapper>();
  // The counter hangs on the canvas and not on the button, so the pop's scaling leaves it alone.
  // It stays empty until the first tap.
  tapper.label =
      &Label(canvasObject, "Taps", {520, -400}, {500, 80}, "", 48, engine::Color::White());
  // The clip is generated at the mixer's own rate, so it has to be made after the application and
  // its mixer exist.
  tapper.beep = DemoArt::Beep(app.GetMixer().Rate(), 880, 0.15);
  auto& source = buttonObject.AddComponent<engine::AudioSource>();
  // This source sounds only through PlayOneShot in Tapped.
  source.playOnAwake = false;
  auto& button = buttonObject.AddComponent<engine::Button>();
  // The tapper owns the click: a button that outlives it stays silent.
  tapper.OnClick(button, [&tapper] { tapper.Tapped(); });
}
