// Scenes loaded from bundles: by name, path and build index, replacing or
// adding, through the screen-transition facility, with template instances
// whose animators run state behaviours — and broken scenes that leave the
// current scene in place.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/app/Application.h"
#include "engine/app/HeadlessPlatform.h"
#include "engine/app/ScreenTransition.h"
#include "engine/base/CaptureLogSink.h"
#include "engine/object/Scene.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Text.h"
#include "tests/fixtures/bundles/AssetsTestFixture.h"
#include "tests/fixtures/bundles/BundleFixtures.h"

namespace engine::test {
namespace {

// Runs a headless application over small scene files written into a temporary folder. The JSON
// texts refer to one another by bundle and name: a scene instances a template, the template names
// a controller, and the controller names a clip. The fixture packs them into two bundles and
// starts the application; a test then asks for a scene, steps frames until loading is over, and
// looks at the world and the captured log. Loading goes on over several frames, so results are
// checked after stepping, not right after the request.
const char* kSpinnerTemplate = R"({"format":2,"kind":"template","name":"Spinner","objects":[
  {"name":"Spinner","components":[
    {"type":"SpriteRenderer","fields":{"sprite":{"bundle":"animassets.hd","name":"gear"}}},
    {"type":"Animator","fields":{"controller":{"bundle":"animassets.hd","name":"Spinner"}}}]}]})";

// The rest state has no clip, so nothing turns the object further once spin has been left. Both
// states log under the same label, which lets a test follow the whole visit in one log.
const char* kSpinnerController = R"({"format":2,"name":"Spinner",
  "states":[{"name":"spin","clip":"Spin","behaviours":[{"type":"LogState","fields":{"label":"Spinner"}}]},
            {"name":"rest","behaviours":[{"type":"LogState","fields":{"label":"Spinner"}}]}],
  "transitions":[{"from":"spin","to":"rest","hasExitTime":true,"exitTime":1}]})";

const char* kSpinClip = R"({"format":2,"name":"Spin","length":0.5,
  "tracks":[{"path":"","property":"localRotation","channels":"z",
             "keys":[{"t":0,"value":0},{"t":0.5,"value":180}]}]})";

// The instance has a localPosition of its own beside the template reference. It must end up as
// (300, 0, 0): the scene's value counts, and the z left out is 0.
const char* kTestScene = R"({"format":2,"kind":"scene","name":"TestScene","objects":[
  {"name":"Main Camera","components":[{"type":"Camera","fields":{"backgroundColor":[0,0,0,1]}}]},
  {"name":"Canvas","rect":{},"components":[{"type":"Canvas"}],"children":[
    {"name":"Title","rect":{"sizeDelta":[800,120]},"components":[{"type":"Text","fields":{"text":"Test scene","fontSize":80}}]}]},
  {"name":"Spinner","template":{"bundle":"animassets.hd","name":"Spinner"},"transform":{"localPosition":[300,0]}}]})";

// The object Lonely lets a test see that the content of this scene is still there, not just its
// name.
const char* kOtherScene =
    R"({"format":2,"kind":"scene","name":"Other","objects":[{"name":"Lonely"}]})";

// This is well-formed JSON; loading fails because animassets.hd holds no sprite called nobody.
const char* kBrokenScene = R"({"format":2,"kind":"scene","name":"Broken","objects":[
  {"name":"Ghost","components":[{"type":"SpriteRenderer","fields":{"sprite":{"bundle":"animassets.hd","name":"nobody"}}}]}]})";

// A template whose animator's clip names a sprite with a number for a bundle.
const char* kBadTemplate = R"({"format":2,"kind":"template","name":"Bad","objects":[
  {"name":"Bad","components":[
    {"type":"Animator","fields":{"controller":{"bundle":"animassets.hd","name":"Bad"}}}]}]})";
const char* kBadController =
    R"({"format":2,"name":"Bad","states":[{"name":"show","clip":"BadSpin"}]})";
// The track gives no path, which shows as the empty quotes in the expected error. The clip lies
// three references below the scene, so its failure has to travel up through controller and
// template.
const char* kBadClip = R"({"format":2,"name":"BadSpin","tracks":[{"property":"sprite",
  "keys":[{"t":0,"value":{"bundle":5,"name":"gear"}}]}]})";
const char* kBadClipScene = R"({"format":2,"kind":"scene","name":"BadClip","objects":[
  {"name":"Bad","template":{"bundle":"animassets.hd","name":"Bad"}}]})";

// Loads a scene while the screen is covered, as the game's fade does.
class LoadingTransition : public Transition {
 public:
  // The string must be the name the scene gives itself, not a path, because the wait below
  // compares it with ActiveSceneName.
  LoadingTransition(Application& app, std::string scene) : app_(app), scene_(std::move(scene)) {}

