// BookInstaller: `wordworks --install-book FILE.wwbook`. The book file is
// checked whole before anything is copied: the archive and its manifest
// (BookArchive), then its bundles, read out into a hidden folder beside the
// books and checked with the shared bundles as check-book checks a book. Only
// a book that checks out takes its place in the books folder, in one rename;
// anything else is refused with the reason, and what was installed stays.
#pragma once

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>

#include "tools/wwbundle/BookArchive.h"

class BookInstaller {
 public:
  static constexpr int kInstalled = 0;
  static constexpr int kRefused = 1;  // a broken book, or one that could not be copied

  struct Options {
    std::filesystem::path file;             // the .wwbook
    std::filesystem::path booksFolder;      // the per-user (or --data-dir's) books folder
    std::filesystem::path streamingAssets;  // the built-in bundles the book is played with
    std::filesystem::path resources;        // the built-in resources
    std::uint64_t maxBundleBytes = wwbundle::BookArchive::kMaxBundleBytes;
  };

  // What was done goes to `out`, why a book was refused to `err`.
  static int Install(const Options& options, std::ostream& out, std::ostream& err);
};
