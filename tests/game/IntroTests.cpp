// The title screen: after the splash pause the book's title and the three
// pieces of title art grow in one after another with a springy ease, the
// play button comes 1.4 s after the title and pulses, and the first press
// plays the enter sound, shows the burst and half a second later saves the
// player record and asks for the level map. Played on a small scene built
// here (for the timing) and on the shipped scene with the demo and the
// fixture books (for the press, the save and the missing pictures).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "assets/AssetLoadingManager.h"
#include "core/AudioManager.h"
#include "core/Sound.h"
#include "engine/app/Application.h"
#include "engine/app/ScreenTransition.h"
#include "engine/object/RectTransform.h"
#include "engine/object/Scene.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "engine/time/Clock.h"
#include "engine/tween/Ease.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "progress/SerialiseHelper.h"
#include "progress/UserData.h"
#include "progress/UserDataManager.h"
#include "scenes/IntroScript.h"
#include "tests/fixtures/harness/GameHarness.h"

namespace {

namespace fs = std::filesystem;
using game::test::GameHarness;
using game::test::HarnessOptions;

constexpr double kFrame = 1.0 / 60;
constexpr float kFinal = 0.6745f;

HarnessOptions Book(const std::string& book) {
  HarnessOptions options;
  options.book = book;
  options.screen = false;
  return options;
}

float ScaleX(const engine::SceneObject& object) { return object.GetTransform().LocalScale().x; }
float ScaleY(const engine::SceneObject& object) { return object.GetTransform().LocalScale().y; }

int Count(const std::vector<std::string>& lines, const std::string& part) {
  return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
    return l.find(part) != std::string::npos;
  }));
}

// The intro's objects on a scene of its own, with the demo book's bundles
// open, so that the test decides when the controller starts.
struct IntroScene {
  // Without `openBundles` the book's pictures cannot load and the shared
  // pictures' bundle is opened on the intro's first request, frames later.
  IntroScene(GameHarness& game, unsigned splashDelay, bool openBundles = true) : game(game) {
    engine::Scene& scene = game.CreateScene("IntroCheck");
    engine::SceneObject& camera = scene.CreateObject("Main Camera");
    camera.AddComponent<engine::Camera>();
    audio = &camera.AddComponent<AudioManager>();
    engine::SceneObject& canvas = scene.CreateObject("Canvas", nullptr, true);
    canvas.AddComponent<engine::Canvas>();
    bg = &scene.CreateObject("Background", &canvas, true).AddComponent<engine::Image>();
    // What the scene shows before the wall comes: a picture of its own.
    backdrop = engine::Sprite::FromTexture(engine::Texture::Solid(4, 4, 0x5CABE3FFu), "backdrop");
    bg->sprite = backdrop;
    engine::SceneObject& art = scene.CreateObject("TitleArt", &canvas);
    title = &scene.CreateObject("Title", &art).AddComponent<engine::SpriteRenderer>();
    andObj = &scene.CreateObject("And", &art);
    inkObj = &scene.CreateObject("Ink", &art);
    charObj = &scene.CreateObject("Robot", &art);
    hand = &scene.CreateObject("Hand", &canvas).AddComponent<engine::SpriteRenderer>();
    engine::SceneObject& buttonObject = scene.CreateObject("EnterButton", &canvas, true);
    buttonObject.GetRectTransform()->sizeDelta = {240, 240};
    buttonObject.AddComponent<engine::Image>();
    button = &buttonObject.AddComponent<engine::Button>();
    splash = &scene.CreateObject("EnterSplash", &canvas, true);
    splash->AddComponent<engine::Image>();

    if (openBundles) {
      bool opened = false;
      AssetLoadingManager* assets = AssetLoadingManager::Instance();
      assets->InitManager(*assets, "kx1", "hd", [&opened] { opened = true; });
      EXPECT_TRUE(game.WaitUntil([&] { return opened; }, "the demo book's bundles"));
    }
    clip = engine::AudioClip::Create("enter", 1, 44100, std::vector<float>(4410, 0.1f));

    // Fields first, then the controller joins: its set-up runs with them.
    controller = &scene.CreateObject("Intro");
    controller->SetActive(false);
    script = &controller->AddComponent<IntroScript>();
    script->hand = engine::Handle<engine::SpriteRenderer>(*hand);
    script->bg = engine::Handle<engine::Image>(*bg);
    script->title = engine::Handle<engine::SpriteRenderer>(*title);
    script->andObj = engine::Handle<engine::SceneObject>(*andObj);
    script->inkObj = engine::Handle<engine::SceneObject>(*inkObj);
    script->charObj = engine::Handle<engine::SceneObject>(*charObj);
    script->enterButton = engine::Handle<engine::Button>(*button);
    script->enterSplash = engine::Handle<engine::SceneObject>(*splash);
    script->splashSnd = clip;
    script->splashDelay = splashDelay;
  }

