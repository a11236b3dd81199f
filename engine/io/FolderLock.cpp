/*
 * Creates the folder, tries its lock file once in the constructor, and holds the descriptor until
 * destruction.
 */
#include "engine/io/FolderLock.h"

#include "engine/io/FileOps.h"

namespace engine {

FolderLock::FolderLock(const std::filesystem::path& folder, std::string_view fileName) {
  if (!fileops::CreateFolder(folder.string(), error_)) return;
  bool heldElsewhere = false;
  if (fileops::TryLockFile((folder / fileName).string(), handle_, heldElsewhere, error_)) {
    outcome_ = Outcome::kHeld;
    return;
  }
  // Otherwise the outcome keeps its initial kUnavailable.
  if (heldElsewhere) outcome_ = Outcome::kHeldElsewhere;
}

// With no lock taken the handle is still -1, which the release ignores.
FolderLock::~FolderLock() { fileops::ReleaseFileLock(handle_); }

}  // namespace engine
