// FileOps: the few file-system calls Storage needs, as one small seam so a
// port swaps only FileOpsPosix.cpp. Paths are full; no name checks here.
#pragma once

#include <cstddef>
#include <string>

namespace engine::fileops {

// Each returns false and fills `error` with the path and the system's reason.
bool IsRegularFile(const std::string& path);
bool ReadWholeFile(const std::string& path, std::string& out, std::string& error);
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

}  // namespace engine::fileops
