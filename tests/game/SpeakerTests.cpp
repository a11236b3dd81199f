// The speaker of the game scenes, driven the way the games drive it (a
// question's Say, the child's taps) and checked by what the child sees and
// hears: the icon frame shown, the bubble's scale and spelling, and the word
// sounds played through the scene's audio manager. The words come from a
// small book bundle made here; the rest of the content is the build's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "assets/AssetLoadingManager.h"
#include "core/AudioManager.h"
#include "core/GameManager.h"
#include "core/Sound.h"
#include "core/WindowManager.h"
#include "engine/app/Application.h"
#include "engine/app/HeadlessPlatform.h"
#include "engine/audio/AudioClip.h"
#include "engine/base/Log.h"
#include "engine/behaviour/Behaviour.h"
#include "engine/object/RectTransform.h"
#include "engine/object/Scene.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/scene/Template.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/Speaker.h"
#include "progress/UserDataManager.h"
#include "tests/fixtures/bundles/BundleFixtures.h"
#include "tests/fixtures/harness/GameHarness.h"

namespace {

namespace fs = std::filesystem;
using SpritePtr = std::shared_ptr<const engine::Sprite>;

SpritePtr MakeSprite(const std::string& name) {
  return engine::Sprite::FromTexture(engine::Texture::Solid(4, 4, 0xffffffffu, name), name);
}

// The built bundles, with the book "fixture" replaced by one that has word
// sounds: "slow" is long, so its load lands well after a short word's.
void MakeContent(const fs::path& dir) {
  for (const auto& entry : fs::directory_iterator(WW_STREAMING_ASSETS_DIR))
    if (entry.path().filename() != "fixture")
      fs::create_symlink(entry.path(), dir / entry.path().filename());
  std::vector<engine::test::Content> words;
  for (const char* word : {"cat", "dog", "color", "grey"})
    words.push_back(
        {std::string(word) + ".wav", engine::test::MakeWav(4410, engine::test::kMixerRate), true});
  words.push_back({"slow.wav",
                   engine::test::MakeWav(40 * engine::test::kMixerRate, engine::test::kMixerRate),
                   true});
  engine::test::BuildWithLibzip(dir / "fixture", words);
}

// Says "OnSpeakerTap" the way the speaker's touch dispatcher does.
class TapPoster : public engine::Behaviour {
  ENGINE_COMPONENT(TapPoster)

 public:
  void Tap() { PostNotification("OnSpeakerTap"); }
};

class SpeakerTest : public ::testing::Test {
 protected:
  explicit SpeakerTest(bool screen = false) : game(Options(content, screen)) {
    scene = &game.CreateScene("Game");
    engine::SceneObject& camera = scene->CreateObject("Main Camera");
    camera.AddComponent<engine::Camera>();
    audio = &camera.AddComponent<AudioManager>();
    poster = &scene->CreateObject("Touch").AddComponent<TapPoster>();

    UserDataManager::Instance()->currentUser->bookId = "fixture";
    // As the book's special-words list has them: one for this book, one for another.
    GameManager::Instance()->specialWords = {{"colour", "fixture", "color", "color"},
                                             {"grey", "kx1", "gray", "gray"}};
    bool ready = false;
    AssetLoadingManager* loader = AssetLoadingManager::Instance();
    loader->InitManager(*loader, "fixture", "hd", [&ready] { ready = true; });
    EXPECT_TRUE(game.WaitUntil([&ready] { return ready; }, "the bundles open"));
  }

  static game::test::HarnessOptions Options(const engine::test::TempFolder& folder, bool screen) {
    MakeContent(folder.Path());
    game::test::HarnessOptions o;
    o.content = folder.Path().string();
    o.screen = screen;
    return o;
  }

  // The words heard so far, in order.
  std::vector<std::string> Heard() const {
    std::vector<std::string> names;
    for (const auto& sound : audio->sounds) names.push_back(sound->clip ? sound->clip->Name() : "");
    return names;
  }
  // Waits until `count` words have been heard, then a little longer so a
  // late load would have landed too.
  [[nodiscard]] ::testing::AssertionResult WaitForHeard(std::size_t count) {
    auto waited = game.WaitUntil([this, count] { return audio->sounds.size() >= count; },
                                 std::to_string(count) + " words heard", 5);
    game.Seconds(0.5);
    return waited;
  }
  [[nodiscard]] ::testing::AssertionResult WaitForLoaded(const std::string& word) {
    return game.WaitForLog(word + " was", 5);
  }

