// BookShelf: where this game finds books and which copy of a book it plays.
// A book is its two bundles, "<id>" and "<id>sprites.hd" (the id in lower
// case). Three places hold books: the per-user books folder (installed with
// --install-book), the system's (under the install prefix's share/) and the
// built-in StreamingAssets folder; the first place that has a book wins.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class BookShelf {
 public:
  enum class Place { User, System, BuiltIn };

  struct Book {
    std::string id;  // as its manifest spells it; the lower-case id for a built-in book
    Place place = Place::BuiltIn;
    std::string folder;  // the folder holding its two bundles
    std::string title;   // from its manifest; empty for a built-in book
    std::string version;
  };

  // The per-user and system places keep each book in a folder of its own,
  // named by its lower-case id, with its manifest beside the bundles.
  static constexpr std::string_view kBooksFolder = "books";  // under the data folder
  static constexpr std::string_view kManifestName = "manifest.json";
  static constexpr std::string_view kPictureSuffix = "sprites.hd";

  // Any of the folders may be empty (that place is left out).
  BookShelf(std::string userBooks, std::string systemBooks, std::string builtIn);

  // Every copy of every book found, the played copy of each first: per-user,
  // then system, then built-in, each place sorted by id.
  std::vector<Book> Books() const;
  // The copy the game plays of the book `id` (any case); none when no place has it.
  std::optional<Book> Find(std::string_view id) const;

  // Letters a-z and A-Z, digits, '-' and '_', 1 to 64 of them, starting with
  // a letter or digit: a file name on every system.
  static bool IsBookId(std::string_view id);
  static constexpr std::size_t kMaxBookIdLength = 64;
  // Ids whose bundles would take the place of the shared ones ("common").
  static bool IsReservedBookId(std::string_view id);
  static std::string_view PlaceName(Place place);

 private:
  std::vector<Book> BooksIn(Place place, const std::string& folder) const;

  std::string userBooks_;
  std::string systemBooks_;
  std::string builtIn_;
};
