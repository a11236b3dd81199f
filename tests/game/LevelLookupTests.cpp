// The level-list lookups of GameManager: what follows a unit, what type it
// has, what a review is called, and the per-book special words.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/DataParser.h"
#include "core/GameManager.h"
#include "engine/app/Application.h"
#include "engine/assets/TextAsset.h"
#include "engine/base/CaptureLogSink.h"
#include "progress/UserDataManager.h"
#include "runtime/GameRuntime.h"

namespace {

std::shared_ptr<engine::TextAsset> Text(const std::string& name, const std::string& text) {
  return engine::TextAsset::FromBytes(name, name + ".txt",
                                      std::vector<std::uint8_t>(text.begin(), text.end()));
}

// A header and 40 nodes in CRLF, as the books ship it. Node i has type
// (i % 3) + 1, nextUnit 100 + i, and every tenth one is a review; the last
// line is the final review with nextUnit -1 and no line break after it.
std::string FortyNodeList() {
  std::string text = "index,name,text,type,next,cards\r\n";
  for (int i = 1; i <= 39; ++i) {
    const bool review = i % 10 == 0;
    const std::string name =
        review ? "Review " + std::to_string(i / 10) + " " : "Unit " + std::to_string(i);
    text += std::to_string(i - 1) + "," + name + ",Node " + std::to_string(i) + "," +
            std::to_string(review ? 4 : i % 3 + 1) + "," + std::to_string(100 + i) + ",cat;dog" +
            std::to_string(i) + "\r\n";
  }
  return text + "39,Final Review,The End,4,-1,cat;dog";
}

struct LevelLookupTest : ::testing::Test {
  LevelLookupTest() {
    app.GetLog().AddSink(log);
    GameRuntime::Attach(&app);
    app.GetWorld().CreateScene("Splash");
    manager = GameManager::Instance();
    DataParser().ParseLevelData(Text("zbLevel", FortyNodeList()).get());
    log->Clear();
  }
  ~LevelLookupTest() override { GameRuntime::Attach(nullptr); }

  std::shared_ptr<engine::CaptureLogSink> log = std::make_shared<engine::CaptureLogSink>();
  engine::Application app;
  GameManager* manager = nullptr;
};

TEST_F(LevelLookupTest, FindNextUnitReadsTheLineAtTheSelectionPlusDiff) {
  ASSERT_EQ(manager->LevelData().size(), 41u);
  struct Case {
    std::int32_t selectedUnit, diff, expected;
  };
  const std::vector<Case> cases = {
      {40, 0, -1},                                     // the final review's own field
      {40, 1, -1},                                     // past the last line
      {39, 0, 139},                                    // the line before the final review
      {38, 1, 139},        {1, 0, 101}, {10, 0, 110},  // a review line reads the same way
      {1, 2147483646, -1},                             // far past the end, without wrapping round
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.selectedUnit << " + " << c.diff);
    manager->selectedUnit = c.selectedUnit;
    EXPECT_EQ(manager->FindNextUnit(c.diff), c.expected);
  }
}

TEST_F(LevelLookupTest, FindNextUnitTypeReadsTheLineAfterTheUnit) {
  struct Case {
    std::int32_t thisUnit, expected;
  };
  const std::vector<Case> cases = {
      {39, 4},                   // the final review follows
      {40, -1},                  // the final review is last
      {41, -1}, {0, 2},          // unit 1: 1 % 3 + 1
      {1, 3},   {2, 1}, {9, 4},  // review 1 follows unit 9
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.thisUnit);
    EXPECT_EQ(manager->FindNextUnitType(c.thisUnit), c.expected);
  }
}

TEST_F(LevelLookupTest, FindReviewNameGivesTheNameAsWritten) {
  struct Case {
    std::int32_t thisUnit;
    std::optional<std::string> expected;
  };
  const std::vector<Case> cases = {
      {10, "Review 1 "},                                       // not trimmed
      {40, "Final Review"}, {7, "Unit 7"}, {0, std::nullopt},  // the header is no node
      {41, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.thisUnit);
    EXPECT_EQ(manager->FindReviewName(c.thisUnit), c.expected);
  }
  EXPECT_TRUE(log->Messages().empty());
}

