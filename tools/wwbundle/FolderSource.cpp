#include "tools/wwbundle/FolderSource.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "tools/wwbundle/BundleManifest.h"

namespace wwbundle {

namespace fs = std::filesystem;

std::unique_ptr<FolderSource> FolderSource::Open(const fs::path& folder, SvgRasteriser& rasteriser,
                                                 std::vector<std::string>& problems) {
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
  source->filesRead_.insert((folder / BundleManifest::kFileName).string());
  source->Scan(problems);
  return source;
}

void FolderSource::Scan(std::vector<std::string>& problems) {
  std::vector<std::string> paths;
  std::error_code ec;
  fs::recursive_directory_iterator it(folder_, ec), end;
  if (ec) {
    problems.push_back(folder_.string() + ": cannot list the folder: " + ec.message());
    return;
  }
  for (; it != end; it.increment(ec)) {
    if (ec) {
      problems.push_back(folder_.string() + ": cannot list the folder: " + ec.message());
      return;
    }
    const fs::path relative = it->path().lexically_relative(folder_);
    const std::string path = relative.generic_string();
    const std::string where = it->path().string() + ": ";
    // A link could pull in a file from anywhere on the machine.
    if (it->is_symlink(ec)) {
      problems.push_back(where + "a symbolic link; bundles hold only plain files");
      if (it->is_directory(ec)) it.disable_recursion_pending();
      continue;
    }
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
    if (path == BundleManifest::kFileName) continue;
    if (relative.filename() == BundleManifest::kFileName) {
      problems.push_back(where + "a bundle folder inside another bundle's folder");
      continue;
    }
    paths.push_back(path);
  }
  // Byte order of the paths, so a bundle comes out the same on every machine.
  std::sort(paths.begin(), paths.end());

  std::set<std::string> seenPaths;
  std::map<std::pair<ContentKind, std::string>, std::string> seenNames;
  for (const std::string& path : paths) {
    const fs::path file = folder_ / path;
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
    if (!seenPaths.insert(entry.path).second) {
      problems.push_back(where + "builds to \"" + entry.path + "\", which another file also makes");
      continue;
    }
    // The game finds assets by name and kind; a second one of each would never be found.
    auto [at, fresh] = seenNames.emplace(std::pair(entry.kind, entry.name), path);
    if (!fresh && entry.kind != ContentKind::Json) {
      problems.push_back(where + "a second " + std::string(ContentKindName(entry.kind)) +
                         " named \"" + entry.name + "\" (the first is " + at->second + ")");
      continue;
    }
    if (sourceKind == ContentKind::SvgPicture) fromSvg_.insert(entry.path);
    entries_.push_back(std::move(entry));
  }
}

bool FolderSource::Read(const SourceEntry& entry, std::vector<std::uint8_t>& out,
                        std::string& error) const {
  filesRead_.insert(entry.origin);
  if (fromSvg_.count(entry.path)) {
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
  out.assign(std::istreambuf_iterator<char>(in), {});
  if (in.bad()) {
    error = entry.origin + ": cannot be read";
    return false;
  }
  return true;
}

}  // namespace wwbundle
