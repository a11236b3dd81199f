// The demo books as they ship, each booted headless with a new player: the
// intro shows the book's own title plate and hand, the press opens the map
// with the book line's layout, and the book's level list follows that
// layout's pattern, so every line fills the node of its place on the path.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/LevelLine.h"
#include "core/WindowManager.h"
#include "engine/app/Application.h"
#include "engine/app/ScreenTransition.h"
#include "engine/object/SceneObject.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "progress/UserData.h"
#include "progress/UserDataManager.h"
#include "scenes/ReviewNode.h"
#include "scenes/UnitNode.h"
#include "tests/fixtures/harness/GameHarness.h"

namespace {

using game::test::GameHarness;
using game::test::HarnessOptions;

constexpr const char* kCourse = "Canvas/Map/Course";
constexpr const char* kLayouts[] = {"KX", "RV", "RVWelcome"};
// The most cards a unit game shows at once (five characters at stage 3), and
// the characters one conveyor belt of the review carries.
constexpr std::size_t kMostCardsShown = 5;
constexpr std::size_t kCharactersPerBelt = 7;

struct DemoBook {
  const char* book;
  const char* layout;
  int period;           // a review every period-th node: (period - 1) units, then a review
  std::uint32_t plate;  // the title plate's colour, 0xRRGGBB
  bool welcomeLogged;
};

void PrintTo(const DemoBook& c, std::ostream* os) { *os << c.book; }

// The books the game ships, their book line's layout and title plate.
const DemoBook kDemoBooks[] = {
    {"kx1", "KX", 4, 0x2EC4B6, false},
    {"rv1", "RVWelcome", 5, 0x6BCB77, true},
    {"rv2", "RV", 6, 0x4D96FF, false},
};

class DemoBooks : public ::testing::TestWithParam<DemoBook> {
 protected:
  explicit DemoBooks(bool screen = false) : game(Options(screen)) {}

  static HarnessOptions Options(bool screen) {
    HarnessOptions options;
    options.book = GetParam().book;
    options.screen = screen;
    return options;
  }

  ::testing::AssertionResult SceneChangeDone() {
    return game.WaitUntil([&] { return !game.App().GetTransition().IsRunning(); },
                          "the end of the scene change");
  }

  void BootToMap(const std::optional<std::filesystem::path>& introShot = std::nullopt) {
    game.Boot();
    ASSERT_TRUE(game.WaitForScene("Intro"));
    ASSERT_TRUE(SceneChangeDone());
    ASSERT_TRUE(game.WaitForObject("Canvas/EnterButton"));
    if (introShot) {
      game.Seconds(2);  // the title art has grown in
      ASSERT_TRUE(game.Screenshot(introShot->string()));
    }
    ASSERT_TRUE(game.WaitUntil(
        [&] {
          const auto* title =
              game.Find("Canvas/TitleArt/Title")->GetComponent<engine::SpriteRenderer>();
          return title && title->sprite;
        },
        "the book's title plate"));
    title = game.Find("Canvas/TitleArt/Title")->GetComponent<engine::SpriteRenderer>()->sprite;
    const auto* hand = game.Find("Canvas/Hand")->GetComponent<engine::SpriteRenderer>();
    ASSERT_NE(hand, nullptr);
    handShown = static_cast<bool>(hand->sprite);
    ASSERT_TRUE(game.Tap("Canvas/EnterButton"));
    ASSERT_TRUE(game.WaitForScene("LevelSelection"));
    ASSERT_TRUE(SceneChangeDone());
  }

  std::string NodePath(int i) const {
    char name[8];
    std::snprintf(name, sizeof name, "%02d", i);
    return std::string(kCourse) + "/" + GetParam().layout + "/Nodes/Node" + name;
  }

