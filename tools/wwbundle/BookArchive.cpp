/*
 * Packs a book's manifest and two bundle files into one zip archive, and opens such an archive
 * again to check it and copy the bundles out. Open lists the entries, reads the manifest, and only
 * then matches the other entries against the names that the manifest's book id gives. The entry
 * indices it keeps are what ExtractBundles later reads from, through the same libzip handle, so
 * the handle lives as long as the book object. Failures come back as false or a null pointer, with
 * the reason in `error`.
 */
#include "tools/wwbundle/BookArchive.h"

#include <zip.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <set>

#include "assets/BookShelf.h"
#include "engine/base/Text.h"
#include "tools/wwbundle/BundleWriter.h"

namespace wwbundle {

namespace fs = std::filesystem;

// Owns the libzip handle. zip_discard closes it without writing anything back, which suits an
// archive opened only to read; the null test covers a zip_open that failed.
struct BookArchive::Zip {
  zip_t* archive = nullptr;
  ~Zip() {
    if (archive) zip_discard(archive);
  }
};

namespace {

// Both limits count bytes of UTF-8, so a title of 100 two-byte letters just fits.
constexpr std::size_t kMaxTitle = 200;
constexpr std::size_t kMaxVersion = 64;

// zip_open reports a bare code, as there is no archive to ask for its error. The text is copied
// before zip_error_fini, which may free the string behind zip_error_strerror.
std::string ZipCodeText(int code) {
  zip_error_t e;
  zip_error_init_with_code(&e, code);
  std::string text = zip_error_strerror(&e);
  zip_error_fini(&e);
  return text;
}

// Shown in a terminal and on screen: no control characters, no escapes.
bool IsPlainText(const std::string& text, std::size_t max) {
  if (text.empty() || text.size() > max) return false;
  // Read as unsigned char: where char is signed, the bytes of a non-ASCII letter would be
  // negative, fall below 0x20 and be refused as control characters.
  for (const unsigned char c : text)
    if (c < 0x20 || c == 0x7f) return false;
  try {
    // Valid UTF-8 only: the strict dump throws on anything else.
    (void)nlohmann::json(text).dump();
  } catch (const nlohmann::json::exception&) {
    return false;
  }
  return true;
}

// Replaces `out` with the whole file, held in memory. Reaching the end is no failure; only bad(),
// an error of the stream itself, is one. An empty file gives an empty `out` and true.
bool ReadFile(const fs::path& file, std::vector<std::uint8_t>& out, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = file.string() + ": cannot be read";
    return false;
  }
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) {
    error = file.string() + ": cannot be read";
    return false;
  }
  return true;
}

}  // namespace

// The ordered JSON type keeps the keys in the order they are set here, where the plain one would
// sort them. The texts must be valid UTF-8, as the dump throws on anything else; nothing is
// checked here.
std::string BookManifest::ToJson() const {
  nlohmann::ordered_json doc;
  doc["format"] = format;
  doc["book"] = book;
  doc["title"] = title;
  doc["version"] = version;
  doc["needs"] = needs;
  return doc.dump(2) + "\n";
}

