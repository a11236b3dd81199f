/*
 * Presents a source folder, plus an optional folder of generated files, as the entries of a
 * bundle. Open reads the manifest and runs Scan, which lists both folders, settles clashes and
 * fills `entries_` in path order; Read later fetches the bytes of one entry. SVG files are entered
 * as the PNG they will become: Scan notes them in `fromSvg_`, and Read uses that note to rasterise
 * them when first asked.
 */
#include "tools/wwbundle/FolderSource.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "tools/wwbundle/BundleManifest.h"

namespace wwbundle {

namespace fs = std::filesystem;

// Gives null only when the folder or its manifest cannot be used. Problems found by Scan still
// come with a source that lacks the refused files, so callers must look at `problems` as well as
// the pointer.
std::unique_ptr<FolderSource> FolderSource::Open(const fs::path& folder, SvgRasteriser& rasteriser,
                                                 std::vector<std::string>& problems,
                                                 const fs::path& generated) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    problems.push_back(folder.string() + ": not a folder");
    return nullptr;
  }
  BundleManifest manifest;
  std::string error;
  if (!BundleManifest::Read(folder, manifest, error)) {
    problems.push_back(error);
    return nullptr;
  }
  auto source = std::make_unique<FolderSource>(folder, manifest.bundle, rasteriser);
  // The manifest is not an entry and so does not pass through Read; it is recorded here instead.
  source->filesRead_.insert((folder / BundleManifest::kFileName).string());
  source->Scan(generated, problems);
  return source;
}

// False means the folder could not be listed. A refused file only adds a problem and the walk goes
// on, so one run reports them together. The paths are relative to `root` and in no set order.
bool FolderSource::List(const fs::path& root, std::vector<std::string>& paths,
                        std::vector<std::string>& problems) const {
  std::error_code ec;
  fs::recursive_directory_iterator it(root, ec), end;
  if (ec) {
    problems.push_back(root.string() + ": cannot list the folder: " + ec.message());
    return false;
  }
  for (; it != end; it.increment(ec)) {
    if (ec) {
      problems.push_back(root.string() + ": cannot list the folder: " + ec.message());
      return false;
    }
    const fs::path relative = it->path().lexically_relative(root);
    const std::string path = relative.generic_string();
    const std::string where = it->path().string() + ": ";
    // A link could pull in a file from anywhere on the machine.
    if (it->is_symlink(ec)) {
      problems.push_back(where + "a symbolic link; bundles hold only plain files");
      if (it->is_directory(ec)) it.disable_recursion_pending();
      continue;
    }
    // A refused folder is not entered, which gives one problem instead of one for each file below
    // it.
    if (const std::string problem = PathProblem(path); !problem.empty()) {
      problems.push_back(where + "refused: " + problem);
      if (it->is_directory(ec)) it.disable_recursion_pending();
      continue;
    }
    if (it->is_directory(ec)) continue;
    if (!it->is_regular_file(ec)) {
      problems.push_back(where + "not a plain file");
      continue;
    }
    // Compares the whole relative path, so only the manifest at the root is passed over;
    // "art/bundle.json" goes on to the next test and is reported.
    if (path == BundleManifest::kFileName) continue;
    if (relative.filename() == BundleManifest::kFileName) {
      problems.push_back(where + "a bundle folder inside another bundle's folder");
      continue;
    }
    paths.push_back(path);
  }
  return true;
}