  engine::test::TempFolder content;
  game::test::GameHarness game;
  engine::Scene* scene = nullptr;
  AudioManager* audio = nullptr;
  TapPoster* poster = nullptr;
};

// A speaker built in code with three frames, as a game scene sets it.
class SpeakerInCode : public SpeakerTest {
 protected:
  SpeakerInCode() {
    engine::SceneObject& canvas = scene->CreateObject("Canvas", nullptr, true);
    canvas.AddComponent<engine::Canvas>();
    engine::SceneObject& button = canvas.CreateChild("Speaker", true);
    speaker = &button.AddComponent<Speaker>();
    speaker->speakerFrames = frames;
    speaker->speakerRenderer = &button.AddComponent<engine::Image>();
    bubble = &button.CreateChild("Bubble", true);
    bubble->GetTransform().SetLocalScale({1, 0.9f, 1});
    bubble->AddComponent<engine::Image>();
    speaker->textBase = bubble;
    speaker->itemText = &bubble->CreateChild("Word", true).AddComponent<engine::Text>();
    game.Frames(1);
  }

  // The frame the icon shows: its index, or -1 for any other picture.
  int Frame() const {
    for (std::size_t i = 0; i < frames.size(); ++i)
      if (speaker->speakerRenderer->sprite == frames[i]) return static_cast<int>(i);
    return -1;
  }
  // The spelling as the child reads it: nothing while the bubble is hidden.
  std::string Bubble() const {
    return bubble->ActiveInHierarchy() ? speaker->itemText->text : std::string("(hidden)");
  }
  float BubbleScaleX() const { return bubble->GetTransform().LocalScale().x; }

