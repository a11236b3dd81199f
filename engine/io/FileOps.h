// FileOps: the few file-system calls Storage needs, as one small seam so a
// port swaps only FileOpsPosix.cpp. Paths are full; no name checks here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>

namespace engine::fileops {

// Each returns false and fills `error` with the path and the system's reason.
bool IsRegularFile(const std::string& path);
bool ReadWholeFile(const std::string& path, std::string& out, std::string& error);
// As ReadWholeFile, but a file longer than `maxBytes` is not read at all: false with
// `tooLarge` set, so a caller can tell a damaged file from one it could not read.
bool ReadFileCapped(const std::string& path, std::size_t maxBytes, std::string& out, bool& tooLarge,
                    std::string& error);
// Creates or truncates; with `sync`, flushes the data to the device before returning.
bool WriteWholeFile(const std::string& path, const void* data, std::size_t size, bool sync,
                    std::string& error);
// Replaces `to` if it exists (one step on POSIX).
bool RenameFile(const std::string& from, const std::string& to, std::string& error);
// Removing a file that does not exist succeeds.
bool RemoveFile(const std::string& path, std::string& error);
// Makes the folder's entries (a rename, a new file) durable.
bool SyncFolder(const std::string& path, std::string& error);
bool CreateFolder(const std::string& path, std::string& error);
// This process's id: part of names no other process may share.
std::uint64_t ProcessId();
// An exclusive lock on `path` (created if missing), held until ReleaseFileLock or the
// process ends, whichever comes first. False with `heldElsewhere` when another open of
// the file holds it (another process, or another lock of this one).
bool TryLockFile(const std::string& path, int& handle, bool& heldElsewhere, std::string& error);
void ReleaseFileLock(int handle);

// Test seam for failures a test run as root cannot make with permissions: while set,
// a read or a write (create, rename) of a path for which it returns true fails with
// the `error` it filled. An empty hook clears it.
enum class Operation { kRead, kWrite };
using FaultHook =
    std::function<bool(Operation operation, const std::string& path, std::string& error)>;
void SetFaultHook(FaultHook hook);

}  // namespace engine::fileops
