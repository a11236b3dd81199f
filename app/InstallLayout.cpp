/*
 * Picks between two folder layouts by one test: whether a StreamingAssets folder lies beside the
 * executable.
 */
#include "app/InstallLayout.h"

#include <filesystem>
#include <system_error>

namespace {

// The share/wordworks/ folder of an installed game, relative to its bin/ (from the install rules).
constexpr const char* kShareFolder = WW_SHARE_FROM_BIN;

}  // namespace

InstallLayout InstallLayout::Around(const std::string& executableFolder) {
  namespace fs = std::filesystem;
  std::error_code ec;
  InstallLayout layout;
  // Plain joining of strings, hence the separator `executableFolder` must end in. systemBooks
  // stays empty on this path.
  if (fs::is_directory(executableFolder + "StreamingAssets", ec)) {
    layout.streamingAssets = executableFolder + "StreamingAssets";
    layout.resources = executableFolder + "resources";
    return layout;
  }
  fs::path share = fs::path(executableFolder) / kShareFolder;
  // If the path cannot be resolved, the joined one is kept, and lexically_normal still folds its
  // ".." parts.
  if (fs::path canonical = fs::weakly_canonical(share, ec); !ec) share = canonical;
  share = share.lexically_normal();
  layout.streamingAssets = (share / "StreamingAssets").string();
  layout.resources = (share / "resources").string();
  layout.systemBooks = (share / "books").string();
  return layout;
}