  std::vector<SpritePtr> frames{MakeSprite("rest"), MakeSprite("talk1"), MakeSprite("talk2")};
  Speaker* speaker = nullptr;
  engine::SceneObject* bubble = nullptr;
};

TEST_F(SpeakerInCode, StartsResting) {
  EXPECT_EQ(Frame(), 0);
  EXPECT_EQ(Bubble(), "(hidden)");
  EXPECT_FLOAT_EQ(speaker->lScl.x, 0.1f);
  EXPECT_FLOAT_EQ(speaker->lScl.y, 0.9f);  // as the scene set the bubble
}

// ------------------------------------------------------------ the icon frames

struct TimelineCase {
  const char* name;
  bool tap;
  // The frame shown at 0.1, 0.3, 0.5, ... seconds after the Say or the tap.
  std::vector<int> frames;
};

void PrintTo(const TimelineCase& c, std::ostream* os) { *os << c.name; }

class SpeakerTimeline : public SpeakerInCode, public ::testing::WithParamInterface<TimelineCase> {};

TEST_P(SpeakerTimeline, FramesStepEveryFifthOfASecond) {
  speaker->Say("cat");
  if (GetParam().tap) {
    ASSERT_TRUE(WaitForHeard(1));
    game.Seconds(1);  // the Say's own animation is over
    poster->Tap();
  }
  std::vector<int> shown;
  game.Seconds(0.1);
  for (std::size_t i = 0; i < GetParam().frames.size(); ++i) {
    shown.push_back(Frame());
    game.Seconds(0.2);
  }
  EXPECT_EQ(shown, GetParam().frames);
  EXPECT_TRUE(game.LogContains("Saying cat"));
}

INSTANTIATE_TEST_SUITE_P(
    ThreeFrames, SpeakerTimeline,
    ::testing::Values(TimelineCase{"SayRunsOnceAndRests", false, {0, 1, 2, 0, 0}},
                      // The last frame holds 0.8 s (from 0.6 to 1.4) before resting.
                      TimelineCase{"TapHoldsTheLastFrame", true, {0, 1, 2, 2, 2, 2, 2, 0, 0}}));

// ------------------------------------------------------------ words and spellings

struct WordCase {
  const char* key;
  const char* spelling;  // in the bubble after a tap
  const char* sound;     // heard for the Say and again for the tap
};

void PrintTo(const WordCase& c, std::ostream* os) { *os << c.key; }

class SpeakerWords : public SpeakerInCode, public ::testing::WithParamInterface<WordCase> {};

TEST_P(SpeakerWords, TheBookSpecialWordsChangeSpellingAndSound) {
  const WordCase& c = GetParam();
  speaker->Say(c.key);
  ASSERT_TRUE(WaitForHeard(1));
  poster->Tap();
  game.Seconds(1);
  EXPECT_EQ(Bubble(), c.spelling);
  EXPECT_EQ(Heard(), (std::vector<std::string>{c.sound, c.sound}));
}

INSTANTIATE_TEST_SUITE_P(
    FixtureBook, SpeakerWords,
    ::testing::Values(WordCase{"cat", "cat", "cat"},
                      WordCase{"colour", "color", "color"},  // this book's special word
                      WordCase{"grey", "grey", "grey"}));    // another book's: the key stands

// ------------------------------------------------------------ the bubble

TEST_F(SpeakerInCode, ATapOpensTheBubbleThenFillsInTheSpelling) {
  speaker->Say("colour");
  ASSERT_TRUE(WaitForHeard(1));
  poster->Tap();
  EXPECT_EQ(Bubble(), "");
  EXPECT_NEAR(BubbleScaleX(), 0.1f, 1e-4);
  EXPECT_NEAR(bubble->GetTransform().LocalScale().y, 0.9f, 1e-4);
  game.Seconds(0.25);
  EXPECT_EQ(Bubble(), "");  // still opening
  EXPECT_GT(BubbleScaleX(), 0.1f);
  EXPECT_LT(BubbleScaleX(), 1);
  game.Seconds(0.35);
  EXPECT_EQ(Bubble(), "color");
  EXPECT_NEAR(BubbleScaleX(), 1, 1e-4);
  game.Seconds(3);
  EXPECT_EQ(Bubble(), "color");  // it stays open until the next question
  speaker->Say("cat");
  EXPECT_EQ(Bubble(), "(hidden)");
  EXPECT_EQ(speaker->itemText->text, "");
}

// A new Say or tap cancels what the last one started: the frame steps, the
// revert, and a bubble still opening (which would fill in its spelling late).
TEST_F(SpeakerInCode, ANewSayOrTapCancelsTheAnimationUnderWay) {
  speaker->Say("cat");
  ASSERT_TRUE(WaitForHeard(1));
  game.Seconds(1);

  poster->Tap();
  game.Seconds(0.3);  // frame 1, bubble half open
  speaker->Say("dog");
  EXPECT_EQ(Frame(), 0);
  EXPECT_EQ(Bubble(), "(hidden)");
  std::vector<int> shown;
  game.Seconds(0.1);
  for (int i = 0; i < 5; ++i) {
    shown.push_back(Frame());
    game.Seconds(0.2);
  }
  // The Say's own timeline, with no hold from the tap.
  EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 0, 0}));
  EXPECT_EQ(speaker->itemText->text, "");  // the cut bubble tween never filled it in

  poster->Tap();
  game.Seconds(0.3);
  poster->Tap();  // the bubble starts opening again
  EXPECT_NEAR(BubbleScaleX(), 0.1f, 1e-4);
  game.Seconds(0.3);
  EXPECT_EQ(Bubble(), "");  // the first tap's tween was stopped before its end
  game.Seconds(0.3);
  EXPECT_EQ(Bubble(), "dog");
}

// ------------------------------------------------------------ taps that do nothing

TEST_F(SpeakerInCode, ATapBeforeAnyWordDoesNothing) {
  poster->Tap();
  game.Seconds(0.5);
  EXPECT_EQ(Frame(), 0);
  EXPECT_EQ(Bubble(), "(hidden)");
  EXPECT_TRUE(Heard().empty());
}

TEST_F(SpeakerInCode, TapsWhileTheGameUiIsOffDoNothing) {
  speaker->Say("cat");
  ASSERT_TRUE(WaitForHeard(1));
  game.Seconds(1);
  WindowManager::Instance()->gameUIInteractionEnabled = false;
  poster->Tap();
  game.Seconds(0.3);
  EXPECT_EQ(Frame(), 0);
  EXPECT_EQ(Bubble(), "(hidden)");
  EXPECT_EQ(Heard().size(), 1u);

  WindowManager::Instance()->gameUIInteractionEnabled = true;
  poster->Tap();
  game.Seconds(0.3);
  EXPECT_EQ(Frame(), 1);
  EXPECT_EQ(Heard(), (std::vector<std::string>{"cat", "cat"}));
}

// ------------------------------------------------------------ sounds of earlier words