void FolderSource::Scan(const fs::path& generated, std::vector<std::string>& problems) {
  std::vector<std::string> own;
  if (!List(folder_, own, problems)) return;
  std::vector<std::string> made;
  std::error_code ec;
  if (!generated.empty() && fs::is_directory(generated, ec) && !List(generated, made, problems))
    return;
  // A generated file gives way to one of the folder's own with its entry or
  // asset name: a publisher's picture or recording replaces the made one.
  std::set<std::string> ownEntries;
  std::set<std::pair<ContentKind, std::string>> ownAssets;
  for (const std::string& path : own) {
    const ContentKind kind = ContentKindOfPath(path);
    const bool svg = kind == ContentKind::SvgPicture;
    // Records the built name: "art/Cat.svg" is held as "art/Cat.png", so a generated picture under
    // either name gives way to it.
    ownEntries.insert(svg ? path.substr(0, path.size() - 4) + ".png" : path);
    ownAssets.emplace(svg ? ContentKind::Sprite : kind, ContentNameOfPath(path));
  }
  std::vector<std::pair<std::string, fs::path>> files;  // entry source path, file
  for (const std::string& path : own) files.emplace_back(path, folder_ / path);
  for (const std::string& path : made) {
    const ContentKind kind = ContentKindOfPath(path);
    const bool svg = kind == ContentKind::SvgPicture;
    // The second test works across folders: the folder's own "Cat.svg" also displaces a generated
    // "art/Cat.svg", since both are the Sprite "Cat". It covers Json too, although two Json files
    // of one name may otherwise stand together.
    if (ownEntries.count(svg ? path.substr(0, path.size() - 4) + ".png" : path) ||
        ownAssets.count({svg ? ContentKind::Sprite : kind, ContentNameOfPath(path)}))
      continue;
    files.emplace_back(path, generated / path);
  }
  // Byte order of the paths, so a bundle comes out the same on every machine.
  std::sort(files.begin(), files.end());

  std::set<std::string> seenPaths;
  std::map<std::pair<ContentKind, std::string>, std::string> seenNames;
  for (const auto& [path, file] : files) {
    const std::string where = file.string() + ": ";
    const ContentKind sourceKind = ContentKindOfPath(path);
    if (sourceKind == ContentKind::Unknown) {
      problems.push_back(where +
                         "an extension bundles do not take (.svg .png .wav .ogg .txt .plist "
                         ".xml .json)");
      continue;
    }
    SourceEntry entry;
    entry.origin = file.string();
    entry.name = ContentNameOfPath(path);
    entry.kind = sourceKind == ContentKind::SvgPicture ? ContentKind::Sprite : sourceKind;
    entry.path = sourceKind == ContentKind::SvgPicture
                     ? path.substr(0, path.size() - std::string_view(".svg").size()) + ".png"
                     : path;
    entry.stored = IsStoredKind(entry.kind);
    std::error_code sizeError;
    entry.size = fs::file_size(file, sizeError);
    // "Cat.png" and "Cat.svg" both build to "Cat.png". The PNG sorts first and is kept, and the
    // SVG is reported.
    if (!seenPaths.insert(entry.path).second) {
      problems.push_back(where + "builds to \"" + entry.path + "\", which another file also makes");
      continue;
    }
    // The game finds assets by name and kind; a second one of each would never be found.
    auto [at, fresh] = seenNames.emplace(std::pair(entry.kind, entry.name), path);
    // On a clash emplace leaves the first path in place, which is what `at` shows in the message.
    // Json is exempt, so "a/levels.json" and "b/levels.json" can share a bundle.
    if (!fresh && entry.kind != ContentKind::Json) {
      problems.push_back(where + "a second " + std::string(ContentKindName(entry.kind)) +
                         " named \"" + entry.name + "\" (the first is " + at->second + ")");
      continue;
    }
    // The entry now says Sprite, so this set is what tells Read to rasterise. It must be filled
    // before the entry is moved away on the next line.
    if (sourceKind == ContentKind::SvgPicture) fromSvg_.insert(entry.path);
    entries_.push_back(std::move(entry));
  }
}

bool FolderSource::Read(const SourceEntry& entry, std::vector<std::uint8_t>& out,
                        std::string& error) const {
  // Recorded before the file is opened, so a file that fails to read is in the set too.
  filesRead_.insert(entry.origin);
  if (fromSvg_.count(entry.path)) {
    // Kept by built path, so checking and then writing a bundle rasterises each picture once. A
    // failed run is not kept and is tried again on the next read.
    auto cached = rasterised_.find(entry.path);
    if (cached == rasterised_.end()) {
      std::vector<std::uint8_t> png;
      if (!rasteriser_.Rasterise(entry.origin, png, error)) return false;
      cached = rasterised_.emplace(entry.path, std::move(png)).first;
    }
    out = cached->second;
    return true;
  }
  std::ifstream in(entry.origin, std::ios::binary);
  if (!in) {
    error = entry.origin + ": cannot be read";
    return false;
  }
  // Replaces whatever `out` held; an empty file gives no bytes and still succeeds.
  out.assign(std::istreambuf_iterator<char>(in), {});
  if (in.bad()) {
    error = entry.origin + ": cannot be read";
    return false;
  }
  return true;
}

}  // namespace wwbundle
