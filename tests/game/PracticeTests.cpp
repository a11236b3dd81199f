// The practice scene as shipped, with the kx1 book: the units listed by the
// player's place, the cards and their words (special spellings included),
// taps that say a word and cut off the word before, the list scrolled by a
// finger that starts on a card, and the way in from the map and back. A
// probe scene feeds the real templates in an order and at times of the
// test's choosing to check when the list is built and what bad level lines do.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "assets/AssetLoadingManager.h"
#include "core/AudioManager.h"
#include "core/GameManager.h"
#include "core/LevelLine.h"
#include "core/Sound.h"
#include "core/WindowManager.h"
#include "engine/app/Application.h"
#include "engine/audio/AudioSource.h"
#include "engine/object/RectTransform.h"
#include "engine/object/Scene.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "progress/UserData.h"
#include "progress/UserDataManager.h"
#include "scenes/PracticeCard.h"
#include "scenes/PracticeLine.h"
#include "scenes/PracticeScene.h"
#include "tests/fixtures/harness/GameHarness.h"

namespace {

using game::test::GameHarness;
using game::test::HarnessOptions;
using Scenes = WindowManager::GameScenes;

constexpr const char* kContent = "Canvas/List/Content";

HarnessOptions Kx1(bool screen, int width = 1920, int height = 1080) {
  HarnessOptions options;
  options.book = "kx1";
  options.screen = screen;
  options.screenWidth = width;
  options.screenHeight = height;
  return options;
}

// The node indices of kx1's unit lines, and of its reviews.
const std::vector<int> kUnitNodes = {0, 1, 2, 4, 5, 6, 8, 9, 10};
const std::vector<int> kReviewNodes = {3, 7, 11};

class PracticeTest : public ::testing::Test {
 protected:
  explicit PracticeTest(HarnessOptions options = Kx1(false)) : game(options) {}

  void SetUp() override {
    game.Boot();
    ASSERT_TRUE(game.WaitForScene("Intro"));
    ASSERT_TRUE(SceneChangeDone());
    ASSERT_NE(Record(), nullptr);
  }

  static UserData* Record() {
    UserDataManager* users = UserDataManager::Instance();
    return users && users->currentUser ? &*users->currentUser : nullptr;
  }

  ::testing::AssertionResult SceneChangeDone() {
    return game.WaitUntil([this] { return !game.App().GetTransition().IsRunning(); },
                          "the end of the scene change");
  }

  // Opens the practice scene for a player whose next node is `currentUnit`
  // and waits for the list and every card's sound and picture.
  void Open(int currentUnit) {
    Record()->currentUnit = currentUnit;
    WindowManager::ChangeScene(Scenes::practice);
    ASSERT_TRUE(game.WaitForScene("Practice"));
    ASSERT_TRUE(SceneChangeDone());
    ASSERT_NE(Scene(), nullptr);
    ASSERT_TRUE(game.WaitUntil([this] { return Scene()->IsBuilt(); }, "the practice list"));
    ASSERT_TRUE(game.WaitUntil(
        [this] {
          for (PracticeCard* card : Cards())
            if (!card->ItemSound()) return false;
          return true;
        },
        "every card's sound"));
    game.Frames(2);
  }