  // Starts the controller; the time it joined.
  double Start() {
    controller->SetActive(true);
    return game.App().GetClock().Time();
  }
  double Now() const { return game.App().GetClock().Time(); }
  bool Shown(const engine::SceneObject& o) const { return o.ActiveInHierarchy(); }

  GameHarness& game;
  AudioManager* audio = nullptr;
  engine::Image* bg = nullptr;
  std::shared_ptr<const engine::Sprite> backdrop;
  engine::SpriteRenderer* title = nullptr;
  engine::SpriteRenderer* hand = nullptr;
  engine::SceneObject* andObj = nullptr;
  engine::SceneObject* inkObj = nullptr;
  engine::SceneObject* charObj = nullptr;
  engine::Button* button = nullptr;
  engine::SceneObject* splash = nullptr;
  engine::SceneObject* controller = nullptr;
  IntroScript* script = nullptr;
  std::shared_ptr<const engine::AudioClip> clip;
};

// What one piece did, frame by frame, from the title's start.
struct Growth {
  double start = -1;  // when it first grew
  double end = -1;    // when it reached the final scale
  float first = -1;   // its scale on the frame it was shown
  float peak = 0;
  bool uniform = true;  // x and y alike on every frame
};

TEST(IntroTiming, TheTitleAndArtGrowInOrderAFifthOfASecondApartWithASpringyEase) {
  GameHarness game(Book("kx1"));
  IntroScene intro(game, 1);
  const double joined = intro.Start();
  // Hidden by the set-up: only the scene's own backdrop shows.
  game.Frames(1);
  const std::vector<const engine::SceneObject*> hidden = {
      &intro.title->Owner(), intro.andObj,           intro.inkObj, intro.charObj,
      &intro.hand->Owner(),  &intro.button->Owner(), intro.splash};
  for (const engine::SceneObject* o : hidden) EXPECT_FALSE(o->ActiveSelf()) << o->Name();

  ASSERT_TRUE(game.WaitUntil([&] { return intro.script->TitleShown(); }, "the title"));
  const double titleAt = intro.Now();
  EXPECT_NEAR(titleAt - joined, 1.0, 2 * kFrame) << "a splash pause of one second";
  EXPECT_TRUE(intro.Shown(intro.hand->Owner()));
  const engine::Vector3 handScale = intro.hand->Owner().GetTransform().LocalScale();

  struct Piece {
    const char* name;
    engine::SceneObject* object;
    float from;
    double delay;
    Growth seen;
  };
  std::vector<Piece> pieces = {{"title", &intro.title->Owner(), 0.01f, 0.0, {}},
                               {"and", intro.andObj, 0.1f, 0.2, {}},
                               {"ink", intro.inkObj, 0.1f, 0.4, {}},
                               {"robot", intro.charObj, 0.1f, 0.6, {}}};
  for (Piece& p : pieces) {
    EXPECT_TRUE(intro.Shown(*p.object)) << p.name;
    p.seen.first = ScaleX(*p.object);
  }
  float titleAtHalf = -1;
  double halfAt = 0;
  for (int frame = 0; frame < 150; ++frame) {
    game.Frames(1);
    const double t = intro.Now() - titleAt;
    for (Piece& p : pieces) {
      const float s = ScaleX(*p.object);
      p.seen.uniform = p.seen.uniform && std::fabs(s - ScaleY(*p.object)) < 1e-6f;
      p.seen.peak = std::max(p.seen.peak, s);
      if (p.seen.start < 0 && std::fabs(s - p.from) > 1e-6f) p.seen.start = t;
      if (p.seen.end < 0 && std::fabs(s - kFinal) < 1e-6f) p.seen.end = t;
    }
    if (titleAtHalf < 0 && t >= 0.5) {
      titleAtHalf = ScaleX(intro.title->Owner());
      halfAt = t;
    }
  }
  for (const Piece& p : pieces) {
    EXPECT_FLOAT_EQ(p.seen.first, p.from) << p.name << " starts small";
    EXPECT_NEAR(p.seen.start, p.delay, 2 * kFrame) << p.name << " starts after its delay";
    EXPECT_NEAR(p.seen.end, p.delay + 1.0, 2 * kFrame) << p.name << " grows for one second";
    EXPECT_GT(p.seen.peak, kFinal + 0.02f) << p.name << " overshoots and springs back";
    EXPECT_FLOAT_EQ(ScaleX(*p.object), kFinal) << p.name;
    EXPECT_TRUE(p.seen.uniform) << p.name;
  }
  // The out-back curve itself, half way through the title's growth.
  const float expected = 0.01f + (kFinal - 0.01f) * engine::EaseValue(engine::Ease::OutBack,
                                                                      static_cast<float>(halfAt));
  EXPECT_NEAR(titleAtHalf, expected, 0.02f);
  // The hand comes at once, as the scene placed it.
  const engine::Vector3 handNow = intro.hand->Owner().GetTransform().LocalScale();
  EXPECT_EQ(handNow.x, handScale.x);
  EXPECT_EQ(handNow.y, handScale.y);
}

