// The course read from a book's level list: one node a line after the
// header, each line that would leave the child stuck named once with its
// place, and a course held against the stops of a map layout.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Course.h"
#include "core/MapLayout.h"

namespace {

const std::string kHeader = "index,name,text,type,next,cards";

// A header, a sound first unit, `second` as node 2 and a final review.
std::vector<std::string> WithSecond(const std::string& second) {
  // The lines around `second` have to stay sound, so that a reported problem can only come from
  // node 2.
  return {kHeader, "0,Unit 1,1,1,2,cat;dog", second, "2,Final review,F,4,-1,cat;dog"};
}

TEST(Course, EachLineThatStopsTheChildIsNamedOnceWithItsPlace) {
  struct Case {
    const char* what;
    std::string second;
    std::string problem;  // empty: node 2 is sound
  };
  // Fields are counted from 0 in the messages, so the type is field 3. A review may carry next 77
  // because its next is not held against the course, and both " 3 " and "+3" read as plain
  // numbers.
  const std::vector<Case> cases = {
      {"a unit", "1,Unit 2,2,2,3,red;blue", ""},
      {"a review with any next", "1,Review 1,R1,4,77,red", ""},
      {"blanks around numbers", "1,Unit 2,2, 3 ,+3,red", ""},
      {"a trailing carriage return kept on the keys", "1,Unit 2,2,2,3,red\r", ""},
      {"game type 0", "1,Unit 2,2,0,3,red", "line 3 (node 2): game type 0 is played by no game"},
      {"game type 5", "1,Unit 2,2,5,3,red", "line 3 (node 2): game type 5 is played by no game"},
      {"game type -1", "1,Unit 2,2,-1,3,red", "line 3 (node 2): game type -1 is played by no game"},
      {"game type x", "1,Unit 2,2,x,3,red",
       "line 3 (node 2): the game type (field 3) is not a 32-bit decimal integer: 'x'"},
      {"an empty line", "", "line 3 (node 2): an empty line"},
      {"a line of blanks", " \t\r", "line 3 (node 2): an empty line"},
      {"five fields", "1,Unit 2,2,2,3", "line 3 (node 2): 5 fields where a node line has"},
      {"an index of another node", "5,Unit 2,2,2,3,red",
       "line 3 (node 2): the index is 5, which names another node; this node's index is 1"},
      {"the largest index", "2147483647,Unit 2,2,2,3,red",
       "line 3 (node 2): the index is 2147483647, which names another node"},
      {"an index past int32", "2147483648,Unit 2,2,2,3,red",
       "line 3 (node 2): the index (field 0) is not a 32-bit decimal integer"},
      {"no card keys", "1,Unit 2,2,2,3,", "line 3 (node 2): no card keys"},
      {"only empty card keys", "1,Unit 2,2,2,3,;;", "line 3 (node 2): no card keys"},
      {"two faults in one line", "7,Unit 2,2,9,3,red",
       "line 3 (node 2): the index is 7, which names another node; this node's index is 1; "
       "game type 9 is played by no game"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Course course = Course::Read(WithSecond(c.second));
    // Even the empty line counts as a node; dropping it would shift the final review from id 3 to
    // id 2.
    ASSERT_EQ(course.NodeCount(), 3u);
    if (c.problem.empty()) {
      // The streamed text is evaluated only when the check fails, so front() is not called on an
      // empty list.
      EXPECT_TRUE(course.Problems().empty()) << course.Problems().front().Text();
      EXPECT_TRUE(course.Readable(2));
      continue;
    }
    // Two faults in one line still make one problem, their texts joined by "; ". The assert also
    // guards the front() calls below.
    ASSERT_EQ(course.Problems().size(), 1u);
    EXPECT_EQ(course.Problems().front().fileLine, 3u);
    // rfind from position 0 can match only at the start, so a row may give just the beginning of
    // the message.
    EXPECT_EQ(course.Problems().front().Text().rfind(c.problem, 0), 0u)
        << course.Problems().front().Text();
  }
}

TEST(Course, NodesAreTheLinesAfterTheHeaderByUnitId) {
  const Course course =
      Course::Read({kHeader, "0,Unit 1,One,1,2,cat;dog", "1,Unit 2,2", "2,Final,F,4,-1,sun"});
  EXPECT_EQ(course.NodeCount(), 3u);
  // The short line keeps type 0 and is counted as a unit, which makes two units beside the one
  // final review.
  EXPECT_EQ(course.UnitCount(), 2u);
  EXPECT_EQ(course.ReviewCount(), 1u);
  // Ids 1 to 3 exist here. 2147483648 does not fit an int32, so it tests that a too wide id finds
  // nothing rather than wrapping round.
  for (const long long id : {0LL, 4LL, -1LL, 2147483648LL})
    EXPECT_EQ(course.Node(id), nullptr) << id;
  ASSERT_NE(course.Node(1), nullptr);
  EXPECT_EQ(course.Node(1)->nodeText, "One");
  EXPECT_EQ(course.Node(1)->cardKeys, (std::vector<std::string>{"cat", "dog"}));
  // A line that cannot be read keeps its place and the fields it has.
  EXPECT_FALSE(course.Readable(2));
  EXPECT_EQ(course.Node(2)->unitName, "Unit 2");
  EXPECT_EQ(course.Node(2)->unitType, 0);
  EXPECT_TRUE(course.Readable(3));
  EXPECT_EQ(Course::Read({}).NodeCount(), 0u);
  EXPECT_EQ(Course::Read({kHeader}).NodeCount(), 0u);
}

TEST(Course, TheReviewsGiveTheirTrophySlotsInCourseOrder) {
  // "Review 2" gives 2, "Review 12" is not taken for 1 or 2, "Chapter 3" is a unit and gives
  // nothing, "Review 1" gives 1 and "THE FINAL" gives 4. The result keeps line order and is not
  // sorted.
  const Course course =
      Course::Read({kHeader, "0,Unit 1,1,1,2,a", "1,Review 2,R,4,3,a", "2,Review 12,R,4,4,a",
                    "3,Chapter 3,3,1,5,a", "4,Review 1,R,4,6,a", "5,THE FINAL,F,4,-1,a"});
  EXPECT_EQ(course.ReviewNumbers(), (std::vector<int>{2, 1, 4}));  // "Review 12" has none
}

TEST(Course, ACourseLongerThanItsMapIsToldWithBothSizes) {
  // Units come first, then reviews: course(3, 1) gives indexes 0 to 2 as units and 3 as a review.
  // The last next points past the end, which does not matter here because only the sizes are
  // compared.
  const auto course = [](int units, int reviews) {
    std::vector<std::string> lines = {kHeader};
    for (int i = 0; i < units + reviews; ++i) {
      const bool review = i >= units;
      lines.push_back(std::to_string(i) + (review ? ",Review,R,4," : ",Unit,U,1,") +
                      std::to_string(i + 2) + ",cat");
    }
    return Course::Read(lines);
  };
  const MapLayout& kx = MapLayout::kFirstLine;  // 30 units, 10 reviews
  EXPECT_FALSE(course(30, 10).MisfitFor(kx));
  EXPECT_FALSE(course(3, 1).MisfitFor(kx));
  // 32 nodes are fewer than 40, yet 31 units exceed the 30 places for units. Units and reviews are
  // each held to their own limit, and so 11 reviews fail below although that course has only 12
  // nodes.
  EXPECT_EQ(course(31, 1).MisfitFor(kx),
            "the level list has 32 nodes (31 units and 1 review), but the map of this book has "
            "40 nodes (30 units and 10 reviews)");
  EXPECT_TRUE(course(1, 11).MisfitFor(kx));
  EXPECT_FALSE(course(35, 7).MisfitFor(MapLayout::kSecondLine));
  EXPECT_TRUE(course(33, 1).MisfitFor(MapLayout::kWelcome));
}

TEST(MapLayout, TheBookIdChoosesTheLayoutAsTheMapDoes) {
  struct Case {
    const char* book;
    const MapLayout& layout;
  };
  // "kx" counts anywhere in the id and in either case, while "rv1" must be the whole id, so "rv1b"
  // falls to the second line as the empty id does.
  for (const Case& c : {Case{"kx1", MapLayout::kFirstLine},
                        Case{"myKX7book", MapLayout::kFirstLine}, Case{"rv1", MapLayout::kWelcome},
                        Case{"RV1", MapLayout::kWelcome}, Case{"rv1b", MapLayout::kSecondLine},
                        Case{"rv2", MapLayout::kSecondLine}, Case{"", MapLayout::kSecondLine}}) {
    // Addresses are compared, so ForBook has to return the shared layout object itself and not an
    // equal copy.
    EXPECT_EQ(&MapLayout::ForBook(c.book), &c.layout) << c.book;
  }
}

}  // namespace
