/*
 * Finds the books in three folders and decides which copy of each one is played. BooksIn lists a
 * single folder, Books joins the three lists in order of precedence, and Find takes the first
 * match from the result. Nothing is cached: each call reads the disk again, so a book added
 * between two calls appears in the second.
 */
#include "assets/BookShelf.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/base/Text.h"

namespace {

namespace fs = std::filesystem;

// The error code overload turns a missing or unreadable path into false instead of an exception.
bool IsFile(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

// Title and version for the listing; a manifest that does not read leaves them empty.
void ReadManifest(const fs::path& file, BookShelf::Book& book) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return;
  std::string text;
  // A manifest is a few lines; more is not one.
  constexpr std::size_t kMaxManifest = 64 * 1024;
  // The buffer is filled up to the cap, then cut to gcount, which holds the true count even when a
  // short file sets the stream's fail bit.
  text.resize(kMaxManifest);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  // With exceptions off, bad JSON gives a discarded value, which the is_object test turns away.
  const nlohmann::json manifest = nlohmann::json::parse(text, nullptr, false);
  if (!manifest.is_object()) return;
  // A value of another type counts as absent, since get<std::string> would throw on a number.
  const auto text_of = [&](const char* key) -> std::string {
    const auto it = manifest.find(key);
    return it != manifest.end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  // Only the letter case may change: in folder "mybook", "MyBook" is taken and "Other" ignored, so
  // the id still matches its folder.
  if (const std::string id = text_of("book"); engine::ToLowerAscii(id) == book.id) book.id = id;
  book.title = text_of("title");
  book.version = text_of("version");
}

}  // namespace

BookShelf::BookShelf(std::string userBooks, std::string systemBooks, std::string builtIn)
    : userBooks_(std::move(userBooks)),
      systemBooks_(std::move(systemBooks)),
      builtIn_(std::move(builtIn)) {}

bool BookShelf::IsBookId(std::string_view id) {
  auto plain = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  };
  // The empty test must come before front(), which is undefined on an empty view.
  if (id.empty() || id.size() > kMaxBookIdLength || !plain(id.front())) return false;
  return std::all_of(id.begin(), id.end(),
                     [&](char c) { return plain(c) || c == '-' || c == '_'; });
}

bool BookShelf::IsReservedBookId(std::string_view id) {
  const std::string lower = engine::ToLowerAscii(id);
  return lower == "common" || lower == "commonassets";
}

std::string_view BookShelf::PlaceName(Place place) {
  switch (place) {
    case Place::User: return "installed";
    case Place::System: return "system";
    case Place::BuiltIn: return "built-in";
  }
  return "built-in";
}

// An error part way through ends the listing but keeps the books already found.
std::vector<BookShelf::Book> BookShelf::BooksIn(Place place, const std::string& folder) const {
  std::vector<Book> books;
  if (folder.empty()) return books;
  std::error_code ec;
  // Stepped with an error code: a folder that cannot be listed lists no book.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path path = it->path();
    const std::string name = path.filename().string();
    if (place == Place::BuiltIn) {
      // A book is its main bundle beside its picture bundle; "common" is the shared one.
      if (name.size() <= kPictureSuffix.size() || !name.ends_with(kPictureSuffix)) continue;
      // "catsprites.hd" has 13 characters, less 10 for the suffix, which leaves "cat".
      const std::string id = name.substr(0, name.size() - kPictureSuffix.size());
      if (IsBookId(id) && !IsReservedBookId(id) && IsFile(path.parent_path() / id))
        books.push_back({id, place, folder, {}, {}});
      continue;
    }
    // A half-made install (".install-...") or any other stray name is not a book.
    if (!IsBookId(name) || engine::ToLowerAscii(name) != name || IsReservedBookId(name)) continue;
    if (!IsFile(path / name) || !IsFile(path / (name + std::string(kPictureSuffix)))) continue;
    Book book{name, place, path.string(), {}, {}};
    ReadManifest(path / kManifestName, book);
    books.push_back(std::move(book));
  }
  // Directory order is unspecified, and a plain byte comparison would put "Zoo" before "ant".
  std::sort(books.begin(), books.end(), [](const Book& a, const Book& b) {
    return engine::ToLowerAscii(a.id) < engine::ToLowerAscii(b.id);
  });
  return books;
}

// Precedence rests on the order of appending plus a stable sort: with "cat" both installed and
// built in, the installed copy stays first.
std::vector<BookShelf::Book> BookShelf::Books() const {
  std::vector<Book> all = BooksIn(Place::User, userBooks_);
  for (const auto& [place, folder] :
       {std::pair{Place::System, &systemBooks_}, std::pair{Place::BuiltIn, &builtIn_}}) {
    std::vector<Book> more = BooksIn(place, *folder);
    all.insert(all.end(), std::make_move_iterator(more.begin()),
               std::make_move_iterator(more.end()));
  }
  // The played copy of each book first, the copies it hides after it.
  std::stable_sort(all.begin(), all.end(), [](const Book& a, const Book& b) {
    return engine::ToLowerAscii(a.id) < engine::ToLowerAscii(b.id);
  });
  return all;
}

std::optional<BookShelf::Book> BookShelf::Find(std::string_view id) const {
  const std::string lower = engine::ToLowerAscii(id);
  // Moving the book out is fine because the list is a temporary that ends with the return.
  for (Book& book : Books())
    if (engine::ToLowerAscii(book.id) == lower) return std::move(book);
  return std::nullopt;
}