// Works on a local manifest and moves it to `out` at the very end, so a refused text leaves `out`
// as it was.
bool BookManifest::FromJson(std::string_view text, BookManifest& out, std::string& error) {
  // With exceptions off, broken JSON gives a discarded value, which is no object either, so the
  // one test below covers both cases.
  const nlohmann::json doc = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (!doc.is_object()) {
    error = "it is not a JSON object";
    return false;
  }
  for (const auto& item : doc.items())
    if (item.key() != "format" && item.key() != "book" && item.key() != "title" &&
        item.key() != "version" && item.key() != "needs") {
      error = "it has a key \"" + item.key() + "\" that no book format knows";
      return false;
    }
  // The upper bound keeps the cast to int in range. A number written as 1.0 is a float in JSON and
  // is refused, as are 0 and "1".
  const auto whole = [&](const char* key, int& value) {
    const auto it = doc.find(key);
    if (it == doc.end() || !it->is_number_integer() || it->get<long long>() < 1 ||
        it->get<long long>() > 1000000) {
      error = std::string("\"") + key + "\" must be a whole number from 1";
      return false;
    }
    value = static_cast<int>(it->get<long long>());
    return true;
  };
  const auto words = [&](const char* key, std::size_t max, std::string& value) {
    const auto it = doc.find(key);
    if (it == doc.end() || !it->is_string() || !IsPlainText(it->get<std::string>(), max)) {
      error = std::string("\"") + key + "\" must be a text of 1 to " + std::to_string(max) +
              " characters without control characters";
      return false;
    }
    value = it->get<std::string>();
    return true;
  };
  BookManifest m;
  if (!whole("format", m.format)) return false;
  // Compared before the book, title and version are looked at, so a file of format 2 is refused
  // for its format and not for one of those values.
  if (m.format > BookArchive::kFormat) {
    error = "it is of format " + std::to_string(m.format) + ", made for a newer WordWorks (this " +
            "game reads format " + std::to_string(BookArchive::kFormat) + ")";
    return false;
  }
  const auto book = doc.find("book");
  if (book == doc.end() || !book->is_string() || !BookShelf::IsBookId(book->get<std::string>())) {
    error =
        "\"book\" must be a book id: 1 to 64 letters, digits, '-' and '_', starting with a "
        "letter or digit";
    return false;
  }
  // Kept as written, capitals included; BundleNames lowers it where file names are made.
  m.book = book->get<std::string>();
  if (BookShelf::IsReservedBookId(m.book)) {
    error = "the book id \"" + m.book + "\" is the name of the game's shared bundles";
    return false;
  }
  // The first failing value ends the chain, so `error` holds the reason for that one.
  if (!words("title", kMaxTitle, m.title) || !words("version", kMaxVersion, m.version) ||
      !whole("needs", m.needs))
    return false;
  // A limit apart from the format above: `format` is about the archive and its manifest, `needs`
  // about the bundles inside, so either can rise alone.
  if (m.needs > BookArchive::kBookFormat) {
    error = "the book needs a newer WordWorks (book format " + std::to_string(m.needs) +
            "; this game reads up to " + std::to_string(BookArchive::kBookFormat) + ")";
    return false;
  }
  out = std::move(m);
  return true;
}

// The id "ZZ1" gives "zz1" and "zz1" with the picture suffix. Write, Open and ExtractBundles pair
// bundles by position in this list, so its order must stay the same for all of them.
std::vector<std::string> BookArchive::BundleNames(std::string_view bookId) {
  const std::string main = engine::ToLowerAscii(bookId);
  return {main, main + std::string(BookShelf::kPictureSuffix)};
}

bool BookArchive::Write(const fs::path& file, const BookManifest& manifest,
                        const fs::path& mainBundle, const fs::path& pictureBundle,
                        std::string& error) {
  const std::vector<std::string> names = BundleNames(manifest.book);
  std::vector<BundleFileEntry> entries(3);
  const std::string json = manifest.ToJson();
  entries[0] = {std::string(BookShelf::kManifestName), {json.begin(), json.end()}, false};
  // The bundles are zip archives already, their pictures and sounds compressed.
  entries[1] = {names[0], {}, true};
  entries[2] = {names[1], {}, true};
  // Both bundles are read before the writer is called, so one that cannot be read ends the work
  // before `file` is touched.
  if (!ReadFile(mainBundle, entries[1].bytes, error) ||
      !ReadFile(pictureBundle, entries[2].bytes, error))
    return false;
  return BundleWriter::Write(file, entries, error);
}

BookArchive::BookArchive(std::unique_ptr<Zip> zip, std::string origin, std::uint64_t maxBundleBytes)
    : zip_(std::move(zip)), origin_(std::move(origin)), maxBundleBytes_(maxBundleBytes) {}

// Defined here, where Zip is a complete type; in the header the unique_ptr could not delete it.
BookArchive::~BookArchive() = default;

