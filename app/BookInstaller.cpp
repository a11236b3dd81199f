#include "app/BookInstaller.h"

#include <unistd.h>

#include <sstream>
#include <system_error>

#include "assets/BookShelf.h"
#include "engine/base/Text.h"
#include "tools/wwbundle/BundleTool.h"

namespace {

namespace fs = std::filesystem;

// Removes a folder of ours on every way out of Install, unless kept.
class ScratchFolder {
 public:
  explicit ScratchFolder(fs::path path) : path_(std::move(path)) {}
  ~ScratchFolder() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const fs::path& Path() const { return path_; }
  void Keep() { path_.clear(); }

 private:
  fs::path path_;
};

}  // namespace

int BookInstaller::Install(const Options& options, std::ostream& out, std::ostream& err) {
  const std::string file = options.file.string();
  const auto refuse = [&](const std::string& why) {
    err << "wordworks: the book " << file << " was not installed: " << why << "\n";
    return kRefused;
  };
  std::string error;
  const auto archive = wwbundle::BookArchive::Open(options.file, error, options.maxBundleBytes);
  if (!archive) return refuse(error);
  const wwbundle::BookManifest& manifest = archive->Manifest();
  const std::string id = engine::ToLowerAscii(manifest.book);

  std::error_code ec;
  fs::create_directories(options.booksFolder, ec);
  if (ec)
    return refuse(options.booksFolder.string() + ": the books folder cannot be made (" +
                  ec.message() + ")");
  // Beside the books, so the last step is a rename on one file system; its
  // name is never a book id, so a half-made one is never taken for a book.
  const std::string pid = std::to_string(static_cast<long>(::getpid()));
  ScratchFolder staging(options.booksFolder / (".install-" + id + "-" + pid));
  fs::remove_all(staging.Path(), ec);
  fs::create_directory(staging.Path(), ec);
  if (ec) return refuse(staging.Path().string() + ": cannot be made (" + ec.message() + ")");
  if (!archive->ExtractBundles(staging.Path(), error)) return refuse(error);

  // The book as the game will play it: its bundles with the built-in shared ones.
  std::ostringstream listing, problems;
  wwbundle::BundleTool tool(listing, problems);
  wwbundle::BundleTool::BookOptions check;
  check.book = manifest.book;
  check.streamingAssets = options.streamingAssets;
  check.resources = options.resources;
  if (tool.CheckBook(check, staging.Path()) != wwbundle::BundleTool::kOk) {
    // The checker names the hidden folder; the grown-up knows the book file.
    std::string text = problems.str();
    const std::string hidden = staging.Path().string();
    for (std::size_t at = text.find(hidden); at != std::string::npos; at = text.find(hidden, at))
      text.replace(at, hidden.size(), file);
    err << text;
    return refuse("the book does not check out (the problems are listed above)");
  }

  {
    const fs::path manifestFile = staging.Path() / BookShelf::kManifestName;
    std::FILE* f = std::fopen(manifestFile.c_str(), "wb");
    const std::string json = manifest.ToJson();
    const bool written = f && std::fwrite(json.data(), 1, json.size(), f) == json.size();
    if (f && std::fclose(f) != 0) return refuse(manifestFile.string() + ": cannot be written");
    if (!written) return refuse(manifestFile.string() + ": cannot be written");
  }

  // An older copy steps aside before the new one takes its name, and comes
  // back if the new one cannot.
  const fs::path target = options.booksFolder / id;
  ScratchFolder old(options.booksFolder / (".old-" + id + "-" + pid));
  const bool replacing = fs::exists(target, ec);
  if (replacing) {
    fs::rename(target, old.Path(), ec);
    if (ec)
      return refuse(target.string() + ": the installed copy cannot be replaced (" + ec.message() +
                    ")");
  }
  fs::rename(staging.Path(), target, ec);
  if (ec) {
    if (replacing) {
      std::error_code back;
      fs::rename(old.Path(), target, back);
      if (back) old.Keep();  // never delete the only copy left
    }
    return refuse(target.string() + ": cannot be put in place (" + ec.message() + ")");
  }
  staging.Keep();
  out << "wordworks: installed the book \"" << manifest.book << "\" (\"" << manifest.title
      << "\", version " << manifest.version << ")"
      << (replacing ? ", replacing the copy there," : "") << " into " << target.string() << "\n";
  return kInstalled;
}