  PracticeScene* Scene() const {
    engine::SceneObject* o = game.Find("PracticeScene");
    return o ? o->GetComponent<PracticeScene>() : nullptr;
  }
  std::vector<PracticeCard*> Cards() const {
    engine::SceneObject* content = game.Find(kContent);
    return content ? content->GetComponentsInChildren<PracticeCard>(true)
                   : std::vector<PracticeCard*>{};
  }
  PracticeCard* Card(int node, const std::string& key) const {
    engine::SceneObject* o = game.Find(CardPath(node, key));
    return o ? o->GetComponent<PracticeCard>() : nullptr;
  }
  static std::string CardPath(int node, const std::string& key) {
    return std::string(kContent) + "/Grid" + std::to_string(node) + "/" + key;
  }
  std::vector<std::string> ChildNames(const std::string& path) const {
    std::vector<std::string> names;
    if (engine::SceneObject* o = game.Find(path))
      for (const auto& child : o->Children()) names.push_back(child->Name());
    return names;
  }
  // kx1's card keys of node `node`, as the level list has them.
  static std::vector<std::string> Keys(int node) {
    const std::vector<std::string>& lines = GameManager::Instance()->LevelData();
    LevelLine line;
    std::vector<std::string> problems;
    LevelLine::Read(lines.at(static_cast<std::size_t>(node) + 1), node + 1, line, problems);
    return line.cardKeys;
  }
  std::string ShownText(const std::string& path) const {
    engine::SceneObject* o = game.Find(path);
    engine::Text* text = o ? o->GetComponent<engine::Text>() : nullptr;
    return text ? text->text : std::string("<no text at ") + path + ">";
  }
  bool Shown(const std::string& path) const {
    engine::SceneObject* o = game.Find(path);
    return o && o->ActiveInHierarchy();
  }
  // The centre of an object in canvas units, from where it is drawn.
  engine::Vector2 CanvasCentre(const std::string& path) {
    engine::SceneObject* o = game.Find(path);
    const std::optional<engine::RectF> r = o ? game.Driver().ScreenRect(*o) : std::nullopt;
    if (!r) return {};
    const engine::Vector2 centre{r->x + r->width / 2, r->y + r->height / 2};
    const engine::Vector2 origin = game.Driver().CanvasToScreen({0, 0});
    const engine::Vector2 unit = game.Driver().CanvasToScreen({1, 1});
    return {(centre.x - origin.x) / (unit.x - origin.x),
            (centre.y - origin.y) / (unit.y - origin.y)};
  }

  GameHarness game;
};

// ---------------------------------------------------------------- the list

struct ListCase {
  const char* name;
  int currentUnit;
};

class PracticeList : public PracticeTest, public ::testing::WithParamInterface<ListCase> {};

// Title, cards, title, cards, ... for the reached units; a locked title alone
// for the others; the reviews never.
TEST_P(PracticeList, ReachedUnitsShowTheirCardsAndTheRestAreLocked) {
  const int currentUnit = GetParam().currentUnit;
  Open(currentUnit);
  ASSERT_FALSE(HasFatalFailure());

  std::vector<std::string> expected;
  int unitNumber = 0;
  for (int node : kUnitNodes) {
    ++unitNumber;
    const bool reached = node < currentUnit;
    const std::string line = std::string(kContent) + "/Line" + std::to_string(node);
    expected.push_back("Line" + std::to_string(node));
    if (reached) expected.push_back("Grid" + std::to_string(node));
    SCOPED_TRACE(line);
    EXPECT_EQ(ShownText(line + "/Name"), "Unit " + std::to_string(unitNumber));
    EXPECT_EQ(Shown(line + "/Lock"), !reached);
    const engine::Image* plate = game.Find(line)->GetComponent<engine::Image>();
    EXPECT_EQ(plate->material,
              reached ? engine::ImageMaterial::None : engine::ImageMaterial::Greyscale);
    if (reached) {
      EXPECT_EQ(ChildNames(std::string(kContent) + "/Grid" + std::to_string(node)), Keys(node));
    }
  }
  EXPECT_EQ(ChildNames(kContent), expected);
  for (int node : kReviewNodes)
    EXPECT_EQ(game.Find(std::string(kContent) + "/Line" + std::to_string(node)), nullptr);
  EXPECT_TRUE(game.LogLines(engine::LogLevel::Error).empty());
}

INSTANTIATE_TEST_SUITE_P(Places, PracticeList,
                         ::testing::Values(ListCase{"NewPlayer", 1}, ListCase{"Halfway", 6},
                                           ListCase{"CourseDone", 12}),
                         [](const auto& info) { return std::string(info.param.name); });

// A special word of the player's book shows and says its own spelling, with
// the plain key's picture; other keys are shown as they are.
TEST_F(PracticeTest, SpecialWordsShowTheirSpellingWithTheKeysPicture) {
  Open(12);
  ASSERT_FALSE(HasFatalFailure());
  struct Case {
    int node;
    const char* key;
    const char* shown;
  };
  for (const Case& c : {Case{4, "grey", "gray"}, Case{1, "doughnut", "donut"},
                        Case{0, "cat", "cat"}, Case{4, "red", "red"}}) {
    SCOPED_TRACE(c.key);
    PracticeCard* card = Card(c.node, c.key);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(ShownText(CardPath(c.node, c.key) + "/Word"), c.shown);
    EXPECT_EQ(card->SoundName(), c.shown);
    ASSERT_NE(card->ItemSound(), nullptr);
    const engine::Image* picture = card->innerCardImage.Get();
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(picture->sprite, nullptr);
    EXPECT_EQ(picture->sprite->Name(), c.key);
  }
}

// ---------------------------------------------------------------- taps

TEST_F(PracticeTest, ATapSaysTheWordAndAFastSecondTapStopsTheFirst) {
  Open(1);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(game.Tap(CardPath(0, "cat")));
  const std::shared_ptr<Sound> first = Scene()->LastWord();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->clip->Name(), "cat");
  EXPECT_TRUE(first->playing());