std::unique_ptr<BookArchive> BookArchive::Open(const fs::path& file, std::string& error,
                                               std::uint64_t maxBundleBytes) {
  const std::string where = file.string() + ": ";
  std::error_code ec;
  // The form with an error code does not throw: a path that cannot be examined counts as no book
  // file.
  if (!fs::is_regular_file(file, ec)) {
    error = where + "no such book file";
    return nullptr;
  }
  auto zip = std::make_unique<Zip>();
  int code = 0;
  // ZIP_CHECKCONS makes libzip compare the archive's records with each other and refuse to open
  // one where they disagree.
  zip->archive = zip_open(file.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
  if (!zip->archive) {
    error = where + "not a book file (" + ZipCodeText(code) + ")";
    return nullptr;
  }
  // The constructor is private, so make_unique cannot call it. From here on the book owns the
  // handle, and each early return below closes it.
  std::unique_ptr<BookArchive> book(new BookArchive(std::move(zip), file.string(), maxBundleBytes));
  zip_t* archive = book->zip_->archive;

  // Every entry by its exact name: nothing else is ever written, so no name
  // can lead outside the folder the book goes to.
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  std::set<std::string> seen;
  // -1 stands for not found. The other entries are set aside in `others`, since the names they may
  // have depend on the manifest, which can come after them.
  std::int64_t manifestAt = -1;
  std::vector<std::pair<std::string, std::uint64_t>> others;
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    // ZIP_FL_ENC_RAW gives the name's bytes as stored, with no conversion of character set, so the
    // comparisons below are byte for byte.
    if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW, &stat) != 0 ||
        !(stat.valid & ZIP_STAT_NAME)) {
      error = where + "entry " + std::to_string(i) + " cannot be read";
      return nullptr;
    }
    const std::string name = stat.name;
    // With two entries of one name, `found` below would silently keep the later one; refusing them
    // here means each slot is filled at most once.
    if (!seen.insert(name).second) {
      error = where + "holds \"" + name + "\" twice";
      return nullptr;
    }
    if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE) {
      error = where + "\"" + name + "\" is encrypted";
      return nullptr;
    }
    if (name == BookShelf::kManifestName)
      manifestAt = i;
    else
      others.emplace_back(name, static_cast<std::uint64_t>(i));
  }
  if (manifestAt < 0) {
    error = where + "no " + std::string(BookShelf::kManifestName) +
            " in it: not a book file made by wwbundle pack";
    return nullptr;
  }

  // The manifest, read with a bound of its own.
  zip_stat_t stat;
  zip_stat_init(&stat);
  // The result needs no test: zip_stat_init cleared the valid flags, so after a failed call the
  // size flag is missing and the next test refuses the entry.
  zip_stat_index(archive, static_cast<zip_uint64_t>(manifestAt), 0, &stat);
  if (!(stat.valid & ZIP_STAT_SIZE) || stat.size > kMaxManifestBytes) {
    error = where + std::string(BookShelf::kManifestName) + " is too large to be a manifest";
    return nullptr;
  }
  // Sized from what the archive claims, which the test above holds to kMaxManifestBytes.
  std::string text(static_cast<std::size_t>(stat.size), '\0');
  zip_file_t* in = zip_fopen_index(archive, static_cast<zip_uint64_t>(manifestAt), 0);
  const zip_int64_t got = in ? zip_fread(in, text.data(), text.size()) : -1;
  if (in) zip_fclose(in);
  // Fewer bytes than claimed count as damage too, just like a failed open or read, both of which
  // give -1.
  if (got != static_cast<zip_int64_t>(text.size())) {
    error = where + std::string(BookShelf::kManifestName) + " is damaged";
    return nullptr;
  }
  std::string why;
  if (!BookManifest::FromJson(text, book->manifest_, why)) {
    error = where + std::string(BookShelf::kManifestName) + " does not read: " + why;
    return nullptr;
  }

  const std::vector<std::string> names = BundleNames(book->manifest_.book);
  std::vector<std::int64_t> found(names.size(), -1);
  for (const auto& [name, index] : others) {
    // An exact match, case included: for the book "ZZ1" the entry must be "zz1", and one named
    // "ZZ1" is refused. Folder entries match neither name and are refused as well.
    std::size_t which = 0;
    while (which < names.size() && names[which] != name) ++which;
    if (which == names.size()) {
      error = where + "holds \"" + name + "\", which is not part of the book \"" +
              book->manifest_.book + "\" (a book file holds " +
              std::string(BookShelf::kManifestName) + ", " + names[0] + " and " + names[1] +
              " only)";
      return nullptr;
    }
    found[which] = static_cast<std::int64_t>(index);
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (found[i] < 0) {
      error = where + "the bundle \"" + names[i] + "\" of the book \"" + book->manifest_.book +
              "\" is not in it";
      return nullptr;
    }
    // Pushed in the order of BundleNames, whatever the order in the archive, because
    // ExtractBundles takes the name and the index from the same position.
    book->bundleEntries_.push_back(static_cast<std::uint64_t>(found[i]));
  }
  return book;
}

