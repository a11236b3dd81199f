// The child's recent answers beside the save file: read back as written, only
// the last ones kept, a damaged line left out and said, a file that cannot be
// read never replaced.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "engine/io/FileOps.h"
#include "progress/RecentAnswers.h"

namespace {

namespace fs = std::filesystem;

// Gives each test a temp folder of its own, in which RecentAnswers is driven through Add, Write
// and Read, while Parse is fed text directly with a made-up folder name. Problems found while
// reading gather in a vector the caller passes in, and a failed Write reports through its return
// value and an error string. The fault hook is shared by the whole process, so it has to be
// cleared between tests.
struct RecentAnswersFile : ::testing::Test {
  RecentAnswersFile() {
    // The process id and test name keep runs side by side apart; leftovers under the same name are
    // removed first.
    folder = fs::temp_directory_path() /
             ("ww_recent_" + std::to_string(getpid()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  ~RecentAnswersFile() override {
    // A failed ASSERT returns from the test early, so the hook is cleared here too.
    engine::fileops::SetFaultHook({});
    // With an error code remove_all reports a failure instead of throwing, which in a destructor
    // would end the program.
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
  // Reads the raw bytes without going through RecentAnswers; a missing file gives an empty string.
  std::string File() const {
    std::ifstream in(folder / RecentAnswers::kFileName, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  fs::path folder;
};

TEST_F(RecentAnswersFile, WhatIsWrittenReadsBackTheSame) {
  std::vector<std::string> problems;
  RecentAnswers answers = RecentAnswers::Read(folder.string(), problems);
  // The folder is still empty: a missing file means no answers and, as the later check on problems
  // shows, is no problem.
  EXPECT_TRUE(answers.Recent().empty());
  answers.Add({1, true, 5.104});
  answers.Add({4, false, 12.5});
  answers.Add({2, true, -3});                                       // held to 0
  answers.Add({3, true, std::numeric_limits<double>::infinity()});  // not a time
  answers.Add({0, true, 1});                                        // no game: not kept
  std::string error;
  ASSERT_TRUE(answers.Write(error)) << error;
  EXPECT_FALSE(answers.Changed());
  const RecentAnswers back = RecentAnswers::Read(folder.string(), problems);
  EXPECT_TRUE(problems.empty());
  const std::vector<PastAnswer> read = back.Recent();
  ASSERT_EQ(read.size(), 4u);
  EXPECT_EQ(read[0].unitType, 1);
  EXPECT_TRUE(read[0].right);
  // Times are kept to hundredths in the file, so 5.104 comes back as 5.10.
  EXPECT_DOUBLE_EQ(read[0].seconds, 5.10);
  EXPECT_FALSE(read[1].right);
  EXPECT_DOUBLE_EQ(read[1].seconds, 12.5);
  EXPECT_DOUBLE_EQ(read[2].seconds, 0);
  EXPECT_DOUBLE_EQ(read[3].seconds, 0);
}

TEST_F(RecentAnswersFile, OnlyTheLastOnesAreKept) {
  RecentAnswers answers;
  for (std::size_t i = 0; i < RecentAnswers::kKept + 30; ++i)
    answers.Add({1, true, static_cast<double>(i % 500)});
  ASSERT_EQ(answers.Recent().size(), RecentAnswers::kKept);
  // The first 30 answers fell out, so the oldest one left is i = 30.
  EXPECT_DOUBLE_EQ(answers.Recent().front().seconds, 30);
  // A longer file (of another version, say) is cut to the last ones too.
  std::string text;
  for (std::size_t i = 0; i < RecentAnswers::kKept + 5; ++i)
    text += "2 1 " + std::to_string(i) + "\n";
  std::vector<std::string> problems;
  const RecentAnswers read = RecentAnswers::Parse("/f", text, problems);
  ASSERT_EQ(read.Recent().size(), RecentAnswers::kKept);
  EXPECT_DOUBLE_EQ(read.Recent().front().seconds, 5);
}

TEST_F(RecentAnswersFile, ALineThatDoesNotReadIsLeftOutAndSaidOnce) {
  const std::string text =
      "# comment\n"
      "1 1 4.5\n"
      "5 1 3\n"        // no such game
      "1 2 3\n"        // right is 0 or 1
      "1 1 -2\n"       // no time
      "1 1 nan\n"      //
      "1 1 4,5\n"      // a comma
      "1 1 900\n"      // longer than an answer
      "1 1 3 extra\n"  //
      "\r\n"
      "3 0 2.25\r\n";
  std::vector<std::string> problems;
  const RecentAnswers read = RecentAnswers::Parse("/kids/1", text, problems);
  ASSERT_EQ(read.Recent().size(), 2u);
  // The last line ends in a carriage return, which must not spoil its number.
  EXPECT_DOUBLE_EQ(read.Recent()[1].seconds, 2.25);
  EXPECT_FALSE(read.Recent()[1].right);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0],
            "/kids/1/recent_answers.txt: 7 lines (the first at line 3) did not read and were "
            "left out");
}

TEST_F(RecentAnswersFile, AFileThatCannotBeReadIsNeverReplaced) {
  // The temporary stream closes at the end of this statement, so the text is on disk before Read.
  std::ofstream(folder / RecentAnswers::kFileName) << "1 1 4\n";
  const fs::path file = folder / RecentAnswers::kFileName;
  engine::fileops::SetFaultHook(
      [file](engine::fileops::Operation operation, const std::string& target, std::string& error) {
        // Only reading this file fails; writes still go through, so the refusal below comes from
        // RecentAnswers itself.
        if (operation != engine::fileops::Operation::kRead || fs::path(target) != file)
          return false;
        error = "cannot open '" + target + "': Input/output error";
        return true;
      });
  std::vector<std::string> problems;
  RecentAnswers answers = RecentAnswers::Read(folder.string(), problems);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("Input/output error"), std::string::npos) << problems[0];
  answers.Add({1, true, 2});
  std::string error;
  EXPECT_FALSE(answers.Write(error));
  engine::fileops::SetFaultHook({});
  EXPECT_EQ(File(), "1 1 4\n");
}

}  // namespace