  GameHarness game;
  std::shared_ptr<const engine::Sprite> title;
  bool handShown = false;
};

// The colour of one pixel of a sprite's picture, 0xRRGGBB.
std::uint32_t PixelAt(const engine::Sprite& sprite, int x, int y) {
  const engine::Texture& texture = *sprite.GetTexture();
  const std::size_t at = (static_cast<std::size_t>(y) * texture.Width() + x) * 4;
  const auto& p = texture.Pixels();
  return (std::uint32_t{p[at]} << 16) | (std::uint32_t{p[at + 1]} << 8) | p[at + 2];
}

TEST_P(DemoBooks, TheIntroShowsTheBooksOwnTitleAndTheMapItsLayout) {
  const DemoBook& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(BootToMap());
  EXPECT_TRUE(handShown) << "the intro's hand";
  ASSERT_TRUE(title);
  EXPECT_EQ(title->Name(), "logo");
  // Above the lettering, inside the plate's outline: the book's own colour,
  // so a book never shows another book's title.
  EXPECT_EQ(PixelAt(*title, 200, 50), c.plate);

  for (const char* layout : kLayouts) {
    const engine::SceneObject* holder = game.Find(std::string(kCourse) + "/" + layout);
    ASSERT_NE(holder, nullptr) << layout;
    EXPECT_EQ(holder->ActiveInHierarchy(), std::string(layout) == c.layout) << layout;
  }
  EXPECT_EQ(game.LogContains("This is RV1"), c.welcomeLogged);
  EXPECT_TRUE(game.LogLines(engine::LogLevel::Error).empty())
      << game.LogLines(engine::LogLevel::Error).front();
}

TEST_P(DemoBooks, TheLevelListFollowsTheLayoutsPatternAndEveryLineFillsItsPlace) {
  const DemoBook& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(BootToMap());
  const std::vector<std::string>& lines = GameManager::Instance()->LevelData();
  ASSERT_GE(lines.size(), 2u);
  const std::size_t nodes = lines.size() - 1;
  EXPECT_EQ(nodes % c.period, 0u) << "the course ends on a review of the pattern";

  std::set<std::int32_t> types;
  for (std::size_t id = 1; id <= nodes; ++id) {
    SCOPED_TRACE(lines[id]);
    LevelLine line;
    std::vector<std::string> problems;
    ASSERT_TRUE(LevelLine::Read(lines[id], static_cast<std::int32_t>(id), line, problems))
        << problems.front();
    const bool review = id % c.period == 0;
    EXPECT_EQ(!line.IsUnit(), review);
    types.insert(line.unitType);
    EXPECT_EQ(line.unitType == LevelLine::kReview, review);
    EXPECT_EQ(line.unitIndex, static_cast<std::int32_t>(id - 1));
    EXPECT_EQ(line.nextUnit == LevelLine::kLastNode, id == nodes);
    if (id == nodes) {
      EXPECT_NE(line.unitName.find("Final"), std::string::npos);
    }

    const std::size_t cards = line.cardKeys.size();
    if (review) {
      // Two belts in every review of these books but the first line's, where
      // only the twelfth node has them.
      const bool twoBelts = std::string(c.layout) != "KX" || id == 12;
      EXPECT_GT(cards, (twoBelts ? 2 : 1) * kCharactersPerBelt);
    } else {
      EXPECT_GE(cards, kMostCardsShown);
    }

    // The node of this place on the path shows this line.
    const engine::SceneObject* object = game.Find(NodePath(static_cast<int>(id - 1)));
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(object->ActiveInHierarchy());
    const UnitNode* node = object->GetComponent<UnitNode>();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(dynamic_cast<const ReviewNode*>(node) != nullptr, review);
    EXPECT_EQ(node->UnitId(), static_cast<std::int32_t>(id));
    EXPECT_EQ(node->CurrentState(),
              id == 1 ? UnitNode::UnitStates::unlocked : UnitNode::UnitStates::locked);
  }
  EXPECT_EQ(types, (std::set<std::int32_t>{1, 2, 3, 4})) << "every game of the book";
  // The layout's places past the course are not shown.
  const engine::SceneObject* after = game.Find(NodePath(static_cast<int>(nodes)));
  if (after) {
    EXPECT_FALSE(after->ActiveInHierarchy());
  }
}

// Pictures of each book's intro and of its map: new, halfway (the first
// review open) and with every place but the last done.
class DemoBookLook : public DemoBooks {
 protected:
  DemoBookLook() : DemoBooks(true) {}

  static std::optional<std::filesystem::path> Folder() {
    const char* dir = std::getenv("WW_DEMO_BOOK_SHOTS");
    if (!dir || !*dir) return std::nullopt;
    std::filesystem::create_directories(dir);
    return std::filesystem::path(dir);
  }

  void Reopen(std::int32_t open, std::size_t nodes) {
    UserData& user = *UserDataManager::Instance()->currentUser;
    user.currentUnit = open;
    std::vector<std::int32_t> completed(nodes, 0);
    for (std::int32_t i = 0; i + 1 < open; ++i) completed[i] = 1;
    user.completedUnits = completed;
    WindowManager::ChangeScene(WindowManager::GameScenes::levelselection);
    game.Seconds(0.5);
    ASSERT_TRUE(game.WaitForScene("LevelSelection"));
    ASSERT_TRUE(SceneChangeDone());
    game.Seconds(1);
  }
};

TEST_P(DemoBookLook, ShotsOfTheIntroAndTheMap) {
  const auto folder = Folder();
  if (!folder) GTEST_SKIP() << "set WW_DEMO_BOOK_SHOTS to a folder for the pictures";
  const std::string book = GetParam().book;
  ASSERT_NO_FATAL_FAILURE(BootToMap(*folder / (book + "_intro.png")));
  game.Seconds(1);
  ASSERT_TRUE(game.Screenshot((*folder / (book + "_map_new.png")).string()));
  const std::size_t nodes = GameManager::Instance()->LevelData().size() - 1;
  ASSERT_NO_FATAL_FAILURE(Reopen(GetParam().period, nodes));
  ASSERT_TRUE(game.Screenshot((*folder / (book + "_map_first_review.png")).string()));
  ASSERT_NO_FATAL_FAILURE(Reopen(static_cast<std::int32_t>(nodes), nodes));
  ASSERT_TRUE(game.Screenshot((*folder / (book + "_map_last.png")).string()));
}

INSTANTIATE_TEST_SUITE_P(Shipped, DemoBookLook, ::testing::ValuesIn(kDemoBooks),
                         [](const auto& info) { return std::string(info.param.book); });

INSTANTIATE_TEST_SUITE_P(Shipped, DemoBooks, ::testing::ValuesIn(kDemoBooks),
                         [](const auto& info) { return std::string(info.param.book); });

}  // namespace