TEST(IntroTiming, TheSplashPauseIsWholeSecondsAndTheButtonFollowsTheTitleBy1Point4) {
  for (unsigned delay : {0u, 1u}) {
    GameHarness game(Book("kx1"));
    IntroScene intro(game, delay);
    const double joined = intro.Start();
    ASSERT_TRUE(game.WaitUntil([&] { return intro.script->TitleShown(); }, "the title"));
    const double titleAt = intro.Now();
    EXPECT_NEAR(titleAt - joined, delay, 2 * kFrame) << "delay " << delay;
    EXPECT_FALSE(intro.button->Owner().ActiveSelf()) << "delay " << delay;
    ASSERT_TRUE(
        game.WaitUntil([&] { return intro.button->Owner().ActiveSelf(); }, "the play button"));
    EXPECT_NEAR(intro.Now() - titleAt, 1.4, 2 * kFrame) << "delay " << delay;
    // Still growing when the button comes: the robot ends at 1.6 s.
    EXPECT_LT(ScaleX(*intro.charObj), 0.6745f + 0.2f) << "delay " << delay;
    EXPECT_NE(ScaleX(*intro.charObj), kFinal) << "delay " << delay;
  }
}

TEST(IntroTiming, TheButtonPulsesFromItsStartScaleTo1Point1AQuarterSecondEachWay) {
  GameHarness game(Book("kx1"));
  IntroScene intro(game, 0);
  engine::SceneObject& button = intro.button->Owner();
  button.GetTransform().SetLocalScale({0.9f, 0.9f, 1});
  intro.Start();
  ASSERT_TRUE(game.WaitUntil([&] { return button.ActiveSelf(); }, "the play button"));
  const double shownAt = intro.Now();
  float low = 10, high = 0;
  std::vector<double> tops, bottoms;
  float before = ScaleX(button);
  bool rising = true;
  for (int frame = 0; frame < 90; ++frame) {  // a second and a half: three swings
    game.Frames(1);
    const float s = ScaleX(button);
    EXPECT_FLOAT_EQ(s, ScaleY(button));
    low = std::min(low, s);
    high = std::max(high, s);
    if (rising && s < before) tops.push_back(intro.Now() - kFrame - shownAt), rising = false;
    if (!rising && s > before) bottoms.push_back(intro.Now() - kFrame - shownAt), rising = true;
    before = s;
  }
  EXPECT_NEAR(low, 0.9f, 0.01f);
  EXPECT_NEAR(high, 1.1f, 0.01f);
  ASSERT_GE(tops.size(), 2u);
  ASSERT_GE(bottoms.size(), 2u);
  EXPECT_NEAR(tops[0], 0.25, 2 * kFrame);
  EXPECT_NEAR(bottoms[0], 0.5, 2 * kFrame);
  EXPECT_NEAR(tops[1], 0.75, 2 * kFrame);
  EXPECT_NEAR(bottoms[1], 1.0, 2 * kFrame);

  // A press stops the pulse where it is.
  ASSERT_TRUE(intro.button->Click());
  const float stoppedAt = ScaleX(button);
  game.Frames(20);
  EXPECT_FLOAT_EQ(ScaleX(button), stoppedAt);
}