  // A coroutine: it asks for the scene and then lets frames pass until that scene is active. If
  // the load fails while another scene is active, the wait does not end and Settle runs to its
  // limit.
  Routine OnScreenObscured(ScreenTransition& facility) override {
    facility.SetCameraClear(CameraClearFlags::Nothing);
    app_.GetScenes().LoadScene(scene_);
    facility.MakeTextureClear();
    // The lambda holds this, so the transition has to live until the wait is over; Begin is handed
    // ownership of it.
    co_await WaitUntil{[this] { return app_.GetScenes().ActiveSceneName() == scene_; }};
  }

 private:
  Application& app_;
  std::string scene_;
};

class SceneManagerTest : public ::testing::Test {
 protected:
  // The bundles are written before the application is built, so they are in place whenever it
  // reads the folder. The sink is added before a scene is asked for, so loading errors are
  // captured.
  SceneManagerTest() {
    BuildWithLibzip(folder_.Path() / "animassets.hd",
                    {{"Art/gear.png", MakePng(8, 8), true},
                     {"Spinner.template.json", ToBytes(kSpinnerTemplate), false},
                     {"Spinner.controller.json", ToBytes(kSpinnerController), false},
                     {"Spin.clip.json", ToBytes(kSpinClip), false},
                     {"Bad.template.json", ToBytes(kBadTemplate), false},
                     {"Bad.controller.json", ToBytes(kBadController), false},
                     {"BadSpin.clip.json", ToBytes(kBadClip), false}});
    BuildWithLibzip(folder_.Path() / "common",
                    {{"Scenes/TestScene.scene.json", ToBytes(kTestScene), false},
                     {"Scenes/Other.scene.json", ToBytes(kOtherScene), false},
                     {"Scenes/Broken.scene.json", ToBytes(kBrokenScene), false},
                     {"Scenes/BadClip.scene.json", ToBytes(kBadClipScene), false}});
    ApplicationOptions options;
    options.streamingAssets = folder_.Path().string();
    options.resources = WW_RESOURCES_DIR;
    app_ = std::make_unique<Application>(options);
    app_->GetLog().AddSink(log_);
    app_->AttachPlatform(&platform_);
  }

  // Steps until the scene manager is idle (or gives up after ten seconds).
  void Settle() {
    // Both conditions count, since a transition can still be running when its load is done. The
    // check comes before the step, so an idle application is not stepped at all.
    for (int i = 0; i < 600 && (app_->GetScenes().IsLoading() || app_->GetTransition().IsRunning());
         ++i)
      app_->Step(1);
  }

  std::size_t Count(const std::string& message) const {
    const auto m = log_->Messages();
    return static_cast<std::size_t>(std::count(m.begin(), m.end(), message));
  }

  TempFolder folder_;
  HeadlessPlatform platform_{640, 360};
  std::shared_ptr<CaptureLogSink> log_ = std::make_shared<CaptureLogSink>();
  // Declared last and so destroyed first, while the platform it points to and the bundle folder
  // still exist.
  std::unique_ptr<Application> app_;
};

TEST_F(SceneManagerTest, ATransitionLoadsTheSceneWithItsAnimatedTemplateInstance) {
  app_->GetTransition().Begin(std::make_unique<LoadingTransition>(*app_, "TestScene"));
  app_->Step(1);
  // The screen is covered at the end of the frame that asked.
  EXPECT_TRUE(app_->GetTransition().Overlay());
  Settle();
  // Errors are reported before the assertion that may end the test, so a failed load shows its
  // cause.
  for (const auto& e : log_->Messages(LogLevel::Error)) ADD_FAILURE() << e;
  ASSERT_EQ(app_->GetScenes().ActiveSceneName(), "TestScene");
  EXPECT_FALSE(app_->GetTransition().Overlay());

  Scene* scene = app_->GetWorld().ActiveScene();
  SceneObject* spinner = scene->Find("Spinner");
  ASSERT_NE(spinner, nullptr);
  EXPECT_EQ(spinner->GetTransform().LocalPosition(), (Vector3{300, 0, 0}));
  ASSERT_NE(spinner->GetComponent<SpriteRenderer>(), nullptr);
  EXPECT_TRUE(spinner->GetComponent<SpriteRenderer>()->sprite);
  EXPECT_EQ(scene->Find("Canvas/Title")->GetComponent<Text>()->text, "Test scene");

  // The clip turns it half round in half a second, then the state is left.
  app_->Advance(1.0);
  EXPECT_EQ(spinner->GetComponent<Animator>()->CurrentStateName(), "rest");
  // The angle stays at the clip's last key, because the rest state has nothing that would move it.
  EXPECT_FLOAT_EQ(spinner->GetTransform().LocalEulerAngles().z, 180.0f);
  EXPECT_EQ(Count("Spinner: enter spin at 0.00"), 1u);
  EXPECT_EQ(Count("Spinner: exit spin at 1.00"), 1u);
  EXPECT_EQ(Count("Spinner: enter rest at 1.00"), 1u);
}

