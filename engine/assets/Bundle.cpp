/*
 * Opens a zip archive read-only, lists its file entries once and unpacks single entries into
 * memory on request. Open checks the path and hands the libzip handle to a new Bundle, whose
 * constructor copies the usable directory records into entries_; the list does not change after
 * that. The lookups search this list without touching the archive, while Read goes back to the
 * handle under mutex_. An Entry passed to Read must come from the same bundle, because its index
 * is a position in that one archive.
 */
#include "engine/assets/Bundle.h"

#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace engine {

namespace {

// Read unpacks in pieces of this size; sixteen of them, 1 MiB, bound the memory it reserves on the
// word of a header.
constexpr std::size_t kReadChunk = 64 * 1024;

std::string ZipErrorText(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  // The text is copied into a string first, because zip_error_fini may free the buffer that
  // zip_error_strerror points to.
  std::string text = zip_error_strerror(&error);
  zip_error_fini(&error);
  return text;
}

// zip_open turns every entry's date into a time_t with mktime, which rewrites
// the C library's time-zone state; opens are rare, so they take turns.
std::mutex gOpenMutex;

std::string SizeText(std::uint64_t bytes) { return std::to_string(bytes) + " bytes"; }

}  // namespace

// ---------------------------------------------------------------- opening

std::shared_ptr<Bundle> Bundle::Open(const std::string& path, std::string& error,
                                     std::uint64_t maxEntryBytes) {
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (ec || !std::filesystem::exists(status)) {
    error = "no such file";
    return nullptr;
  }
  if (!std::filesystem::is_regular_file(status)) {
    error = "not a file";
    return nullptr;
  }
  int code = 0;
  zip* archive = nullptr;
  {
    // The inner block releases the lock before the error text is built and the entry list is read.
    std::lock_guard lock(gOpenMutex);
    // The consistency checks cost one pass over the directory and catch
    // archives whose central and local headers disagree before any read.
    archive = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
  }
  if (!archive) {
    error = "not a readable zip archive: " + ZipErrorText(code);
    return nullptr;
  }
  return std::make_shared<Bundle>(Key{}, archive, path, maxEntryBytes);
}

Bundle::Bundle(Key, zip* archive, std::string path, std::uint64_t maxEntryBytes)
    : archive_(archive),
      path_(std::move(path)),
      fileName_(std::filesystem::path(path_).filename().string()),
      maxEntryBytes_(maxEntryBytes) {
  const zip_int64_t count = zip_get_num_entries(archive_, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    // A record libzip cannot describe is skipped, not treated as a failure of the whole bundle.
    if (zip_stat_index(archive_, static_cast<zip_uint64_t>(i), 0, &st) != 0 || !st.name) continue;
    Entry entry;
    // The archive position is stored because skipped folders make it differ from the position in
    // entries_: with a folder at 0, the file at 1 becomes entries_[0].
    entry.index = static_cast<std::uint64_t>(i);
    entry.path = st.name;
    if (entry.path.empty() || entry.path.back() == '/') continue;  // a folder
    entry.name = AssetNameOfPath(entry.path);
    entry.kind = AssetKindOfPath(entry.path);
    // An unknown size becomes 0, which passes the early test in Read and leaves the limit to the
    // check on the unpacked bytes.
    entry.size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
    entry.stored = (st.valid & ZIP_STAT_COMP_METHOD) && st.comp_method == ZIP_CM_STORE;
    entries_.push_back(std::move(entry));
  }
}

Bundle::~Bundle() { zip_discard(archive_); }

// ---------------------------------------------------------------- entries

const Bundle::Entry* Bundle::Find(std::string_view name, AssetKind kind) const {
  // The pointer returned leads into entries_, so it is valid for as long as the bundle lives.
  auto it = std::find_if(entries_.begin(), entries_.end(),
                         [&](const Entry& e) { return e.kind == kind && e.name == name; });
  return it == entries_.end() ? nullptr : &*it;
}

const Bundle::Entry* Bundle::FindAnyKind(std::string_view name) const {
  auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
    // Entries of kind Other are passed over even when the name matches.
    return e.kind != AssetKind::Other && e.name == name;
  });
  return it == entries_.end() ? nullptr : &*it;
}

std::vector<std::string> Bundle::ScenePaths() const {
  std::vector<std::string> paths;
  for (const auto& entry : entries_)
    if (entry.kind == AssetKind::Scene) paths.push_back(entry.path);
  return paths;
}

// ---------------------------------------------------------------- reading

bool Bundle::Read(const Entry& entry, std::vector<std::uint8_t>& out, std::string& error) const {
  out.clear();
  if (entry.size > maxEntryBytes_) {
    error = "entry too large (" + SizeText(entry.size) + ", the limit is " +
            SizeText(maxEntryBytes_) + ")";
    return false;
  }
  // Held to the end of the function, so opening, reading, the error texts and zip_fclose all
  // happen before another reader uses the handle.
  std::lock_guard lock(mutex_);
  zip_file_t* file = zip_fopen_index(archive_, entry.index, 0);
  if (!file) {
    error = std::string("cannot open entry: ") + zip_strerror(archive_);
    return false;
  }
  // The header's size only sizes the first allocation; the cap is checked on
  // what actually comes out, since a forged header can claim anything.
  out.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(entry.size, kReadChunk * 16)));
  std::vector<std::uint8_t> chunk(kReadChunk);
  bool ok = true;
  for (;;) {
    const zip_int64_t n = zip_fread(file, chunk.data(), chunk.size());
    if (n < 0) {
      error = std::string("cannot read entry: ") + zip_file_strerror(file);
      ok = false;
      break;
    }
    if (n == 0) break;
    // Tested before the append, so out never grows past the limit; an entry that unpacks to
    // exactly the limit is accepted.
    if (out.size() + static_cast<std::uint64_t>(n) > maxEntryBytes_) {
      error = "entry unpacks to more than the limit of " + SizeText(maxEntryBytes_) +
              " (its header claims " + SizeText(entry.size) + ")";
      ok = false;
      break;
    }
    out.insert(out.end(), chunk.begin(), chunk.begin() + n);
  }
  zip_fclose(file);
  // A failed read leaves out empty, not holding the part unpacked so far.
  if (!ok) out.clear();
  return ok;
}

}  // namespace engine