TEST_F(SpeakerInCode, TwoQuickQuestionsSayOnlyTheSecondWord) {
  speaker->Say("cat");
  speaker->Say("dog");
  // One animation runs: two would step the icon twice as fast.
  std::vector<int> shown;
  game.Seconds(0.1);
  for (int i = 0; i < 5; ++i) {
    shown.push_back(Frame());
    game.Seconds(0.2);
  }
  EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 0, 0}));
  ASSERT_TRUE(WaitForLoaded("cat"));
  ASSERT_TRUE(WaitForHeard(1));
  EXPECT_EQ(Heard(), (std::vector<std::string>{"dog"}));
}

// Each question's load is checked on arrival against the latest question, so
// an earlier word's sound that lands while the next word is asked is dropped.
TEST_F(SpeakerInCode, AnEarlierWordsSoundLandingAfterTheNextQuestionIsNeverSaid) {
  speaker->Say("slow");  // a long sound, still loading when the next question comes
  speaker->Say("dog");
  ASSERT_TRUE(WaitForLoaded("slow"));
  ASSERT_TRUE(WaitForHeard(1));
  EXPECT_EQ(Heard(), (std::vector<std::string>{"dog"}));
  poster->Tap();
  EXPECT_EQ(Heard(), (std::vector<std::string>{"dog", "dog"}));

  // The same word asked again around another: said once, for the last question.
  speaker->Say("cat");
  speaker->Say("slow");
  speaker->Say("cat");
  ASSERT_TRUE(WaitForHeard(3));
  EXPECT_EQ(Heard(), (std::vector<std::string>{"dog", "dog", "cat"}));
}

TEST_F(SpeakerInCode, ATapBeforeTheWordArrivesSaysNothingNotThePreviousWord) {
  speaker->Say("cat");
  ASSERT_TRUE(WaitForHeard(1));
  speaker->Say("dog");
  poster->Tap();  // dog's sound is still loading
  EXPECT_EQ(Heard(), (std::vector<std::string>{"cat"}));
  game.Seconds(0.3);
  EXPECT_EQ(Frame(), 1);  // the tap still animates and opens the bubble
  game.Seconds(0.3);
  EXPECT_EQ(Bubble(), "dog");
  ASSERT_TRUE(WaitForHeard(2));  // the question's own playback, once it came
  EXPECT_EQ(Heard(), (std::vector<std::string>{"cat", "dog"}));
  poster->Tap();
  EXPECT_EQ(Heard(), (std::vector<std::string>{"cat", "dog", "dog"}));
}

TEST_F(SpeakerInCode, AWordWithoutASoundIsShownAndAnimatedButNotSaid) {
  speaker->Say("cat");
  ASSERT_TRUE(WaitForHeard(1));
  speaker->Say("zebra");
  ASSERT_TRUE(game.WaitForLog("Speaker: no sound \"zebra\"", 5));
  const auto warnings = game.LogLines(engine::LogLevel::Warning);
  EXPECT_NE(std::find_if(warnings.begin(), warnings.end(),
                         [](const std::string& w) { return w.find("zebra") != std::string::npos; }),
            warnings.end());
  game.Seconds(1);
  poster->Tap();
  game.Seconds(0.3);
  EXPECT_EQ(Frame(), 1);
  game.Seconds(0.3);
  EXPECT_EQ(Bubble(), "zebra");
  EXPECT_EQ(Frame(), 2);
  game.Seconds(1);
  EXPECT_EQ(Frame(), 0);
  EXPECT_EQ(Heard(), (std::vector<std::string>{"cat"}));  // never cat again for zebra
  // The only error is the bundle's own line about the missing sound.
  for (const auto& e : game.LogLines(engine::LogLevel::Error))
    EXPECT_NE(e.find("no AudioClip named 'zebra'"), std::string::npos) << e;
}

TEST_F(SpeakerInCode, MissingSceneValuesAreLoggedAndTheRestWorks) {
  speaker->speakerFrames.clear();
  speaker->itemText = nullptr;
  speaker->Say("cat");
  ASSERT_TRUE(WaitForHeard(1));
  poster->Tap();
  game.Seconds(1);
  EXPECT_EQ(Heard(), (std::vector<std::string>{"cat", "cat"}));
  EXPECT_TRUE(bubble->ActiveInHierarchy());

  // A speaker that starts with nothing set says why.
  engine::SceneObject& bare = scene->CreateObject("Bare", nullptr, true);
  Speaker& empty = bare.AddComponent<Speaker>();
  game.Frames(1);
  EXPECT_TRUE(game.LogContains("Speaker: no textBase on Bare"));
  EXPECT_TRUE(game.LogContains("Speaker: no speakerFrames on Bare"));
  empty.Say("dog");
  ASSERT_TRUE(WaitForHeard(3));
  EXPECT_EQ(Heard().back(), "dog");
}

