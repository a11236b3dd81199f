// FolderLock: one process at a time for a folder — an exclusive lock on a file in it,
// held while the object lives and released by the system if the process dies.
// Depends on the FileOps seam; the caller picks the folder and the lock file's name.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

class FolderLock {
 public:
  enum class Outcome {
    kHeld,           // this object holds the folder
    kHeldElsewhere,  // another process (or another lock here) holds it
    kUnavailable,    // no lock could be made: the folder or the file cannot be used
  };

  // Creates the folder when missing, then tries once; it never waits.
  FolderLock(const std::filesystem::path& folder, std::string_view fileName);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  Outcome Result() const { return outcome_; }
  bool Held() const { return outcome_ == Outcome::kHeld; }
  // Why the lock is not held; empty when it is.
  const std::string& Error() const { return error_; }

 private:
  Outcome outcome_ = Outcome::kUnavailable;
  int handle_ = -1;
  std::string error_;
};

}  // namespace engine