  ASSERT_TRUE(game.Tap(CardPath(0, "dog")));  // well before "cat" has ended
  const std::shared_ptr<Sound> second = Scene()->LastWord();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->clip->Name(), "dog");
  EXPECT_TRUE(second->playing());
  EXPECT_FALSE(first->playing());

  // A word tapped again starts over, alone.
  ASSERT_TRUE(game.Tap(CardPath(0, "dog")));
  EXPECT_FALSE(second->playing());
  EXPECT_TRUE(Scene()->LastWord()->playing());
  int playing = 0;
  for (const auto& sound : AudioManager::Main()->sounds) playing += sound->playing() ? 1 : 0;
  EXPECT_EQ(playing, 1);
}

TEST_F(PracticeTest, ATappedCardBouncesAndQuickTapsLeaveItAtItsOwnSize) {
  Open(1);
  ASSERT_FALSE(HasFatalFailure());
  PracticeCard* card = Card(0, "cat");
  ASSERT_NE(card, nullptr);
  engine::Transform& transform = card->Owner().GetTransform();
  const engine::Vector3 rest = transform.LocalScale();

  ASSERT_TRUE(game.Tap(CardPath(0, "cat")));
  EXPECT_EQ(Scene()->LastWord()->clip->Name(), "cat");  // it still says its word
  game.Seconds(0.05);
  EXPECT_GT(transform.LocalScale().x, rest.x * 1.02f) << "the card does not swell";
  // Taps on top of each other, at every point of the bounce.
  for (const double gap : {0.02, 0.06, 0.1, 0.15}) {
    ASSERT_TRUE(game.Tap(CardPath(0, "cat")));
    game.Seconds(gap);
    EXPECT_LT(transform.LocalScale().x, rest.x * 1.2f) << "the bounces pile up";
  }
  game.Seconds(1);
  EXPECT_FALSE(card->IsBouncing());
  EXPECT_EQ(transform.LocalScale().x, rest.x);
  EXPECT_EQ(transform.LocalScale().y, rest.y);
  EXPECT_EQ(transform.LocalScale().z, rest.z);
}

TEST_F(PracticeTest, ATapBeforeTheSoundHasLoadedDoesNothingAndOneAfterSaysIt) {
  Record()->currentUnit = 1;
  WindowManager::ChangeScene(Scenes::practice);
  ASSERT_TRUE(game.WaitForScene("Practice"));
  ASSERT_TRUE(game.WaitUntil([this] { return Scene() && Scene()->IsBuilt(); }, "the list"));
  PracticeCard* card = Card(0, "cat");
  ASSERT_NE(card, nullptr);
  ASSERT_EQ(card->ItemSound(), nullptr) << "the sound came with the list; nothing to test";
  const std::size_t before = AudioManager::Main()->sounds.size();
  card->TapItem();
  EXPECT_EQ(Scene()->LastWord(), nullptr);
  EXPECT_EQ(AudioManager::Main()->sounds.size(), before);

  ASSERT_TRUE(game.WaitUntil([card] { return card->ItemSound() != nullptr; }, "cat's sound"));
  card->TapItem();
  ASSERT_NE(Scene()->LastWord(), nullptr);
  EXPECT_EQ(Scene()->LastWord()->clip->Name(), "cat");
}

TEST_F(PracticeTest, WithSoundSwitchedOffATapStaysSilent) {
  Record()->isSoundEnabled = false;
  Open(1);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(game.Tap(CardPath(0, "cat")));
  EXPECT_EQ(Scene()->LastWord(), nullptr);
}

// ---------------------------------------------------------------- scrolling

