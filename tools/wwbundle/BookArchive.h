// BookArchive: a book shipped as one file, FILE.wwbook: a zip archive of the
// book's two built bundles ("<id>" and "<id>sprites.hd", the id in lower case)
// and "manifest.json" — { "format": 1, "book": "zz1", "title": "...",
// "version": "...", "needs": 1 }, where "needs" is the book format a game must
// read. Opening checks the archive before anything is copied out of it: only
// those three entries, each once, a manifest that reads, sizes within limits.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace wwbundle {

struct BookManifest {
  int format = 0;
  std::string book;
  std::string title;
  std::string version;
  int needs = 0;

  std::string ToJson() const;
  // False with the reason in `error` when `text` is not a manifest this game reads.
  static bool FromJson(std::string_view text, BookManifest& out, std::string& error);
};

class BookArchive {
 public:
  // Of the .wwbook file itself: its entries and its manifest's keys.
  static constexpr int kFormat = 1;
  // Of the book inside: the bundles' layout and the settings, level list and
  // achievements this game reads. A book that needs more is refused.
  static constexpr int kBookFormat = 1;
  static constexpr std::string_view kExtension = ".wwbook";
  // Far above any book (the demo books are a few MB); a larger entry is not one.
  static constexpr std::uint64_t kMaxBundleBytes = 1ull << 30;
  static constexpr std::uint64_t kMaxManifestBytes = 64 * 1024;

  ~BookArchive();
  BookArchive(const BookArchive&) = delete;
  BookArchive& operator=(const BookArchive&) = delete;

  // The book's two bundle file names, main bundle first.
  static std::vector<std::string> BundleNames(std::string_view bookId);

  // Writes `file` (through a partial file renamed into place) from the manifest
  // and the book's two bundle files; false with the reason in `error`.
  static bool Write(const std::filesystem::path& file, const BookManifest& manifest,
                    const std::filesystem::path& mainBundle,
                    const std::filesystem::path& pictureBundle, std::string& error);

  // Opens and checks `file`; none with the reason in `error`. `maxBundleBytes`
  // bounds each bundle as it is read out, whatever the archive claims.
  static std::unique_ptr<BookArchive> Open(const std::filesystem::path& file, std::string& error,
                                           std::uint64_t maxBundleBytes = kMaxBundleBytes);

  const BookManifest& Manifest() const { return manifest_; }

  // Writes the two bundles into the existing `folder`; false with the reason
  // (a damaged entry, one too large, a full disk) in `error`.
  bool ExtractBundles(const std::filesystem::path& folder, std::string& error) const;

 private:
  struct Zip;
  BookArchive(std::unique_ptr<Zip> zip, std::string origin, std::uint64_t maxBundleBytes);
  bool Extract(std::uint64_t index, const std::filesystem::path& to, std::string& error) const;

  std::unique_ptr<Zip> zip_;
  std::string origin_;  // the file, for messages
  std::uint64_t maxBundleBytes_;
  BookManifest manifest_;
  std::vector<std::uint64_t> bundleEntries_;  // in BundleNames order
};

}  // namespace wwbundle
