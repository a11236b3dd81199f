/*
 * Turns one book's two built bundles into a single book file, with the cheap refusals first: the
 * manifest and the output name, then the presence of both bundles, then a check of the whole book
 * through the tool. Only after all of these is the archive written. Bad arguments give
 * kUsageError; a missing bundle, a failed check or a failed write gives kContentError.
 */
#include "tools/wwbundle/BookPacker.h"

#include <system_error>

#include "assets/BookShelf.h"
#include "tools/wwbundle/BookArchive.h"
#include "tools/wwbundle/BundleTool.h"

namespace wwbundle {

namespace fs = std::filesystem;

BookPacker::BookPacker(BundleTool& tool, std::ostream& out, std::ostream& err)
    : tool_(tool), out_(out), err_(err) {}

int BookPacker::Pack(const Options& options) {
  BookManifest manifest;
  manifest.format = BookArchive::kFormat;
  manifest.needs = BookArchive::kBookFormat;
  manifest.book = options.book;
  manifest.title = options.title.empty() ? options.book : options.title;
  manifest.version = options.version.empty() ? "1" : options.version;
  // The same rules the installing game applies, so a packed book installs.
  std::string why;
  // The manifest is written as JSON and read back into itself, so the lines below use the book id
  // and title as the parser left them, not the raw options.
  if (!BookManifest::FromJson(manifest.ToJson(), manifest, why)) {
    err_ << "wwbundle: pack: " << why << "\n";
    return BundleTool::kUsageError;
  }
  if (options.out.extension() != BookArchive::kExtension) {
    err_ << "wwbundle: pack: the book file's name must end in " << BookArchive::kExtension
         << ", not \"" << options.out.string() << "\"\n";
    return BundleTool::kUsageError;
  }
  // The order of these names matters: Write below takes the first and second as its two bundle
  // paths.
  const std::vector<std::string> names = BookArchive::BundleNames(manifest.book);
  std::error_code ec;
  for (const std::string& name : names)
    if (!fs::is_regular_file(options.streamingAssets / name, ec)) {
      err_ << "error: " << (options.streamingAssets / name).string()
           << ": the book's bundle is not there; build the book first\n"
           << "wwbundle: " << options.out.string() << " not written\n";
      return BundleTool::kContentError;
    }

  // A book that would stop on the child's error screen is never shipped.
  BundleTool::BookOptions check;
  check.book = manifest.book;
  check.streamingAssets = options.streamingAssets;
  check.resources = options.resources;
  // CheckBook prints its own problems, so only the outcome is added here.
  if (tool_.CheckBook(check) != BundleTool::kOk) {
    err_ << "wwbundle: " << options.out.string() << " not written\n";
    return BundleTool::kContentError;
  }

  std::string error;
  if (!BookArchive::Write(options.out, manifest, options.streamingAssets / names[0],
                          options.streamingAssets / names[1], error)) {
    err_ << "error: " << error << "\nwwbundle: " << options.out.string() << " not written\n";
    return BundleTool::kContentError;
  }
  out_ << "wwbundle: packed the book \"" << manifest.book << "\" (\"" << manifest.title
       << "\", version " << manifest.version << ") into " << options.out.string() << ", "
       << fs::file_size(options.out, ec) << " bytes\n";
  return BundleTool::kOk;
}

}  // namespace wwbundle
