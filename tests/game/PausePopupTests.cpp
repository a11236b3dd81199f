// The pause popup of the games and the settings popup of the level map in a
// headless scene: the switches as the player sees them, the music on the
// main camera, what reaches the save file, the notifications the buttons
// post, taps that must not count, and the pages the settings popup opens.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/GrownUpGate.h"
#include "core/WindowManager.h"
#include "engine/app/HeadlessPlatform.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/Mixer.h"
#include "engine/behaviour/Behaviour.h"
#include "engine/object/RectTransform.h"
#include "engine/object/Scene.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/scene/AssetLookup.h"
#include "engine/scene/AssetResolver.h"
#include "engine/scene/SceneBuilder.h"
#include "engine/scene/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "game/PausePopup.h"
#include "game/SettingsPopup.h"
#include "progress/SerialiseHelper.h"
#include "progress/UserDataManager.h"
#include "tests/fixtures/harness/GameHarness.h"

namespace {

namespace fs = std::filesystem;
using SpritePtr = std::shared_ptr<const engine::Sprite>;

// Each call makes the same plain 4 by 4 picture, so only the name tells two sprites apart; that is
// why the tests compare names and not pixels.
SpritePtr MakeSprite(const std::string& name) {
  return engine::Sprite::FromTexture(engine::Texture::Solid(4, 4, 0xffffffffu, name), name);
}

// Hears the popups' three notifications, with the data of each.
class Listener : public engine::Behaviour {
  ENGINE_COMPONENT(Listener)

 public:
  void Listen() {
    // The three handlers append to one list, so it keeps the order of arrival across all the
    // names. A test that expects a list of size 1 therefore also proves that neither of the other
    // two notifications was posted.
    for (const char* name : {"OnResumeGame", "OnReplayGame", "OnBackToMap"})
      Observe(name, [this](const engine::Notification& n) { heard.push_back(n); });
  }
  int Count(const std::string& name) const {
    int count = 0;
    // The comparison adds 0 or 1: with OnResumeGame and OnBackToMap heard, counting OnResumeGame
    // gives 1.
    for (const auto& n : heard) count += n.name == name;
    return count;
  }
  std::vector<engine::Notification> heard;
};

// The player record as the save file holds it now; none without a file.
std::optional<UserData> SavedRecord() {
  // The file is opened afresh at each call, so a test can ask before and after a step and compare.
  // Binary mode keeps the serialised bytes from being changed as text.
  std::ifstream in(UserDataManager::SaveFilePath(), std::ios::binary);
  if (!in) return std::nullopt;
  // The extra parentheses around the first iterator are needed: without them the line would
  // declare a function and read nothing. These iterators also keep whitespace bytes, which a
  // formatted read would skip.
  const SerialiseHelper::Bytes bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
  return SerialiseHelper::DeSerialise<UserData>(bytes);
}

// The common ground of the popup tests: a headless game with a camera that holds the tune, a
// listener and a player with a record. It builds no popup; the derived fixtures do that, in code
// or from a template.
class PopupTest : public ::testing::Test {
 protected:
  PopupTest() {
    engine::SceneObject& camera = scene.CreateObject("Main Camera");
    camera.AddComponent<engine::Camera>();
    camera.GetTransform().SetLocalPosition({0, 0, -10});
    music = &camera.AddComponent<engine::AudioSource>();
    // The tests start the tune themselves, so its position counts from a moment they choose.
    music->playOnAwake = false;
    music->loop = true;
    const int rate = game.App().GetMixer().Rate();
    // One channel at the mixer's own rate, 20 seconds long. The tests play a second or two of it,
    // so the loop never wraps and a later position is always the larger number.
    music->SetClip(engine::AudioClip::Create(
        "tune", 1, rate, std::vector<float>(static_cast<std::size_t>(rate) * 20, 0.1f)));
    listener = &scene.CreateObject("Controller").AddComponent<Listener>();
    listener->Listen();
    // A player with a save file, as after the boot.
    UserDataManager::LoadUserData(
        "kx1", [] {}, [] { UserDataManager::CreateNewUserData("kx1", 12, 11); });
    windows = WindowManager::Instance();
  }

  // This is the live record, not a copy: a flag set through it changes in memory at once, while
  // the save file stays as it was until something saves.
  UserData& Player() { return *UserDataManager::Instance()->currentUser; }
  // As a game pauses: popups take taps, the popup refreshes, then shows.
  void Open(PausePopup& popup) {
    windows->ShowPopup();
    // On a first opening this runs while the object is still inactive. The tests also call it on
    // an open popup, where it may change the pictures but must not start the opening again.
    popup.UpdateDisplay();
    popup.Owner().SetActive(true);
  }
  // The x axis stands for the whole popup: 0.1 at the start of an opening, 1 when it is fully
  // open.
  float Scale(const PausePopup& popup) const { return popup.Owner().GetTransform().LocalScale().x; }
  engine::HeadlessPlatform& Platform() {
    // The cast is unchecked and rests on the harness running the game on the headless platform,
    // whose list of opened addresses the page tests read.
    return static_cast<engine::HeadlessPlatform&>(*game.App().GetPlatform());
  }

