// Bundle: one open asset bundle (a zip archive, read-only) and its entry
// list. Entries can be read from any thread: reads of one bundle take turns
// on its lock (libzip archives are not thread-safe); decoding is the caller's.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/AssetKind.h"
#include "engine/base/Threading.h"

struct zip;

namespace engine {

class Bundle {
  struct Key {};  // construction goes through Open, make_shared still works

 public:
  // No entry may unpack to more than this; a hostile archive cannot make a
  // worker allocate more, whatever its headers claim.
  static constexpr std::uint64_t kMaxEntryBytes = 64ULL * 1024 * 1024;

  struct Entry {
    std::uint64_t index = 0;  // position in the archive
    std::string path;         // "Art/cat.png"
    std::string name;         // "cat"
    AssetKind kind = AssetKind::Other;
    std::uint64_t size = 0;  // as the archive's header says; not trusted when reading
    bool stored = false;     // kept uncompressed
  };

  // None, with the reason in `error`, when the file is missing or is not a
  // zip archive libzip can open.
  static std::shared_ptr<Bundle> Open(const std::string& path, std::string& error,
                                      std::uint64_t maxEntryBytes = kMaxEntryBytes);

  Bundle(Key, zip* archive, std::string path, std::uint64_t maxEntryBytes);
  ~Bundle();
  Bundle(const Bundle&) = delete;
  Bundle& operator=(const Bundle&) = delete;

  const std::string& Path() const { return path_; }
  // The file name, for log lines ("words.bundle").
  const std::string& FileName() const { return fileName_; }
  std::uint64_t MaxEntryBytes() const { return maxEntryBytes_; }

  // Every file entry in archive order; folders are left out.
  const std::vector<Entry>& Entries() const { return entries_; }
  // The first entry in archive order with this name and kind; none if there is none.
  const Entry* Find(std::string_view name, AssetKind kind) const;
  // The first entry with this name, whatever its kind.
  const Entry* FindAnyKind(std::string_view name) const;
  // The entry paths of the scenes, in archive order.
  std::vector<std::string> ScenePaths() const;

  // The entry's bytes; false, with the reason in `error`, when it is larger
  // than the cap or cannot be read (damaged, encrypted, truncated archive).
  // Safe from any thread.
  bool Read(const Entry& entry, std::vector<std::uint8_t>& out, std::string& error) const;

 private:
  zip* archive_;
  std::string path_;
  std::string fileName_;
  std::uint64_t maxEntryBytes_;
  std::vector<Entry> entries_;
  mutable std::mutex mutex_;  // guards archive_
};

}  // namespace engine
