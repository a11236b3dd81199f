// The per-user config file: what each line does to the settings, and that a
// line that does not read is named with its file and line and left out.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/UserConfig.h"

namespace {

TEST(UserConfig, EachLineSetsOrIsNamedAndLeftOut) {
  struct Case {
    const char* text;
    bool kiosk;
    std::vector<std::string> problems;  // parts of each problem, in order
  };
  const std::vector<Case> cases = {
      {"", false, {}},
      {"kiosk = true\n", true, {}},
      {"  kiosk=yes   # the classroom\n", true, {}},
      {"# kiosk = true\n", false, {}},
      {"kiosk = true\r\nkiosk = false\r\n", false, {}},
      {"kiosk = 1\n", true, {}},
      {"kiosk = maybe\n", false, {"wordworks.conf:1: kiosk takes true or false, not \"maybe\""}},
      {"\nkiosk\n", false, {"wordworks.conf:2: \"kiosk\" is not \"key = value\""}},
      {"kiosk = true\nvolume = 11\n", true, {"wordworks.conf:2: no setting is called \"volume\""}},
      {"Kiosk = true\n", false, {"no setting is called \"Kiosk\""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<std::string> problems;
    const UserConfig config = UserConfig::Parse(c.text, "wordworks.conf", problems);
    EXPECT_EQ(config.kiosk, c.kiosk);
    ASSERT_EQ(problems.size(), c.problems.size());
    for (std::size_t i = 0; i < problems.size(); ++i)
      EXPECT_NE(problems[i].find(c.problems[i]), std::string::npos) << problems[i];
  }
}

TEST(UserConfig, TheFileLivesInTheXdgConfigFolderAndAMissingOneIsTheDefaults) {
  const auto folder = std::filesystem::temp_directory_path() / "ww-config-test";
  std::filesystem::remove_all(folder);
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  const std::string kept = xdg ? xdg : "";
  ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
  const std::string path = UserConfig::DefaultPath();
  EXPECT_EQ(path, (folder / "WordWorks" / "wordworks.conf").string());
  std::vector<std::string> problems;
  EXPECT_FALSE(UserConfig::Read(path, problems).kiosk);
  EXPECT_TRUE(problems.empty());
  std::filesystem::create_directories(folder / "WordWorks");
  std::ofstream(path) << "kiosk = true\n";
  EXPECT_TRUE(UserConfig::Read(path, problems).kiosk);
  // A relative XDG_CONFIG_HOME is not one, by the XDG rule: HOME's .config is.
  ::setenv("XDG_CONFIG_HOME", "relative/config", 1);
  EXPECT_EQ(UserConfig::DefaultPath().find("relative"), std::string::npos);
  if (xdg)
    ::setenv("XDG_CONFIG_HOME", kept.c_str(), 1);
  else
    ::unsetenv("XDG_CONFIG_HOME");
  std::filesystem::remove_all(folder);
}

}  // namespace