TEST_F(SceneManagerTest, ScenesLoadByNamePathAndBuildIndexAndReplaceEachOther) {
  app_->GetScenes().LoadScene("Other");
  Settle();
  EXPECT_EQ(app_->GetScenes().ActiveSceneName(), "Other");
  // Index 1 and up follow the bundle's own order.
  const auto& paths = app_->GetScenes().ScenePaths();
  ASSERT_EQ(paths.size(), 4u);
  const auto it = std::find(paths.begin(), paths.end(), "Scenes/TestScene.scene.json");
  ASSERT_NE(it, paths.end());
  // Index 0 belongs to the boot scene, so positions shift by one: the path at position 3 is build
  // index 4.
  app_->GetScenes().LoadScene(static_cast<int>(it - paths.begin()) + 1);
  Settle();
  EXPECT_EQ(app_->GetScenes().ActiveSceneName(), "TestScene");
  app_->GetScenes().LoadScene("Scenes/Other.scene.json");
  Settle();
  // Gives the replaced scene one more frame to leave the world before the scenes are counted.
  app_->Step(1);
  EXPECT_EQ(app_->GetScenes().ActiveSceneName(), "Other");
  EXPECT_EQ(app_->GetWorld().Scenes().size(), 1u);  // the others were replaced
}

TEST_F(SceneManagerTest, AdditiveLoadsKeepTheLoadedScenesAndPersistentObjectsSurvive) {
  app_->GetScenes().LoadScene("Other");
  Settle();
  SceneObject& keeper = app_->GetWorld().ActiveScene()->CreateObject("Keeper");
  app_->GetWorld().MarkPersistent(keeper);
  app_->GetScenes().LoadScene("TestScene", SceneLoadMode::Additive);
  Settle();
  // These are Other and TestScene. The persistent scene, which now holds Keeper, is not part of
  // this count.
  EXPECT_EQ(app_->GetWorld().Scenes().size(), 2u);
  app_->GetScenes().LoadScene("Other");
  Settle();
  app_->Step(1);
  EXPECT_EQ(app_->GetWorld().Scenes().size(), 1u);
  EXPECT_NE(app_->GetWorld().PersistentScene().Find("Keeper"), nullptr);
}

TEST_F(SceneManagerTest, ABrokenOrMissingSceneIsLoggedAndTheCurrentSceneStays) {
  app_->GetScenes().LoadScene("Other");
  Settle();
  struct Case {
    std::string scene;
    std::string errorPart;
  };
  // The cases fail at different depths: the scene itself, an asset it names, and a value in a clip
  // far below it. The text is searched for within the message, so the words around it may change.
  for (const Case& c : {Case{"Nowhere", "Scene Nowhere is not in \"common\""},
                        Case{"Broken", "\"nobody\" in bundle \"animassets.hd\""},
                        Case{"BadClip",
                             "BadSpin.clip.json: clip 'BadSpin', track 0, '' sprite, "
                             "key 0: field 'bundle': must be a string"}}) {
    // Without this, an error left by the case before could satisfy the check.
    log_->Clear();
    app_->GetScenes().LoadScene(c.scene);
    Settle();
    app_->Step(1);
    EXPECT_EQ(app_->GetScenes().ActiveSceneName(), "Other") << c.scene;
    EXPECT_NE(app_->GetWorld().ActiveScene()->Find("Lonely"), nullptr);
    const auto errors = log_->Messages(LogLevel::Error);
    EXPECT_TRUE(
        std::any_of(errors.begin(), errors.end(),
                    [&](const std::string& e) { return e.find(c.errorPart) != std::string::npos; }))
        << c.scene << ": " << (errors.empty() ? "no error" : errors.back());
  }
}

TEST(SceneManagerBoot, TheBootSceneIsIndexZeroInTheBuiltInResources) {
  TempFolder resources;
  WriteFile(resources.Path() / "Scenes" / "Boot.scene.json",
            ToBytes(R"({"format":2,"kind":"scene","name":"Boot","objects":[{"name":"Gear"}]})"));
  ApplicationOptions options;
  // This folder is not created, so there is no scene bundle and the boot scene has to come from
  // the resources.
  options.streamingAssets = (resources.Path() / "nowhere").string();
  options.resources = resources.Path().string();
  Application app(options);
  // Given without the .scene.json ending of the file, and set before index 0 is asked for.
  app.GetScenes().SetBootScene("Scenes/Boot");
  app.GetScenes().LoadScene(0);
  app.Step(3);
  EXPECT_EQ(app.GetScenes().ActiveSceneName(), "Boot");
  EXPECT_NE(app.GetWorld().ActiveScene()->Find("Gear"), nullptr);
  // By name too, with no scene bundle needed.
  app.GetScenes().LoadScene("Boot");
  app.Step(3);
  EXPECT_EQ(app.GetWorld().Scenes().size(), 1u);
}

}  // namespace
}  // namespace engine::test