TEST_F(PracticeTest, AFingerThatStartsOnACardScrollsTheListAndSaysNothing) {
  Open(12);
  ASSERT_FALSE(HasFatalFailure());
  engine::RectTransform* content = game.Find(kContent)->GetRectTransform();
  const float startY = content->AnchoredPosition().y;
  const engine::Vector2 at = CanvasCentre(CardPath(0, "cat"));
  ASSERT_NE(game.Driver().HitAt(game.Driver().CanvasToScreen(at)), nullptr) << at.x << "," << at.y;
  game.PressAt(at);
  for (int step = 1; step <= 10; ++step) game.MoveTo({at.x, at.y + 50.0f * step});
  game.ReleaseAt({at.x, at.y + 500});
  game.Seconds(1);
  EXPECT_GT(content->AnchoredPosition().y, startY + 400);
  EXPECT_EQ(Scene()->LastWord(), nullptr);

  // The list ends: it never scrolls past its last card.
  auto* scroll = game.Find("Canvas/List")->GetComponent<engine::ScrollRect>();
  for (int swipe = 0; swipe < 8; ++swipe) {
    game.PressAt({0, -300});
    for (int step = 1; step <= 8; ++step) game.MoveTo({0, -300 + 80.0f * step});
    game.ReleaseAt({0, 340});
    game.Seconds(0.5);
  }
  EXPECT_NEAR(scroll->VerticalNormalizedPosition(), 0, 0.01);
  EXPECT_TRUE(Shown(CardPath(10, "scarf")));
}

// ---------------------------------------------------------------- ways in and out

TEST_F(PracticeTest, TheMapsPracticeButtonOpensTheListAndBackReturns) {
  Record()->currentUnit = 2;
  WindowManager::ChangeScene(Scenes::levelselection);
  ASSERT_TRUE(game.WaitForScene("LevelSelection"));
  ASSERT_TRUE(SceneChangeDone());
  ASSERT_TRUE(game.Tap("Canvas/Hud/PracticeButton"));
  ASSERT_TRUE(game.WaitForScene("Practice"));
  ASSERT_TRUE(SceneChangeDone());
  engine::Camera* camera = engine::Camera::Main(game.App().GetWorld());
  ASSERT_NE(camera, nullptr);
  const engine::AudioSource* music = camera->Owner().GetComponent<engine::AudioSource>();
  ASSERT_NE(music, nullptr);
  EXPECT_TRUE(music->IsPlaying());
  ASSERT_TRUE(game.Tap("Canvas/BackButton"));
  ASSERT_TRUE(game.WaitForScene("LevelSelection"));
  ASSERT_TRUE(SceneChangeDone());

  // The device's back key leaves the game from here, as from the map, through the gate.
  ASSERT_TRUE(game.Tap("Canvas/Hud/PracticeButton"));
  ASSERT_TRUE(game.WaitForScene("Practice"));
  ASSERT_TRUE(SceneChangeDone());
  EXPECT_FALSE(game.App().QuitRequested());
  game.TapKey(engine::Key::Escape);
  EXPECT_FALSE(game.App().QuitRequested());
  ASSERT_TRUE(game.AnswerGate());
  EXPECT_TRUE(game.App().QuitRequested());
}

TEST_F(PracticeTest, WithMusicSwitchedOffTheListIsQuiet) {
  Record()->isMusicEnabled = false;
  Open(1);
  ASSERT_FALSE(HasFatalFailure());
  const engine::AudioSource* music =
      engine::Camera::Main(game.App().GetWorld())->Owner().GetComponent<engine::AudioSource>();
  EXPECT_FALSE(music->IsPlaying());
}

// ---------------------------------------------------------------- the probe

// The practice controller without its own template requests: the test hands
// it the templates when it likes.
class ProbePractice : public PracticeScene {
  ENGINE_COMPONENT(ProbePractice)

 protected:
  void RequestTemplates() override {}
};

// Owns the test's own template loads.
class TemplateLoader : public engine::Behaviour {
  ENGINE_COMPONENT(TemplateLoader)
};

