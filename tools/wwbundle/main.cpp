// wwbundle: builds the game's asset bundles from content/, checks bundle
// files, and checks a whole book (check-book). Exit status 0 when all is
// well, 1 for content problems, 2 for a bad command line.
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "tools/wwbundle/BundleTool.h"

int main(int argc, char** argv) {
  // Bad content is reported and counted, never a crash; this is the last net.
  try {
    std::vector<std::string> args(argv + 1, argv + argc);
    wwbundle::BundleTool tool(std::cout, std::cerr);
    return tool.Run(args);
  } catch (const std::exception& e) {
    std::cerr << "wwbundle: " << e.what() << "\n";
  } catch (...) {
    std::cerr << "wwbundle: failed\n";
  }
  return wwbundle::BundleTool::kContentError;
}