// Copies one entry to `to` in pieces of 64 KB, so a large bundle is never whole in memory. An
// existing file is overwritten, and after a failure the part already written stays there.
bool BookArchive::Extract(std::uint64_t index, const fs::path& to, std::string& error) const {
  const char* name = zip_get_name(zip_->archive, index, ZIP_FL_ENC_RAW);
  const std::string where = origin_ + ": \"" + (name ? name : "?") + "\": ";
  zip_file_t* in = zip_fopen_index(zip_->archive, index, 0);
  if (!in) {
    error = where + "cannot be read (" + zip_error_strerror(zip_get_error(zip_->archive)) + ")";
    return false;
  }
  std::FILE* out = std::fopen(to.c_str(), "wb");
  if (!out) {
    error = to.string() + ": cannot be written (" + std::strerror(errno) + ")";
    zip_fclose(in);
    return false;
  }
  std::vector<char> buffer(1 << 16);
  std::uint64_t total = 0;
  bool ok = true;
  // Counted as it comes: the sizes an archive claims are not trusted.
  for (;;) {
    // Read on until 0 comes back: libzip compares the checksum when the data ends, so a damaged
    // entry may fail only at this last call, with its bytes already written.
    const zip_int64_t got = zip_fread(in, buffer.data(), buffer.size());
    if (got < 0) {
      error = where + "is damaged (" + zip_file_strerror(in) + ")";
      ok = false;
      break;
    }
    if (got == 0) break;
    total += static_cast<std::uint64_t>(got);
    // Tested before the piece is written, so no more than maxBundleBytes_ reach the disk. With the
    // default of 1 << 30 the message says 1024 MB.
    if (total > maxBundleBytes_) {
      error = where + "is larger than a book's bundle can be (" +
              std::to_string(maxBundleBytes_ / (1024 * 1024)) + " MB)";
      ok = false;
      break;
    }
    if (std::fwrite(buffer.data(), 1, static_cast<std::size_t>(got), out) !=
        static_cast<std::size_t>(got)) {
      error = to.string() + ": cannot be written (" + std::strerror(errno) + ")";
      ok = false;
      break;
    }
  }
  zip_fclose(in);
  // Buffered bytes may meet a full disk only now. The `ok` test keeps an earlier reason from being
  // overwritten.
  if (std::fflush(out) != 0 && ok) {
    error = to.string() + ": cannot be written (" + std::strerror(errno) + ")";
    ok = false;
  }
  // fclose stands first in the condition so that it runs after a failure too and the file is
  // closed on every path.
  if (std::fclose(out) != 0 && ok) {
    error = to.string() + ": cannot be written (" + std::strerror(errno) + ")";
    ok = false;
  }
  return ok;
}

bool BookArchive::ExtractBundles(const fs::path& folder, std::string& error) const {
  const std::vector<std::string> names = BundleNames(manifest_.book);
  // Stops at the first failure, so the main bundle may already be in the folder when the picture
  // bundle fails.
  for (std::size_t i = 0; i < names.size(); ++i)
    if (!Extract(bundleEntries_[i], folder / names[i], error)) return false;
  return true;
}

}  // namespace wwbundle
