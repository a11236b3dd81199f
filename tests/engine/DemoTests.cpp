// The engine demo as a player meets it, headless: it draws a full picture,
// the same every run, and a tap on its button beeps and counts.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/EngineDemo.h"
#include "engine/app/Application.h"
#include "engine/app/HeadlessPlatform.h"
#include "engine/audio/Mixer.h"
#include "engine/base/CaptureLogSink.h"
#include "engine/input/Input.h"
#include "engine/object/RectTransform.h"
#include "engine/object/World.h"
#include "engine/render/RenderDevice.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSpace.h"

namespace {

struct DemoRun {
  DemoRun() {
    app.AttachPlatform(&platform);
    EngineDemo::Build(app, WW_RESOURCES_DIR);
  }

  std::vector<std::uint8_t> Shot(const std::string& name) {
    std::string error;
    const auto path = std::filesystem::temp_directory_path() / name;
    EXPECT_TRUE(app.Screenshot(path.string(), error)) << error;
    std::vector<std::uint8_t> px;
    int w = 0, h = 0;
    EXPECT_TRUE(platform.Device().ReadPixels(px, w, h));
    return px;
  }

  // Presses and releases the pointer on the centre of a UI object.
  void Tap(const std::string& path) {
    engine::SceneObject* target = app.GetWorld().ActiveScene()->Find(path);
    ASSERT_NE(target, nullptr) << path;
    const auto* rt = target->GetRectTransform();
    const engine::Vector2 canvas{rt->Position().x, rt->Position().y};
    const engine::Vector2 screen = app.GetLetterbox().CanvasToScreen(canvas);
    app.GetInput().PointerDown(screen);
    app.GetInput().PointerUp(screen);
    // Events fed between frames are seen by the next frame's input phase.
    app.Step(1);
  }

  engine::HeadlessPlatform platform{960, 540};
  engine::Application app;
};

TEST(EngineDemo, DrawsAFullPictureThatIsTheSameEveryRun) {
  DemoRun first, second;
  first.app.Advance(1.25);
  second.app.Advance(1.25);
  const auto a = first.Shot("wordworks-demo-a.png");
  const auto b = second.Shot("wordworks-demo-b.png");
  ASSERT_FALSE(a.empty());
  EXPECT_EQ(a, b);
  // Not blank: the sky, white title and cards, red, blue, grey, orange, green.
  std::set<std::uint32_t> colours;
  for (std::size_t i = 0; i + 3 < a.size(); i += 4 * 7)
    colours.insert((std::uint32_t{a[i]} << 16) | (std::uint32_t{a[i + 1]} << 8) | a[i + 2]);
  EXPECT_GT(colours.size(), 20u);
}

TEST(EngineDemo, ATapOnTheButtonBeepsAndCounts) {
  DemoRun run;
  run.app.Step(2);
  auto* label = run.app.GetWorld().ActiveScene()->Find("Canvas/Taps")->GetComponent<engine::Text>();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text, "");
  const int voicesBefore = run.app.GetMixer().BusyVoiceCount();

  run.Tap("Canvas/PlayButton");
  EXPECT_EQ(label->text, "Tapped 1 time");
  EXPECT_EQ(run.app.GetMixer().BusyVoiceCount(), voicesBefore + 1);

  // The beep is 0.15 s long: it ends and frees its voice.
  run.app.Advance(0.3);
  EXPECT_EQ(run.app.GetMixer().BusyVoiceCount(), voicesBefore);

  run.Tap("Canvas/PlayButton");
  EXPECT_EQ(label->text, "Tapped 2 times");
  // A tap beside the button does nothing.
  run.Tap("Canvas/Title");
  EXPECT_EQ(label->text, "Tapped 2 times");
}

TEST(EngineDemo, ItsRoutineAwaitsTheBallsTweenAndItsScriptsOwnTheirCallbacks) {
  DemoRun run;
  auto sink = std::make_shared<engine::CaptureLogSink>();
  run.app.GetLog().AddSink(sink);
  run.app.Advance(3);
  auto lineStarting = [&](const std::string& start) {
    for (const auto& m : sink->Messages())
      if (m.rfind(start, 0) == 0) return m;
    return std::string("(none)");
  };
  // The 1.5 s tween ends, and the routine that awaited it goes on at once.
  EXPECT_EQ(lineStarting("Demo: the routine saw"), "Demo: the routine saw the tween end at t 1.53");
  EXPECT_EQ(lineStarting("Demo: routine tick 4"), "Demo: routine tick 4 at t 2.53, x 600.00");

  // The button's action belongs to the tapper: once the tapper is gone a tap
  // calls nothing (it would reach freed memory otherwise) and the demo runs on.
  auto* button = run.app.GetWorld().ActiveScene()->Find("Canvas/PlayButton");
  auto* label = run.app.GetWorld().ActiveScene()->Find("Canvas/Taps")->GetComponent<engine::Text>();
  for (const auto& c : button->Components())
    if (std::string(c->Type().Name()) == "DemoTapper") c->Destroy();
  run.app.Step(1);
  run.Tap("Canvas/PlayButton");
  run.app.Step(2);
  EXPECT_EQ(label->text, "");
  EXPECT_TRUE(sink->Messages(engine::LogLevel::Error).empty());
}

}  // namespace