// Broken lines are content errors, each said once when the course is read;
// the lookups then answer from what could be read (0 for a field that could
// not) and never throw, however often they are asked.
TEST_F(LevelLookupTest, AShortLineOrANonNumberFieldIsSaidOnceAndTheLookupsDoNotThrow) {
  DataParser().ParseLevelData(
      Text("zbLevel",
           "header\r\n0,Unit 1,One,x,5,a\r\n1,Unit 2\r\n2,Unit 3,Three,1,99999999999,a\r\n"
           "3,Final,Four,4,-1,a")
          .get());
  for (int round = 0; round < 3; ++round) {
    manager->selectedUnit = 1;
    EXPECT_EQ(manager->FindNextUnit(0), 5);
    EXPECT_EQ(manager->FindNextUnitType(0), 0);  // "x": no game plays it
    EXPECT_EQ(manager->FindNextUnit(1), 0);      // two fields only
    EXPECT_EQ(manager->FindNextUnitType(1), 0);
    EXPECT_EQ(manager->FindReviewName(2), "Unit 2");  // the line end is not part of the field
    EXPECT_EQ(manager->FindNextUnit(2), 0);           // beyond 32 bits
    EXPECT_EQ(manager->FindNextUnit(-2), -1);         // unit id -1
    EXPECT_EQ(manager->FindNextUnitType(-2), -1);
    EXPECT_EQ(manager->FindReviewName(-1), std::nullopt);
  }
  const std::vector<std::string> expected = {
      "Level list line 2 (node 1): the game type (field 3) is not a 32-bit decimal integer: 'x'",
      "Level list line 3 (node 2): 2 fields where a node line has at least 6 "
      "(index,name,text,type,next,keys)",
      "Level list line 4 (node 3): next (field 4) is not a 32-bit decimal integer: '99999999999'"};
  EXPECT_EQ(log->Messages(), expected);
}

TEST_F(LevelLookupTest, FindSpecialWordMatchesTheKeyExactlyAndTheBookIgnoringCase) {
  manager->specialWords = {
      {"apple", "RV1", "Apple!", "apple_rv"},
      {"apple", "Kx2", "Aple", "apple_kx"},
      {"apple", "kx2", "second", "apple_second"},
      {"Pear", "kx2", "PEAR", "pear_kx"},
  };
  struct Case {
    const char* book;
    const char* word;
    std::optional<SpecialWord> expected;
  };
  const std::vector<Case> cases = {
      {"kx2", "apple", manager->specialWords[1]},  // book case differs; the first of two
      {"KX2", "apple", manager->specialWords[1]},
      {"rv1", "apple", manager->specialWords[0]},  // the other book's entry comes first
      {"kx2", "Pear", manager->specialWords[3]},
      {"kx2", "pear", std::nullopt},  // the key's case must match
      {"kx3", "apple", std::nullopt},
      {"kx2", "apple ", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.book << " / '" << c.word << "'");
    UserDataManager::CreateNewUserData(c.book, 40, 11);
    log->Clear();
    EXPECT_EQ(manager->FindSpecialWord(c.word), c.expected);
    if (c.expected) {
      EXPECT_EQ(log->Messages(engine::LogLevel::Warning),
                std::vector<std::string>{std::string("Found special ") + c.word});
      EXPECT_EQ(log->Messages().size(), 1u);
    } else {
      EXPECT_TRUE(log->Messages().empty());
    }
  }
}

TEST_F(LevelLookupTest, FindSpecialWordWithoutAPlayerBookFindsNothing) {
  manager->specialWords = {{"apple", "kx2", "Aple", "apple_kx"}};
  UserDataManager::CreateNewUserData("kx2", 40, 11);
  ASSERT_EQ(manager->FindSpecialWord("apple"), manager->specialWords[0]);
  UserDataManager::Instance()->currentUser->bookId.reset();
  EXPECT_EQ(manager->FindSpecialWord("apple"), std::nullopt);
  UserDataManager::ClearUserData();
  EXPECT_EQ(manager->FindSpecialWord("apple"), std::nullopt);
  EXPECT_EQ(manager->FindSpecialWord("apple", "KX2"), manager->specialWords[0]);
}

TEST_F(LevelLookupTest, ALineBreakAfterTheLastLineAddsNoUnit) {
  DataParser().ParseLevelData(Text("zbLevel", FortyNodeList() + "\r\n").get());
  ASSERT_EQ(manager->LevelData().size(), 41u);
  EXPECT_EQ(manager->LevelData().back(), "39,Final Review,The End,4,-1,cat;dog");
  EXPECT_EQ(manager->FindNextUnitType(40), -1);
  manager->selectedUnit = 40;
  EXPECT_EQ(manager->FindNextUnit(0), -1);
}

}  // namespace