// ------------------------------------------------------------ the template

class SpeakerTemplate : public SpeakerTest {
 protected:
  SpeakerTemplate() : SpeakerTest(/*screen=*/true) {
    engine::SceneObject& canvas = scene->CreateObject("Canvas", nullptr, true);
    canvas.AddComponent<engine::Canvas>();
    std::shared_ptr<const engine::Template> made;
    bool came = false;
    AssetLoadingManager* loader = AssetLoadingManager::Instance();
    loader->LoadPrefabVariantAsset(*loader, "SpeakerButton", [&](auto t) {
      made = t;
      came = true;
    });
    EXPECT_TRUE(game.WaitUntil([&came] { return came; }, "the speaker template", 5));
    if (!made) return;
    // Placed where the template puts it, as a scene file's copy would be.
    const engine::Vector2 placed = made->Root().GetRectTransform()->AnchoredPosition();
    button = &scene->Instantiate(made->Root(), &canvas);
    button->GetRectTransform()->SetAnchoredPosition(placed);
    speaker = button->GetComponent<Speaker>();
    game.Frames(1);
  }

  engine::SceneObject* button = nullptr;
  Speaker* speaker = nullptr;
};

TEST_F(SpeakerTemplate, TheButtonSaysTheWordAndTheBubbleShowsItsSpelling) {
  ASSERT_NE(speaker, nullptr);
  ASSERT_EQ(speaker->speakerFrames.size(), 4u);
  for (const auto& frame : speaker->speakerFrames) EXPECT_NE(frame, nullptr);
  ASSERT_TRUE(speaker->speakerRenderer);
  ASSERT_TRUE(speaker->textBase);
  ASSERT_TRUE(speaker->itemText);
  EXPECT_EQ(speaker->speakerRenderer->sprite, speaker->speakerFrames[0]);
  EXPECT_FALSE(speaker->textBase->ActiveInHierarchy());
  // A child's finger fits: the button is at least 130 canvas units across.
  EXPECT_GE(button->GetRectTransform()->sizeDelta.x, 130);

  speaker->Say("colour");
  ASSERT_TRUE(WaitForHeard(1));
  ASSERT_TRUE(game.Tap("Canvas/SpeakerButton"));
  game.Seconds(0.3);
  EXPECT_EQ(speaker->speakerRenderer->sprite, speaker->speakerFrames[1]);
  game.Seconds(0.4);
  EXPECT_TRUE(speaker->textBase->ActiveInHierarchy());
  EXPECT_EQ(speaker->itemText->text, "color");
  EXPECT_EQ(Heard(), (std::vector<std::string>{"color", "color"}));

  // The picture of the open bubble at 1920x1080; WW_SPEAKER_SHOT keeps it.
  const char* keep = std::getenv("WW_SPEAKER_SHOT");
  const fs::path shot = keep ? fs::path(keep) : content.Path() / "speaker.png";
  ASSERT_TRUE(game.Screenshot(shot.string()));
  std::vector<std::uint8_t> rgba;
  int w = 0, h = 0;
  ASSERT_TRUE(game.App().GetPlatform()->Device().ReadPixels(rgba, w, h));
  ASSERT_EQ(w, 1920);
  const auto near = [&](int x, int y, std::uint32_t hex) {
    const std::size_t i =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) *
        4;
    const int want[3] = {static_cast<int>(hex >> 16), static_cast<int>((hex >> 8) & 0xff),
                         static_cast<int>(hex & 0xff)};
    for (int k = 0; k < 3; ++k)
      if (std::abs(static_cast<int>(rgba[i + static_cast<std::size_t>(k)]) - want[k]) > 24)
        return false;
    return true;
  };
  EXPECT_TRUE(near(150, 215, 0xFF6B6B)) << "the tomato button at the top left";
  EXPECT_TRUE(near(568, 80, 0xFFF4E0)) << "the cream bubble beside it";
}

}  // namespace
