// FolderSource: a bundle source folder (one with a bundle.json) scanned into
// the entries it builds to, in sorted path order. SVG art becomes a PNG
// entry of the same name, rasterised when it is first read. An optional
// folder of generated files adds to it; the folder's own files always win.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tools/wwbundle/BundleSource.h"
#include "tools/wwbundle/SvgRasteriser.h"

namespace wwbundle {

class FolderSource : public BundleSource {
 public:
  // None when the folder or its bundle.json cannot be read. Files that cannot
  // go into a bundle (refused names, unknown extensions, links) are left out,
  // each with a message in `problems` naming it. `generated`, when it names
  // a folder, holds files made from the sources at build time; one of them
  // whose entry or asset the folder itself has is left out.
  static std::unique_ptr<FolderSource> Open(const std::filesystem::path& folder,
                                            SvgRasteriser& rasteriser,
                                            std::vector<std::string>& problems,
                                            const std::filesystem::path& generated = {});

  FolderSource(std::filesystem::path folder, std::string name, SvgRasteriser& rasteriser)
      : folder_(std::move(folder)), name_(std::move(name)), rasteriser_(rasteriser) {}

  const std::string& Name() const override { return name_; }
  const std::vector<SourceEntry>& Entries() const override { return entries_; }
  bool Read(const SourceEntry& entry, std::vector<std::uint8_t>& out,
            std::string& error) const override;

  const std::filesystem::path& Folder() const { return folder_; }
  // Every file read so far, bundle.json included: what a bundle built with
  // this source's help depends on.
  const std::set<std::string>& FilesRead() const { return filesRead_; }

 private:
  // The files under `root` as paths relative to it; false when it cannot be listed.
  bool List(const std::filesystem::path& root, std::vector<std::string>& paths,
            std::vector<std::string>& problems) const;
  void Scan(const std::filesystem::path& generated, std::vector<std::string>& problems);

  std::filesystem::path folder_;
  std::string name_;
  SvgRasteriser& rasteriser_;
  std::vector<SourceEntry> entries_;
  std::set<std::string> fromSvg_;  // entry paths made from SVG art
  mutable std::set<std::string> filesRead_;
  // Rasterised art by entry path, so each SVG is converted once per run.
  mutable std::map<std::string, std::vector<std::uint8_t>> rasterised_;
};

}  // namespace wwbundle
