// BookPacker: `wwbundle pack` — one book's two built bundles and a manifest
// into a FILE.wwbook (BookArchive) that wordworks --install-book takes. The
// book is checked as check-book checks it first; a book that does not check
// out is not packed.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>

namespace wwbundle {

class BundleTool;

class BookPacker {
 public:
  struct Options {
    std::string book;
    std::filesystem::path streamingAssets;  // the built bundles
    std::filesystem::path out;              // FILE.wwbook
    std::string title;                      // empty: the book id
    std::string version;                    // empty: "1"
    std::filesystem::path resources;        // empty: beside StreamingAssets
  };

  // `tool` checks the book; listings go to `out`, problems to `err`.
  BookPacker(BundleTool& tool, std::ostream& out, std::ostream& err);

  // BundleTool's statuses: kOk, kContentError, kUsageError.
  int Pack(const Options& options);

 private:
  BundleTool& tool_;
  std::ostream& out_;
  std::ostream& err_;
};

}  // namespace wwbundle
