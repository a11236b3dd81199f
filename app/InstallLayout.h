// InstallLayout: where this copy of the game keeps its built-in content. In
// the build tree StreamingAssets and resources lie beside the executable; an
// installed game (bin/wordworks) has them in <prefix>/share/wordworks/, with
// the system's books folder beside them. Found from the executable's own
// folder, so an installed tree works wherever it is unpacked.
#pragma once

#include <string>

struct InstallLayout {
  std::string streamingAssets;
  std::string resources;
  std::string systemBooks;  // empty in the build tree

  // The layout around the executable in `executableFolder` (ending in a separator).
  static InstallLayout Around(const std::string& executableFolder);
};
