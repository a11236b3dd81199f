// ReportBook: one installed book as the report needs it, read straight from
// its two bundles without starting the game — the name its save files carry
// (the settings' "Book"), its course, and the card pictures; and the book's
// spellings from the built-in special words.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "assets/BookShelf.h"
#include "core/Course.h"
#include "core/SpecialWord.h"

class ReportBook {
 public:
  // None, with the reason in `error`, when the bundles or the course cannot be read.
  static std::optional<ReportBook> Read(const BookShelf::Book& book, const std::string& resources,
                                        std::string& error);

  const std::string& Id() const { return id_; }
  // The book id save files are named by.
  const std::string& SaveBookId() const { return saveBookId_; }
  const std::string& Title() const { return title_; }
  const Course& GetCourse() const { return course_; }
  const std::vector<SpecialWord>& SpecialWords() const { return specialWords_; }
  // The PNG of each card key the picture bundle has; a missing or unreadable
  // one is left out (its word shows without a picture) and named in Problems().
  std::map<std::string, std::vector<std::uint8_t>> Pictures(const std::vector<std::string>& keys);
  const std::vector<std::string>& Problems() const { return problems_; }
  // A picture of the shared pictures in the built-in `streamingAssets`; empty when missing.
  static std::vector<std::uint8_t> SharedPicture(const std::string& streamingAssets,
                                                 const std::string& name);

 private:
  std::string id_;
  std::string saveBookId_;
  std::string title_;
  std::string picturesPath_;
  Course course_;
  std::vector<SpecialWord> specialWords_;
  std::vector<std::string> problems_;
};