// The wall picture may come after the title when the pause is short; the
// backdrop stays until then, never an empty box, and the wall follows.
TEST(IntroMends, TheWallPictureIsShownWhenItArrivesEvenAfterTheTitle) {
  GameHarness game(Book("kx1"));
  IntroScene intro(game, 0, /*openBundles=*/false);
  intro.Start();
  bool titleBeforePicture = false;
  std::vector<std::string> shownSprites;
  for (int frame = 0; frame < 60; ++frame) {
    game.Frames(1);
    if (intro.script->TitleShown() && !game.LogContains("Intro splash loaded"))
      titleBeforePicture = true;
    const auto& s = intro.bg->sprite;
    const std::string name = s ? s->Name() : "<none>";
    if (shownSprites.empty() || shownSprites.back() != name) shownSprites.push_back(name);
  }
  EXPECT_TRUE(titleBeforePicture) << "the case under test: the title came first";
  EXPECT_EQ(shownSprites, (std::vector<std::string>{"backdrop", "intro_splash"}));
  EXPECT_EQ(Count(game.LogLines(), "Intro splash loaded"), 1);
  // Shown as drawn, not tinted by the backdrop's colour.
  EXPECT_EQ(intro.bg->color.r, 1.0f);
  EXPECT_EQ(intro.bg->color.b, 1.0f);
}

TEST(IntroMends, ThePictureArrivingBeforeTheTitleWaitsForIt) {
  GameHarness game(Book("kx1"));
  IntroScene intro(game, 1);
  intro.Start();
  ASSERT_TRUE(game.WaitForLog("Intro splash loaded"));
  game.Frames(2);
  ASSERT_FALSE(intro.script->TitleShown());
  EXPECT_EQ(intro.bg->sprite, intro.backdrop) << "the splash pause shows the scene's own backdrop";
  ASSERT_TRUE(game.WaitUntil([&] { return intro.script->TitleShown(); }, "the title"));
  ASSERT_TRUE(intro.bg->sprite);
  EXPECT_EQ(intro.bg->sprite->Name(), "intro_splash");
}

// The set-up binds Enter to the button; showing the button adds nothing, so
// one click is one Enter: one sound and one save, however often it is shown.
TEST(IntroMends, EnterIsBoundOnceAndAClickRunsItOnce) {
  GameHarness game(Book("kx1"));
  IntroScene intro(game, 0);
  intro.Start();
  ASSERT_TRUE(
      game.WaitUntil([&] { return intro.button->Owner().ActiveSelf(); }, "the play button"));
  EXPECT_TRUE(intro.button->clickOperation.empty());
  ASSERT_TRUE(intro.button->Click());
  EXPECT_TRUE(intro.script->SceneDone());
  ASSERT_EQ(intro.audio->sounds.size(), 1u);
  // Read the intro's own audio manager while the intro lives: the map
  // replaces the scene half a second after the press.
  game.Seconds(0.4);
  EXPECT_EQ(intro.audio->sounds.size(), 1u);
  game.Seconds(0.6);
  EXPECT_EQ(Count(game.LogLines(), "ChangeScene to LevelSelection ignored"), 0);
}

// The shipped scene with the demo book, booted as the game boots.
struct ShippedIntro : ::testing::Test {
  void BootToButton() {
    game.Boot();
    ASSERT_TRUE(game.WaitForScene("Intro"));
    ASSERT_TRUE(game.WaitUntil([&] { return !game.App().GetTransition().IsRunning(); },
                               "the end of the scene change"));
    ASSERT_TRUE(game.WaitForObject("Canvas/EnterButton"));
    script = game.Find("Intro")->GetComponent<IntroScript>();
    ASSERT_NE(script, nullptr);
    audio = AudioManager::Main();
    ASSERT_NE(audio, nullptr);
  }
  fs::path SaveFile() const { return fs::path(game.DataFolder()) / "pk_kx1userdata.dat"; }
  // Each request of the level map loads it once, found or not.
  int MapRequests() const {
    const auto lines = game.LogLines();
    return Count(lines, "LevelSelection was");
  }

  GameHarness game{Book("kx1")};
  IntroScript* script = nullptr;
  AudioManager* audio = nullptr;
};