  game::test::GameHarness game;
  // Members are initialised in the order they are declared, so this must stay below the game that
  // creates the scene. Both are ready before the constructor's body adds objects.
  engine::Scene& scene = game.CreateScene("Game");
  engine::AudioSource* music = nullptr;
  Listener* listener = nullptr;
  WindowManager* windows = nullptr;
};

// ---------------------------------------------------------------- built in code

// The popup with its four images and six pictures, as a scene would set it.
class CodePopupTest : public PopupTest {
 protected:
  // The base constructor has run by now, so the scene and the player exist, and the members below
  // already hold their initial values: Build can hand out the pictures and set the popup pointer.
  CodePopupTest() { Build(scene.CreateObject("Popup")); }

  // A template so that the settings popup gets exactly the same images and pictures. The result is
  // kept as a PausePopup pointer, so P has to be that class or one derived from it.
  template <class P = PausePopup>
  void Build(engine::SceneObject& object) {
    popup = &object.AddComponent<P>();
    popup->soundButtonImage = &scene.CreateObject("Sound", &object).AddComponent<engine::Image>();
    popup->musicButtonImage = &scene.CreateObject("Music", &object).AddComponent<engine::Image>();
    popup->soundTextSprite =
        &scene.CreateObject("SoundLabel", &object).AddComponent<engine::Image>();
    popup->musicTextSprite =
        &scene.CreateObject("MusicLabel", &object).AddComponent<engine::Image>();
    popup->spritesToToggle = pictures;
    // Hidden before the frame runs, so the popup has had no frame on screen when a test opens it
    // and the first opening starts from the closed state.
    object.SetActive(false);
    game.Frames(1);
  }

  // The picture an image shows, by name; "" for none.
  static std::string Shown(const engine::Handle<engine::Image>& image) {
    return image->sprite ? image->sprite->Name() : std::string();
  }