class PracticeProbe : public PracticeTest {
 protected:
  void SetUp() override {
    PracticeTest::SetUp();
    if (HasFatalFailure()) return;
    engine::Scene& scene = game.CreateScene("Probe");
    engine::SceneObject& camera = scene.CreateObject("Main Camera");
    camera.AddComponent<engine::Camera>();
    camera.AddComponent<AudioManager>();
    engine::SceneObject& canvas = scene.CreateObject("Canvas", nullptr, true);
    content = &scene.CreateObject("Content", &canvas, true);
    engine::SceneObject& holder = scene.CreateObject("Practice");
    AssetLoadingManager* assets = AssetLoadingManager::Instance();
    loader = &holder.AddComponent<TemplateLoader>();
    assets->LoadPrefabAsset(*loader, "PracticeLine",
                            [this](PracticeScene::TemplatePtr t) { line = std::move(t); });
    assets->LoadPrefabAsset(*loader, "GridHolder",
                            [this](PracticeScene::TemplatePtr t) { grid = std::move(t); });
    assets->LoadPrefabAsset(*loader, "PracticeCard",
                            [this](PracticeScene::TemplatePtr t) { card = std::move(t); });
    ASSERT_TRUE(game.WaitUntil([this] { return line && grid && card; }, "the three templates"));
  }

  // A fresh controller over an empty content object.
  ProbePractice& NewProbe() {
    std::vector<engine::SceneObject*> old;
    for (const auto& c : content->Children()) old.push_back(c.get());
    for (engine::SceneObject* c : old) c->Destroy();
    game.Frames(1);
    engine::SceneObject& object = game.App().GetWorld().ActiveScene()->CreateObject("Probe");
    ProbePractice& probe = object.AddComponent<ProbePractice>();
    probe.contentArea = content;
    game.Frames(1);
    return probe;
  }
  std::vector<std::string> Names(const std::string& child) const {
    std::vector<std::string> names;
    for (const auto& c : content->Children())
      if (c->Name() == child)
        for (const auto& g : c->Children()) names.push_back(g->Name());
    return names;
  }
  std::vector<std::string> ContentNames() const {
    std::vector<std::string> names;
    for (const auto& c : content->Children()) names.push_back(c->Name());
    return names;
  }

  engine::SceneObject* content = nullptr;
  TemplateLoader* loader = nullptr;
  PracticeScene::TemplatePtr line, grid, card;
};

// The list is built a second after the card template at the soonest, and
// only once all three templates have arrived.
TEST_F(PracticeProbe, TheListWaitsForAllThreeTemplatesAndAtLeastASecond) {
  Record()->currentUnit = 1;
  {
    SCOPED_TRACE("all three at once");
    ProbePractice& probe = NewProbe();
    probe.OnPracticeLineLoad(line);
    probe.OnGridLoad(grid);
    probe.OnPracticeCardLoad(card);
    game.Seconds(0.9);
    EXPECT_FALSE(probe.IsBuilt());
    game.Seconds(0.2);
    EXPECT_TRUE(probe.IsBuilt());
    EXPECT_EQ(Names("Grid0"), Keys(0));
  }
  {
    SCOPED_TRACE("the line and the grid 1.5 s after the card");
    ProbePractice& probe = NewProbe();
    probe.OnPracticeCardLoad(card);
    game.Seconds(1.5);
    EXPECT_FALSE(probe.IsBuilt());
    EXPECT_TRUE(game.LogContains("waiting for the templates"));
    probe.OnGridLoad(grid);
    EXPECT_FALSE(probe.IsBuilt());
    probe.OnPracticeLineLoad(line);
    EXPECT_TRUE(probe.IsBuilt());
    EXPECT_EQ(ContentNames().front(), "Line0");
    EXPECT_EQ(Names("Grid0"), Keys(0));
  }
}

// A template missing from the bundle arrives as none: the titles still show,
// the log says which template is missing, nothing breaks.
TEST_F(PracticeProbe, AMissingTemplateShowsTheTitlesOnlyWithAnError) {
  Record()->currentUnit = 12;
  for (const char* missing : {"GridHolder", "PracticeCard"}) {
    SCOPED_TRACE(missing);
    ProbePractice& probe = NewProbe();
    const bool noGrid = std::string(missing) == "GridHolder";
    probe.OnPracticeLineLoad(line);
    probe.OnGridLoad(noGrid ? nullptr : grid);
    probe.OnPracticeCardLoad(noGrid ? card : nullptr);
    game.Seconds(1.1);
    ASSERT_TRUE(probe.IsBuilt());
    std::vector<std::string> titles;
    for (int node : kUnitNodes) titles.push_back("Line" + std::to_string(node));
    EXPECT_EQ(ContentNames(), titles);
    EXPECT_TRUE(game.LogContains(std::string("no template '") + missing + "'"));
  }
}