TEST_F(ShippedIntro, APressPlaysTheSoundShowsTheBurstThenSavesAndAsksForTheMap) {
  BootToButton();
  for (const char* path : {"Canvas/Hand", "Canvas/TitleArt/Title"}) {
    const auto* renderer = game.Find(path)->GetComponent<engine::SpriteRenderer>();
    ASSERT_NE(renderer, nullptr) << path;
    EXPECT_TRUE(renderer->sprite) << path << " shows the book's picture";
  }
  const engine::RectTransform* rect = game.Find("Canvas/EnterButton")->GetRectTransform();
  EXPECT_GE(rect->sizeDelta.x, 130);
  EXPECT_GE(rect->sizeDelta.y, 130);
  EXPECT_FALSE(fs::exists(SaveFile())) << "a new player's record waits for the press";
  EXPECT_FALSE(game.Find("Canvas/EnterSplash")->ActiveSelf());
  ASSERT_TRUE(script->splashSnd);

  ASSERT_TRUE(game.Tap("Canvas/EnterButton"));
  ASSERT_EQ(audio->sounds.size(), 1u);
  EXPECT_EQ(audio->sounds[0]->clip, script->splashSnd);
  EXPECT_TRUE(game.Find("Canvas/EnterSplash")->ActiveSelf());
  game.Seconds(0.3);  // the tap took two frames of the half second
  EXPECT_FALSE(fs::exists(SaveFile()));
  EXPECT_EQ(MapRequests(), 0);

  game.Seconds(0.25);
  ASSERT_TRUE(fs::exists(SaveFile()));
  std::ifstream in(SaveFile(), std::ios::binary);
  const SerialiseHelper::Bytes bytes{std::istreambuf_iterator<char>(in), {}};
  const auto saved = SerialiseHelper::DeSerialise<UserData>(bytes);
  ASSERT_TRUE(saved);
  ASSERT_NE(game.Player(), nullptr);
  EXPECT_EQ(SerialiseHelper::Serialise(*game.Player()), bytes) << "the file holds the record";
  EXPECT_EQ(saved->bookId, "kx1");
  ASSERT_TRUE(game.WaitUntil([&] { return MapRequests() > 0; }, "the level map's load"));
  EXPECT_EQ(MapRequests(), 1);
}

TEST_F(ShippedIntro, TwoQuickPressesPlayTheSoundOnceAndChangeSceneOnce) {
  BootToButton();
  ASSERT_TRUE(game.Tap("Canvas/EnterButton"));
  ASSERT_TRUE(game.Tap("Canvas/EnterButton"));
  game.Seconds(0.3);  // the intro, and its audio manager, are gone once the map opens
  EXPECT_EQ(audio->sounds.size(), 1u);
  game.Seconds(1.7);
  EXPECT_EQ(Count(game.LogLines(), "Userdata saved in"), 1);
  EXPECT_EQ(MapRequests(), 1);
  EXPECT_EQ(Count(game.LogLines(), "ChangeScene to LevelSelection ignored"), 0);
}

TEST_F(ShippedIntro, DeleteUserIsReachedByNoControlAndStartsOverWithoutTheFade) {
  BootToButton();
  ASSERT_TRUE(UserDataManager::SaveUserData());
  ASSERT_TRUE(fs::exists(SaveFile()));
  for (const engine::Button* b : game.App().GetWorld().ActiveScene()->FindAll<engine::Button>())
    EXPECT_NE(b->clickOperation, "DeleteUser") << b->Owner().Path();

  script->DeleteUser();
  EXPECT_FALSE(fs::exists(SaveFile()));
  ASSERT_TRUE(game.WaitForScene("Splash"));
  EXPECT_EQ(Count(game.LogLines(), "Error loading"), 0);
  ASSERT_TRUE(game.WaitForScene("Intro"));
  EXPECT_EQ(Count(game.LogLines(), "Seems like first use"), 2);
}

// The fixture book has no pictures: its intro still plays, the hand and the
// title blank, the wall and the button there.
TEST(IntroWithoutPictures, AFailedPictureLoadLeavesItsRendererEmpty) {
  GameHarness game(Book("fixture"));
  game.Boot();
  ASSERT_TRUE(game.WaitForScene("Intro"));
  ASSERT_TRUE(game.WaitForObject("Canvas/EnterButton"));
  for (const char* path : {"Canvas/Hand", "Canvas/TitleArt/Title"}) {
    const auto* renderer = game.Find(path)->GetComponent<engine::SpriteRenderer>();
    ASSERT_NE(renderer, nullptr) << path;
    EXPECT_TRUE(game.Find(path)->ActiveSelf()) << path;
    EXPECT_FALSE(renderer->sprite) << path;
  }
  EXPECT_TRUE(game.LogContains("P_Arm_01 was not loaded"));
  EXPECT_TRUE(game.LogContains("logo was not loaded"));
  const auto* bg = game.Find("Canvas/Background")->GetComponent<engine::Image>();
  ASSERT_TRUE(bg->sprite);
  EXPECT_EQ(bg->sprite->Name(), "intro_splash");
  ASSERT_TRUE(game.Tap("Canvas/EnterButton"));
  ASSERT_TRUE(game.WaitForLog("Userdata saved in"));
  EXPECT_TRUE(fs::exists(fs::path(game.DataFolder()) / "pk_fixtureuserdata.dat"));
}

}  // namespace
