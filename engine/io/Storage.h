// Storage: the game's persistent data folder — files by plain name, and a
// replace that a crash or power loss never leaves half-written.
// Depends on base (Log) and the FileOps seam (POSIX); no SDL, the caller picks the folder.
// Limits: one writer per file in a process; whole-file reads and writes only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Log.h"

namespace engine {

class Storage {
 public:
  using Bytes = std::vector<std::uint8_t>;
  // Test seam: called in ReplaceAtomically once the temporary file is written and
  // flushed, before the rename. Returning false (or throwing) stops there as a crash
  // would: the temporary file stays, nothing else is touched, the call reports false.
  using ReplaceHook = std::function<bool(const std::filesystem::path& temporaryFile)>;

  // Creates the folder (and its parents) if missing; check IsReady() afterwards.
  // With a log, every failure is also written to it as an error.
  explicit Storage(std::filesystem::path folder, Log* log = nullptr);

  bool IsReady() const { return ready_; }
  // Why the folder could not be used; empty when ready.
  const std::string& FolderError() const { return folderError_; }
  const std::filesystem::path& Folder() const { return folder_; }

  // A name must stay inside the folder: not empty, not absolute, no "/" or "\",
  // no "..", no ":" (a stream name on some systems), no control characters.
  static bool IsValidName(std::string_view name, std::string& error);
  // Where ReplaceAtomically writes before the rename (in the same folder): a name
  // of this process's own, so no other process writes or renames the same file.
  static std::string TemporaryName(std::string_view name);

  // True when a regular file of that name is there.
  bool Exists(std::string_view name) const;
  bool Read(std::string_view name, Bytes& out, std::string& error) const;
  bool ReadText(std::string_view name, std::string& out, std::string& error) const;
  // As Read, but a file longer than `maxBytes` is left unread and sets `tooLarge`.
  bool ReadCapped(std::string_view name, std::size_t maxBytes, Bytes& out, bool& tooLarge,
                  std::string& error) const;
  // Plain write: quick, but a crash mid-way can leave a partial file.
  bool Write(std::string_view name, const Bytes& bytes, std::string& error);
  bool Write(std::string_view name, std::string_view text, std::string& error);
  // Deleting a file that is not there succeeds.
  bool Delete(std::string_view name, std::string& error);

  // Temporary file, fsync, rename over the old one, fsync the folder. On any failure
  // the temporary file is removed and the old file is left as it was.
  bool ReplaceAtomically(std::string_view name, const Bytes& bytes, std::string& error);
  bool ReplaceAtomically(std::string_view name, std::string_view text, std::string& error);
  // Keeps a complete copy of `from` under `to` (atomically replacing `to`).
  bool CopyAtomically(std::string_view from, std::string_view to, std::string& error);
  // Moves `from` to `to`, replacing `to` if it exists, and makes it durable.
  bool Rename(std::string_view from, std::string_view to, std::string& error);

  void SetReplaceHook(ReplaceHook hook) { replaceHook_ = std::move(hook); }

 private:
  bool Usable(std::string_view name, std::string& error) const;
  bool Replace(std::string_view name, const void* data, std::size_t size, std::string& error);
  std::string PathOf(std::string_view name) const;
  bool Fail(std::string& error, std::string message) const;

  std::filesystem::path folder_;
  Log* log_ = nullptr;
  bool ready_ = false;
  std::string folderError_;
  ReplaceHook replaceHook_;
};

}  // namespace engine
