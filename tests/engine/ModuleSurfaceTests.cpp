// An engine module's detail/ headers are its own business: only files of the
// same module include them, so the rest of the engine, the game, the tools
// and the tests reach the module through its public headers alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

TEST(EngineSources, DetailHeadersAreIncludedOnlyFromTheirOwnModule) {
  const fs::path root = WW_SOURCE_DIR;
  ASSERT_TRUE(fs::is_directory(root / "engine")) << root;
  const std::regex include(R"rx(^\s*#\s*include\s*"(engine/[A-Za-z0-9_]+/)detail/[^"]+")rx");
  std::vector<std::string> strays;
  int seen = 0;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    const std::string name = it->path().filename().string();
    if (it->is_directory() && (name == "build" || name == "node_modules" || name[0] == '.')) {
      it.disable_recursion_pending();
      continue;
    }
    const std::string extension = it->path().extension().string();
    if (!it->is_regular_file() || (extension != ".h" && extension != ".cpp")) continue;
    const std::string file = it->path().lexically_relative(root).generic_string();
    std::ifstream in(it->path());
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
      std::smatch match;
      if (!std::regex_search(line, match, include)) continue;
      ++seen;
      if (file.rfind(match[1].str(), 0) != 0)
        strays.push_back(file + ":" + std::to_string(number) + ": " + line);
    }
  }
  EXPECT_GT(seen, 0) << "no detail header is included anywhere under " << root;
  EXPECT_EQ(strays, std::vector<std::string>{});
}

}  // namespace