// The last key of a line loses a line end left on it, never a letter; an
// empty key (a doubled or a trailing ";") is left out with a warning.
TEST_F(PracticeProbe, CardKeysKeepTheirLettersAndEmptyKeysAreSkipped) {
  GameManager::Instance()->SetLevelData({
      "index,name,text,type,next,cards",
      "0,Unit 1,1,1,2,cat;dog\r",
      "1,Unit 2,2,2,3,hat;shoe",
      "2,Unit 3,3,3,4,cow;;pig;",
      "3,Unit 4,4,1,5",
      "4,Final review,F,4,-1,cat;dog",
  });
  Record()->currentUnit = 5;
  ProbePractice& probe = NewProbe();
  probe.OnPracticeLineLoad(line);
  probe.OnGridLoad(grid);
  probe.OnPracticeCardLoad(card);
  game.Seconds(1.1);
  ASSERT_TRUE(probe.IsBuilt());
  EXPECT_EQ(ContentNames(), (std::vector<std::string>{"Line0", "Grid0", "Line1", "Grid1", "Line2",
                                                      "Grid2", "Line3"}));
  EXPECT_EQ(Names("Grid0"), (std::vector<std::string>{"cat", "dog"}));
  EXPECT_EQ(Names("Grid1"), (std::vector<std::string>{"hat", "shoe"}));
  EXPECT_EQ(Names("Grid2"), (std::vector<std::string>{"cow", "pig"}));
  EXPECT_TRUE(game.LogContains("level line 3 card key 2 is empty; skipped"));
  EXPECT_TRUE(game.LogContains("level line 3 card key 4 is empty; skipped"));
  // A line too short to hold card keys keeps its title; why it has no cards
  // was said once, when the course was read.
  EXPECT_TRUE(game.LogContains("Level list line 5 (node 4): 5 fields where a node line has"));
}

// ---------------------------------------------------------------- pictures

// Pictures for a person to look at, written only when WW_MENU_SCENE_SHOTS
// names a folder.
class PracticeLook : public PracticeTest {
 protected:
  PracticeLook() : PracticeTest(Kx1(true)) {}
  explicit PracticeLook(int width) : PracticeTest(Kx1(true, width, 1080)) {}

  void SetUp() override {
    const char* folder = std::getenv("WW_MENU_SCENE_SHOTS");
    if (!folder) GTEST_SKIP() << "set WW_MENU_SCENE_SHOTS to a folder for the pictures";
    folder_ = folder;
    std::filesystem::create_directories(folder_);
    PracticeTest::SetUp();
  }
  void Shot(const std::string& name) {
    game.Frames(1);
    ASSERT_TRUE(game.Screenshot((folder_ / (name + ".png")).string()));
  }
  std::filesystem::path folder_;
};

class PracticeNarrowLook : public PracticeLook {
 protected:
  PracticeNarrowLook() : PracticeLook(1440) {}
};

TEST_F(PracticeLook, StartHalfwayAndEnd) {
  struct Place {
    const char* name;
    int currentUnit;
  };
  for (const Place& p : {Place{"start", 1}, Place{"halfway", 6}, Place{"end", 12}}) {
    Open(p.currentUnit);
    ASSERT_FALSE(HasFatalFailure());
    Shot(std::string("practice_") + p.name);
    // The end of the list: the locked units, or the last unit's cards.
    auto* scroll = game.Find("Canvas/List")->GetComponent<engine::ScrollRect>();
    scroll->SetVerticalNormalizedPosition(0);
    Shot(std::string("practice_") + p.name + "_bottom");
    WindowManager::ChangeScene(Scenes::levelselection);
    ASSERT_TRUE(game.WaitForScene("LevelSelection"));
    ASSERT_TRUE(SceneChangeDone());
    if (p.currentUnit == 6) Shot("map_with_buttons");
  }
}

TEST_F(PracticeNarrowLook, HalfwayAtFourByThree) {
  Open(6);
  ASSERT_FALSE(HasFatalFailure());
  Shot("practice_halfway_1440");
}

}  // namespace
