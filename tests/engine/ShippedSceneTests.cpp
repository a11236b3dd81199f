// The shipped test scene, from the bundles wwbundle built for this build,
// opened through the screen-transition facility as the game opens scenes:
// it shows its animated template instance, whose state behaviour logs.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "engine/anim/Animator.h"
#include "engine/app/Application.h"
#include "engine/app/HeadlessPlatform.h"
#include "engine/app/ScreenTransition.h"
#include "engine/base/CaptureLogSink.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/render/RenderDevice.h"
#include "engine/scene/SceneManager.h"

namespace {

class OpenScene : public engine::Transition {
 public:
  OpenScene(engine::Application& app, std::string scene) : app_(app), scene_(std::move(scene)) {}
  engine::Routine OnScreenObscured(engine::ScreenTransition& facility) override {
    app_.GetScenes().LoadScene(scene_);
    facility.MakeTextureClear();
    co_await engine::WaitUntil{[this] { return app_.GetScenes().ActiveSceneName() == scene_; }};
  }

 private:
  engine::Application& app_;
  std::string scene_;
};

TEST(ShippedTestScene, OpensThroughTheTransitionWithItsAnimatedTemplate) {
  engine::ApplicationOptions options;
  options.streamingAssets = WW_STREAMING_ASSETS_DIR;
  options.resources = WW_RESOURCES_DIR;
  engine::Application app(options);
  auto log = std::make_shared<engine::CaptureLogSink>();
  app.GetLog().AddSink(log);
  engine::HeadlessPlatform platform(960, 540);
  app.AttachPlatform(&platform);

  app.GetTransition().Begin(std::make_unique<OpenScene>(app, "TestScene"));
  app.Step(10);  // a headless load takes the same few frames every run
  ASSERT_EQ(app.GetScenes().ActiveSceneName(), "TestScene");
  EXPECT_FALSE(app.GetTransition().IsRunning());
  EXPECT_TRUE(log->Messages(engine::LogLevel::Error).empty());

  engine::SceneObject* spinner = app.GetWorld().ActiveScene()->Find("Spinner");
  ASSERT_NE(spinner, nullptr);
  EXPECT_EQ(spinner->GetComponent<engine::Animator>()->CurrentStateName(), "spin");
  EXPECT_TRUE(log->Contains("Spinner: enter spin at 0.00"));
  // It turns: half a second is a quarter of its two-second turn.
  const float before = spinner->GetTransform().LocalEulerAngles().z;
  app.Advance(0.5);
  EXPECT_NEAR(spinner->GetTransform().LocalEulerAngles().z - before, -90.0f, 2.0f);

  std::string error;
  const auto shot = std::filesystem::temp_directory_path() / "wordworks-test-scene.png";
  ASSERT_TRUE(app.Screenshot(shot.string(), error)) << error;
}

}  // namespace