  // The position carries the meaning: on before off, first the sound button at 0 and 1, then the
  // music button at 2 and 3, then the labels at 4 and 5, which both switches share. Reordering
  // them would show the wrong picture.
  std::vector<SpritePtr> pictures{MakeSprite("soundOn"), MakeSprite("soundOff"),
                                  MakeSprite("musicOn"), MakeSprite("musicOff"),
                                  MakeSprite("labelOn"), MakeSprite("labelOff")};
  PausePopup* popup = nullptr;
};

TEST_F(CodePopupTest, TheSwitchesShowThePlayersFlags) {
  struct Case {
    bool sound, music;
    const char *soundButton, *soundLabel, *musicButton, *musicLabel;
  };
  // Both labels draw on the same two pictures, so labels mixed up between the switches would go
  // unseen in the first and last rows; the two rows with unlike flags catch that.
  const Case cases[] = {
      {true, true, "soundOn", "labelOn", "musicOn", "labelOn"},
      {true, false, "soundOn", "labelOn", "musicOff", "labelOff"},
      {false, true, "soundOff", "labelOff", "musicOn", "labelOn"},
      {false, false, "soundOff", "labelOff", "musicOff", "labelOff"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "sound " << c.sound << ", music " << c.music);
    Player().isSoundEnabled = c.sound;
    Player().isMusicEnabled = c.music;
    popup->UpdateDisplay();
    EXPECT_EQ(Shown(popup->soundButtonImage), c.soundButton);
    EXPECT_EQ(Shown(popup->soundTextSprite), c.soundLabel);
    EXPECT_EQ(Shown(popup->musicButtonImage), c.musicButton);
    EXPECT_EQ(Shown(popup->musicTextSprite), c.musicLabel);
  }
}

TEST_F(CodePopupTest, OpensOnceAndARefreshOfTheOpenPopupOnlyChangesTheSwitches) {
  Open(*popup);
  // No frame has run since the opening began, so this is its exact starting scale; 0.6 seconds
  // later it has ended.
  EXPECT_FLOAT_EQ(Scale(*popup), 0.1f);
  game.Seconds(0.6);
  EXPECT_FLOAT_EQ(Scale(*popup), 1.0f);

  // The flag is changed in the record, not through the popup's own toggle, so the new picture can
  // only come from the refresh reading the record again.
  Player().isSoundEnabled = false;
  popup->UpdateDisplay();
  game.Frames(1);
  EXPECT_FLOAT_EQ(Scale(*popup), 1.0f);  // no second opening from 0.1
  EXPECT_EQ(Shown(popup->soundButtonImage), "soundOff");
}

TEST_F(CodePopupTest, ClosingShrinksAndHidesAndAReopeningIsNotHiddenByIt) {
  Open(*popup);
  game.Seconds(0.6);
  popup->Disappear();
  game.Seconds(0.4);  // ease-in-back: a little swell first, then the shrink
  EXPECT_LT(Scale(*popup), 0.9f);
  // At 0.4 seconds the popup is smaller but still active, since it is hidden only when the closing
  // ends. A further 0.2 seconds passes the half second, and the scale is then back at 0.1, ready
  // for the next opening.
  EXPECT_TRUE(popup->Owner().ActiveSelf());
  game.Seconds(0.2);
  EXPECT_FALSE(popup->Owner().ActiveSelf());
  EXPECT_FLOAT_EQ(Scale(*popup), 0.1f);

  // Paused again while the closing is still running: it stays open.
  Open(*popup);
  game.Seconds(0.6);
  popup->Disappear();
  // The popup is reopened 0.2 seconds into the half-second closing. The old closing would have
  // hidden it about 0.3 seconds later, so waiting a full second shows that it no longer acts.
  game.Seconds(0.2);
  Open(*popup);
  game.Seconds(1.0);
  EXPECT_TRUE(popup->Owner().ActiveSelf());
  EXPECT_FLOAT_EQ(Scale(*popup), 1.0f);
}

TEST_F(CodePopupTest, MusicOffPausesTheCamerasTuneAndOnResumesItWhereItStopped) {
  music->Play();
  game.Seconds(1.0);
  Open(*popup);

  popup->ToggleMusic();
  EXPECT_FALSE(Player().isMusicEnabled);
  EXPECT_TRUE(music->IsPaused());
  // The position is taken in samples, which allows an exact comparison: a whole second of game
  // time must not move it by a single one.
  const std::int64_t stoppedAt = music->TimeSamples();
  EXPECT_GT(stoppedAt, 0);
  game.Seconds(1.0);
  EXPECT_EQ(music->TimeSamples(), stoppedAt);
  EXPECT_EQ(Shown(popup->musicButtonImage), "musicOff");

  popup->ToggleMusic();
  EXPECT_TRUE(Player().isMusicEnabled);
  EXPECT_TRUE(music->IsPlaying());
  EXPECT_EQ(music->TimeSamples(), stoppedAt);  // not from the start
  // No game time passed between the second toggle and the check above, so the position could be
  // compared for equality. Only from here may the tune move on.
  game.Seconds(0.5);
  EXPECT_GT(music->TimeSamples(), stoppedAt);
  EXPECT_EQ(Shown(popup->musicButtonImage), "musicOn");
}

TEST_F(CodePopupTest, SoundOffThenResumeWritesTheSwitchToTheSaveFile) {
  // Puts a record with the sound on into the file first. Without it there would be no earlier
  // state against which to show that the toggle leaves the file alone and that Resume is what
  // writes it.
  ASSERT_TRUE(UserDataManager::SaveUserData());
  Open(*popup);
  popup->ToggleSound();
  EXPECT_FALSE(Player().isSoundEnabled);
  ASSERT_TRUE(SavedRecord());
  EXPECT_TRUE(SavedRecord()->isSoundEnabled);  // the switch alone writes nothing

  popup->Resume();
  const std::optional<UserData> saved = SavedRecord();
  ASSERT_TRUE(saved);
  EXPECT_FALSE(saved->isSoundEnabled);
  EXPECT_TRUE(saved->isMusicEnabled);
}

TEST_F(CodePopupTest, EachButtonPostsItsNotificationOnceWithItsData) {
  struct Case {
    std::function<void(PausePopup&)> tap;
    const char* name;
    std::optional<engine::NotificationData> data;
    bool closes;
  };
  // An empty data field is a demand too: the notification must then carry no data at all. Replay
  // is the one button that leaves the popup open.
  const Case cases[] = {
      {[](PausePopup& p) { p.Resume(); }, "OnResumeGame", std::nullopt, true},
      {[](PausePopup& p) { p.Reload(); }, "OnReplayGame", std::nullopt, false},
      {[](PausePopup& p) { p.BackToMap(); }, "OnBackToMap",
       engine::NotificationData{{"name", "none"}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    listener->heard.clear();
    Open(*popup);
    game.Seconds(0.6);
    c.tap(*popup);
    ASSERT_EQ(listener->heard.size(), 1u);
    EXPECT_EQ(listener->heard[0].name, c.name);
    EXPECT_EQ(listener->heard[0].data, c.data);
    // The accepted tap turns the flag off at once, before any closing has run. This is what stops
    // a second tap during the closing half second; the next Open sets it again through ShowPopup.
    EXPECT_FALSE(windows->gamePopupInteractionEnabled);
    game.Seconds(0.6);
    EXPECT_EQ(popup->Owner().ActiveSelf(), !c.closes);
    popup->Owner().SetActive(false);
    popup->Disappear();  // a replay leaves with the scene; close it for the next case
    game.Seconds(0.6);
  }
}

TEST_F(CodePopupTest, ButtonsWaitForThePopupFlag) {
  ASSERT_TRUE(UserDataManager::SaveUserData());
  // The raw bytes are kept, not the decoded record, so a change anywhere in the file would show.
  // Reading inside a lambda closes the stream before the buttons are tried.
  const std::string savedBefore = [] {
    std::ifstream in(UserDataManager::SaveFilePath(), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }();
  music->Play();
  popup->UpdateDisplay();
  windows->gamePopupInteractionEnabled = false;
  Player().isSoundEnabled = false;  // changed but not saved: a save would show it

  popup->ToggleMusic();
  popup->ToggleSound();
  popup->Resume();
  popup->Reload();
  popup->BackToMap();

  EXPECT_TRUE(Player().isMusicEnabled);
  // The test itself set this to false just before, so a toggle that got through would have turned
  // it back to true.
  EXPECT_FALSE(Player().isSoundEnabled);
  EXPECT_TRUE(music->IsPlaying());
  EXPECT_TRUE(listener->heard.empty());
  std::ifstream in(UserDataManager::SaveFilePath(), std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()),
            savedBefore);
}

TEST_F(CodePopupTest, AClosingButtonActsOnceAndTheSwitchesKeepWorking) {
  const auto resume = [](PausePopup& p) { p.Resume(); };
  const auto map = [](PausePopup& p) { p.BackToMap(); };
  const auto replay = [](PausePopup& p) { p.Reload(); };
  struct Case {
    const char* what;
    std::vector<std::function<void(PausePopup&)>> taps;
    const char* heard;
  };
  // In each row the first tap wins and the second must stay silent, also when the first is a
  // replay, which does not close the popup.
  const Case cases[] = {
      {"Resume twice", {resume, resume}, "OnResumeGame"},
      {"Resume then map", {resume, map}, "OnResumeGame"},
      {"map then resume", {map, resume}, "OnBackToMap"},
      {"replay then map", {replay, map}, "OnReplayGame"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    listener->heard.clear();
    Open(*popup);
    game.Seconds(0.6);
    // Toggles may be tapped again and again: they do not close the popup.
    const bool sound = Player().isSoundEnabled;
    // Three toggles amount to one change. The flag carries over from row to row, so the check
    // compares with the value read just before: true becomes false in one row, and false becomes
    // true in the next.
    popup->ToggleSound();
    popup->ToggleSound();
    popup->ToggleSound();
    EXPECT_EQ(Player().isSoundEnabled, !sound);
    for (const auto& tap : c.taps) {
      tap(*popup);
      game.Seconds(0.1);  // within the closing half second
    }
    ASSERT_EQ(listener->heard.size(), 1u);
    EXPECT_EQ(listener->heard[0].name, c.heard);
    // The replay row leaves the popup open, so it is closed here by hand. The wait then lets the
    // closing finish, and the next row starts from a hidden popup.
    popup->Disappear();
    game.Seconds(0.6);
  }
}

TEST_F(CodePopupTest, MissingPicturesOrImagesAreLoggedNotRead) {
  // Three pictures would still cover the sound button, at 0 and 1, yet the refresh is expected to
  // set none at all: an incomplete list is refused as a whole.
  popup->spritesToToggle.resize(3);
  popup->UpdateDisplay();
  EXPECT_TRUE(game.LogContains("spritesToToggle"));
  EXPECT_EQ(Shown(popup->soundButtonImage), "");

  popup->spritesToToggle = pictures;
  // A missing image is treated more mildly than a short list: it is logged by its field name, and
  // the other images still get their pictures.
  popup->musicTextSprite = nullptr;
  popup->UpdateDisplay();
  EXPECT_TRUE(game.LogContains("no musicTextSprite"));
  EXPECT_EQ(Shown(popup->soundButtonImage), "soundOn");
}

// ---------------------------------------------------------------- pages

TEST(SettingsPages, TheBookIdChoosesTheLinesPage) {
  using Page = SettingsPopup::Page;
  // The id counts as the KX line when it contains the letters kx together, in either case and at
  // any place: "KX1" and "bookKx" do, while "k-x" does not and gets the RV page, as "rv1" does.
  struct Case {
    const char* bookId;
    Page page;
    const char* setting;
  };
  // Compared as objects, so the choice shows even when two lines share a page.
  const Case cases[] = {
      {"KX1", Page::eula, SettingsPopup::kEULA_KX_URL},
      {"kx1", Page::eula, SettingsPopup::kEULA_KX_URL},
      {"bookKx", Page::credits, SettingsPopup::kCredit_KX_URL},
      {"kx1", Page::credits, SettingsPopup::kCredit_KX_URL},
      {"rv1", Page::eula, SettingsPopup::kEULA_RV_URL},
      {"rv1", Page::credits, SettingsPopup::kCredit_RV_URL},
      {"k-x", Page::credits, SettingsPopup::kCredit_RV_URL},
      {"", Page::eula, SettingsPopup::kEULA_RV_URL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bookId);
    // Comparing addresses asks PageSetting to return the constants themselves; a copy with the
    // same text would fail here.
    EXPECT_EQ(static_cast<const void*>(SettingsPopup::PageSetting(c.bookId, c.page)),
              static_cast<const void*>(c.setting));
  }
}

TEST(SettingsPages, TheBooksSettingsChooseOverItsIdAndOpenNoOtherScheme) {
  using Page = SettingsPopup::Page;
  struct Case {
    const char* bookId;
    const char* licence;  // the settings' values; nullptr: not there
    const char* credits;
    Page page;
    std::string opens;  // "" when refused
  };
  // The words "kx" and "rv" pick the page of that line, whatever the book's id. Other text is a
  // path or a web address and comes back unchanged, while the file and javascript schemes are
  // refused. A setting that is not there falls back to the id, separately for each page.
  const std::vector<Case> cases = {
      {"zz1", nullptr, nullptr, Page::eula, SettingsPopup::kEULA_RV_URL},
      {"kx1", nullptr, nullptr, Page::credits, SettingsPopup::kCredit_KX_URL},
      {"zz1", "kx", "kx", Page::eula, SettingsPopup::kEULA_KX_URL},
      {"zz1", "kx", "kx", Page::credits, SettingsPopup::kCredit_KX_URL},
      {"kx1", "rv", nullptr, Page::eula, SettingsPopup::kEULA_RV_URL},
      // Only the page asked for comes from the settings.
      {"kx1", "rv", nullptr, Page::credits, SettingsPopup::kCredit_KX_URL},
      {"zz1", "Pages/zz1-licence.html", nullptr, Page::eula, "Pages/zz1-licence.html"},
      {"zz1", nullptr, "https://example.org/zz1/credits", Page::credits,
       "https://example.org/zz1/credits"},
      {"zz1", "http://example.org/eula", nullptr, Page::eula, "http://example.org/eula"},
      {"zz1", "file:///etc/passwd", nullptr, Page::eula, ""},
      {"zz1", "javascript:alert(1)", nullptr, Page::eula, ""},
      {"zz1", nullptr, "", Page::credits, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.bookId) + " " + (c.licence ? c.licence : "-") + " " +
                 (c.credits ? c.credits : "-"));
    DataParser::Settings settings;
    // A null value adds no entry at all, so the fallback to the book's id is tried with the key
    // really absent from the settings.
    if (c.licence) settings[std::string(GameManager::LICENCE_PAGE)] = SettingValue::Text(c.licence);
    if (c.credits) settings[std::string(GameManager::CREDITS_PAGE)] = SettingValue::Text(c.credits);
    std::string error;
    EXPECT_EQ(SettingsPopup::PageFor(settings, c.bookId, c.page, error), c.opens);
    // An error text and a page exclude each other: a refusal must give its reason, and a page that
    // opens must leave the error untouched.
    EXPECT_EQ(error.empty(), !c.opens.empty()) << error;
  }
}

TEST(SettingsPages, APathIsAResourcePageAndAnAddressOpensAsItIs) {
  const fs::path resources = "/opt/word works/resources";
  struct Case {
    const char* setting;
    const char* url;  // "" when refused
  };
  // A path is joined to the resources folder, "." steps are dropped and spaces become %20.
  // "Pages/../../secret.html" goes one step down and two up, so it ends above the folder and is
  // refused. A full file address passes unchanged here; turning one down is the work of PageFor,
  // which a book's setting has to go through first.
  const Case cases[] = {
      {"Pages/credits.html", "file:///opt/word%20works/resources/Pages/credits.html"},
      {"Pages/./licence.html", "file:///opt/word%20works/resources/Pages/licence.html"},
      {"https://example.org/credits?a=1#top", "https://example.org/credits?a=1#top"},
      {"file:///somewhere/page.html", "file:///somewhere/page.html"},
      {"../secret.html", ""},
      {"Pages/../../secret.html", ""},
      {"/etc/passwd", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    std::string error;
    EXPECT_EQ(SettingsPopup::PageUrl(c.setting, resources, error), c.url);
    EXPECT_EQ(error.empty(), *c.url != '\0');
  }

  // A relative resources folder is made absolute: the browser has no working folder.
  std::string error;
  // Only the two ends of the address are checked, because the middle is the working folder of the
  // run, which the test cannot know.
  const std::string url = SettingsPopup::PageUrl("Pages/credits.html", "res", error);
  EXPECT_TRUE(url.starts_with("file:///")) << url;
  EXPECT_TRUE(url.ends_with("/res/Pages/credits.html")) << url;
}

// The base constructor has already built a plain pause popup. This one builds a second object and
// points the inherited popup at it, so Open, Shown and the rest act on the settings popup; the
// first stays hidden in the scene.
class SettingsPopupTest : public CodePopupTest {
 protected:
  SettingsPopupTest() { Build<SettingsPopup>(scene.CreateObject("Settings")); }
  // The unchecked cast holds because the constructor's Build put a SettingsPopup behind the
  // pointer.
  SettingsPopup& Settings() { return static_cast<SettingsPopup&>(*popup); }
};

TEST_F(SettingsPopupTest, OpensTheBookLinesPagesInTheBrowser) {
  struct Case {
    const char* bookId;
    const char* eula;
    const char* credits;
  };
  const Case cases[] = {
      {"KX1", SettingsPopup::kEULA_KX_URL, SettingsPopup::kCredit_KX_URL},
      {"kx1", SettingsPopup::kEULA_KX_URL, SettingsPopup::kCredit_KX_URL},
      {"rv1", SettingsPopup::kEULA_RV_URL, SettingsPopup::kCredit_RV_URL},
  };
  Open(*popup);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bookId);
    // The popup stays open while the book changes, so this also shows that the id is read at the
    // tap and not kept from the opening.
    Player().bookId = c.bookId;
    std::string error;
    const std::string resources = game.App().ResourcesFolder();
    const std::vector<std::string> expected = {SettingsPopup::PageUrl(c.eula, resources, error),
                                               SettingsPopup::PageUrl(c.credits, resources, error)};
    // The platform's list keeps growing over the rows, so each row compares only the part added
    // after this point.
    const std::size_t before = Platform().OpenedUrls().size();
    Settings().ReadEula();
    EXPECT_EQ(Platform().OpenedUrls().size(), before) << "nothing opens before the gate";
    // Each of the two pages raises a gate of its own, so it has to be answered once for each; one
    // answer does not open the way for the next page.
    ASSERT_TRUE(game.AnswerGate());
    Settings().ReadCredits();
    ASSERT_TRUE(game.AnswerGate());
    const std::vector<std::string> opened(
        Platform().OpenedUrls().begin() + static_cast<std::ptrdiff_t>(before),
        Platform().OpenedUrls().end());
    EXPECT_EQ(opened, expected);
  }
  // The pages stay open beside the popup, which still takes taps.
  EXPECT_TRUE(windows->gamePopupInteractionEnabled);
  EXPECT_TRUE(listener->heard.empty());

  windows->gamePopupInteractionEnabled = false;
  const std::size_t before = Platform().OpenedUrls().size();
  Settings().ReadEula();
  Settings().ReadCredits();
  // With the flag off the tap stops before the gate: it does not appear, and so there is nothing
  // to answer here.
  EXPECT_FALSE(GrownUpGate::IsOpenIn(game.App().GetWorld()));
  EXPECT_EQ(Platform().OpenedUrls().size(), before);
}

TEST_F(SettingsPopupTest, TheBooksSettingsChooseThePageAndAFileAddressStaysShut) {
  Open(*popup);
  Player().bookId = "zz1";
  auto& settings = GameManager::Instance()->settings;
  settings[std::string(GameManager::LICENCE_PAGE)] = SettingValue::Text("kx");
  settings[std::string(GameManager::CREDITS_PAGE)] = SettingValue::Text("file:///etc/passwd");
  std::string error;
  const std::string resources = game.App().ResourcesFolder();
  const std::size_t before = Platform().OpenedUrls().size();
  Settings().ReadEula();
  ASSERT_TRUE(game.AnswerGate());
  Settings().ReadCredits();
  // The gate comes up for the refused page as well. The refusal shows only afterwards, as the log
  // line and as a single opened address where two were asked for.
  ASSERT_TRUE(game.AnswerGate());
  const std::vector<std::string> opened(
      Platform().OpenedUrls().begin() + static_cast<std::ptrdiff_t>(before),
      Platform().OpenedUrls().end());
  // The id "zz1" alone would lead to the RV page, so the KX page here can only come from the
  // book's setting.
  EXPECT_EQ(opened, std::vector<std::string>{
                        SettingsPopup::PageUrl(SettingsPopup::kEULA_KX_URL, resources, error)});
  EXPECT_TRUE(
      game.LogContains("SettingsPopup: the book's \"creditsPage\" is \"file:///etc/passwd\""));
  // The entries were put into the game manager's own settings through a reference, so they are
  // taken out again once the checks are done.
  settings.erase(std::string(GameManager::LICENCE_PAGE));
  settings.erase(std::string(GameManager::CREDITS_PAGE));
}

TEST_F(SettingsPopupTest, ThePagesOfTheBuildAreShippedAndOpenAsFiles) {
  // Made absolute because the opened address is absolute too, and the last check compares the two
  // as text.
  const fs::path resources = fs::absolute(game.App().ResourcesFolder());
  Open(*popup);
  for (const char* bookId : {"kx1", "rv1"}) {
    SCOPED_TRACE(bookId);
    Player().bookId = bookId;
    for (auto page : {SettingsPopup::Page::eula, SettingsPopup::Page::credits}) {
      const std::string setting = SettingsPopup::PageSetting(bookId, page);
      if (setting.find("://") != std::string::npos) continue;  // a web address of the build
      EXPECT_TRUE(fs::is_regular_file(resources / setting)) << setting;
      page == SettingsPopup::Page::eula ? Settings().ReadEula() : Settings().ReadCredits();
      ASSERT_TRUE(game.AnswerGate());
      ASSERT_FALSE(Platform().OpenedUrls().empty());
      // The absolute path brings its own leading slash, which gives the three slashes of a file
      // address. Normalising matches the way PageUrl drops "." steps.
      EXPECT_EQ(Platform().OpenedUrls().back(),
                "file://" + (resources / setting).lexically_normal().generic_string());
    }
  }
}

// ---------------------------------------------------------------- the templates

class TemplatePopupTest : public PopupTest {
 protected:
  TemplatePopupTest() {
    // The name matters: Path starts every button's path with "Canvas/", and the taps find their
    // targets that way.
    engine::SceneObject& canvas = scene.CreateObject("Canvas", nullptr, true);
    canvas.AddComponent<engine::Canvas>();
    canvasObject = &canvas;
  }

  // The popup from its template, under the canvas, closed as a scene holds it.
  [[nodiscard]] testing::AssertionResult Instance(const std::string& name) {
    const engine::AssetRef ref{"animassets.hd", name};
    bool done = false;
    std::vector<std::string> errors;
    std::shared_ptr<const engine::Template> found;
    // The answer may come some frames later and is written into the locals above by reference, so
    // nothing may look at them before the wait below has ended.
    game.App().GetAssetResolver().Resolve(
        {{ref, typeid(engine::Template)}},
        [&](std::shared_ptr<engine::AssetTable> table, std::vector<std::string> errs) {
          done = true;
          errors = std::move(errs);
          std::string unused;
          if (errors.empty())
            found = std::static_pointer_cast<const engine::Template>(
                table->Find(ref, typeid(engine::Template), unused));
        });
    // A wait that runs out is itself a failed assertion result, so it is passed on as it is and
    // the test reports which template was awaited.
    if (auto waited = game.WaitUntil([&] { return done; }, "the template " + name); !waited)
      return waited;
    // The template is looked up only when no errors came back, so an empty pointer covers both a
    // failed load and a failed lookup; the message lists whatever errors there were.
    if (!found) {
      std::string all;
      for (const auto& e : errors) all += e + "\n";
      return testing::AssertionFailure() << name << " did not load:\n" << all;
    }
    engine::SceneObject& object = scene.Instantiate(found->Root(), canvasObject);
    object.SetActive(false);
    // For the settings template this finds the derived SettingsPopup through its base class, which
    // the last test confirms with a dynamic_cast.
    popup = object.GetComponent<PausePopup>();
    if (!popup) return testing::AssertionFailure() << name << " has no popup component";
    game.Frames(1);
    return testing::AssertionSuccess();
  }
  void OpenAndWait() {
    Open(*popup);
    game.Seconds(0.6);
  }
  std::string Path(const std::string& child) const {
    // The name is taken from the instance, so the path stays right even if it differs from the
    // template's name.
    return "Canvas/" + popup->Owner().Name() + "/" + child;
  }
  // Where a screenshot goes when the run asks for pictures; none otherwise.
  static std::optional<std::string> ShotFile(const std::string& name) {
    const char* folder = std::getenv("WW_POPUP_SHOTS");
    if (!folder || !*folder) return std::nullopt;
    return (fs::path(folder) / name).string();
  }

  engine::SceneObject* canvasObject = nullptr;
  // Null until Instance has succeeded. OpenAndWait and Path both use it, so each test has to
  // assert Instance first.
  PausePopup* popup = nullptr;
};

TEST_F(TemplatePopupTest, PauseButtonsAreBigAndEachTapReachesThePopup) {
  ASSERT_TRUE(Instance("PausePopup"));
  for (const char* b :
       {"SoundButton", "MusicButton", "ResumeButton", "ReplayButton", "MapButton"}) {
    SCOPED_TRACE(b);
    engine::SceneObject* button = game.Find(Path(b));
    ASSERT_NE(button, nullptr);
    ASSERT_NE(button->GetComponent<engine::Button>(), nullptr);
    const engine::Vector2 size = button->GetRectTransform()->Size();
    EXPECT_GE(size.x, 172.0f);
    EXPECT_GE(size.y, 172.0f);
  }
  music->Play();
  OpenAndWait();
  if (auto file = ShotFile("pause-on.png")) {
    ASSERT_TRUE(game.Screenshot(*file));
  }

  // The taps go through the scene by path, where the tests built in code call the popup's methods
  // directly. This tries the template's own link from each button to its method.
  ASSERT_TRUE(game.Tap(Path("SoundButton")));
  ASSERT_TRUE(game.Tap(Path("MusicButton")));
  EXPECT_FALSE(Player().isSoundEnabled);
  EXPECT_FALSE(Player().isMusicEnabled);
  EXPECT_TRUE(music->IsPaused());
  // The template brings its own pictures, whose names are not known here, so they are compared by
  // position: 1 is the sound button off and 5 the label off.
  EXPECT_EQ(popup->soundButtonImage->sprite, popup->spritesToToggle[1]);
  EXPECT_EQ(popup->musicTextSprite->sprite, popup->spritesToToggle[5]);
  if (auto file = ShotFile("pause-off.png")) {
    ASSERT_TRUE(game.Screenshot(*file));
  }

  // A double tap on resume, then map within the closing: one resume only.
  ASSERT_TRUE(game.Tap(Path("ResumeButton")));
  ASSERT_TRUE(game.Tap(Path("ResumeButton")));
  ASSERT_TRUE(game.Tap(Path("MapButton")));
  EXPECT_EQ(listener->Count("OnResumeGame"), 1);
  EXPECT_EQ(listener->Count("OnBackToMap"), 0);
  // No save was asked for in this test, so the file with the sound off comes from the accepted
  // Resume.
  ASSERT_TRUE(SavedRecord());
  EXPECT_FALSE(SavedRecord()->isSoundEnabled);
  game.Seconds(0.6);
  EXPECT_FALSE(popup->Owner().ActiveSelf());

  OpenAndWait();
  ASSERT_TRUE(game.Tap(Path("ReplayButton")));
  ASSERT_TRUE(game.Tap(Path("MapButton")));
  // The listener is not cleared in between, so these counts cover the whole test: the map button
  // was tapped during both closings and never got through.
  EXPECT_EQ(listener->Count("OnReplayGame"), 1);
  EXPECT_EQ(listener->Count("OnBackToMap"), 0);
  // Checked last, after each of the five buttons has been tapped, so a complaint about any one of
  // them would be in the log by now.
  EXPECT_FALSE(game.LogContains("has no operation"));
}

TEST_F(TemplatePopupTest, TheMapsSettingsPopupHasNoReplayOrMapButAllItsButtonsWork) {
  ASSERT_TRUE(Instance("SettingsPopup"));
  ASSERT_NE(dynamic_cast<SettingsPopup*>(popup), nullptr);
  // Absence is part of the layout: the popup class has Reload and BackToMap, but the level map's
  // popup offers no button for them.
  EXPECT_EQ(game.Find(Path("ReplayButton")), nullptr);
  EXPECT_EQ(game.Find(Path("MapButton")), nullptr);
  for (const char* b :
       {"SoundButton", "MusicButton", "ResumeButton", "LicenceButton", "CreditsButton"}) {
    SCOPED_TRACE(b);
    engine::SceneObject* button = game.Find(Path(b));
    ASSERT_NE(button, nullptr);
    ASSERT_NE(button->GetComponent<engine::Button>(), nullptr);
    EXPECT_GE(button->GetRectTransform()->Size().x, 172.0f);
  }
  Player().bookId = "kx1";
  OpenAndWait();
  if (auto file = ShotFile("settings.png")) {
    ASSERT_TRUE(game.Screenshot(*file));
  }

  std::string error;
  const std::string resources = game.App().ResourcesFolder();
  ASSERT_TRUE(game.Tap(Path("LicenceButton")));
  ASSERT_TRUE(game.AnswerGate());
  ASSERT_TRUE(game.Tap(Path("CreditsButton")));
  ASSERT_TRUE(game.AnswerGate());
  // The whole list is compared, with no starting point subtracted, so it also proves that nothing
  // was opened before these two taps.
  EXPECT_EQ(Platform().OpenedUrls(),
            (std::vector<std::string>{
                SettingsPopup::PageUrl(SettingsPopup::kEULA_KX_URL, resources, error),
                SettingsPopup::PageUrl(SettingsPopup::kCredit_KX_URL, resources, error)}));
  // Tapped after both pages have opened, which shows that neither the gate nor a page leaves the
  // popup deaf to further taps.
  ASSERT_TRUE(game.Tap(Path("SoundButton")));
  EXPECT_FALSE(Player().isSoundEnabled);
  ASSERT_TRUE(game.Tap(Path("ResumeButton")));
  ASSERT_TRUE(game.Tap(Path("ResumeButton")));
  EXPECT_EQ(listener->Count("OnResumeGame"), 1);
  EXPECT_FALSE(game.LogContains("has no operation"));
}

}  // namespace
