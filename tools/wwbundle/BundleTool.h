// BundleTool: the commands of wwbundle. `build` makes one bundle file from a
// source folder after checking every file in it; `check` lists and checks
// bundle files already built; `check-book` checks a whole book as the game
// plays it (BookChecker) on top of what `check` does; `schema` writes what
// they check against (ComponentSchema), for the build to depend on. All check
// with the engine's own component and behaviour registries, decoders and loaders.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "engine/anim/StateBehaviourRegistry.h"
#include "engine/scene/ComponentRegistry.h"
#include "tools/wwbundle/SvgRasteriser.h"

namespace wwbundle {

class BundleSource;
class ContentLookup;

class BundleTool {
 public:
  static constexpr int kOk = 0;
  static constexpr int kContentError = 1;  // bad content, missing files
  static constexpr int kUsageError = 2;    // a bad command line

  struct BuildOptions {
    std::filesystem::path source;  // the folder with the bundle.json
    std::filesystem::path output;  // the bundle file; its name is the one bundle.json gives
    // The content folder: other bundles' sources (found by their bundle.json)
    // and the built-in resources (its "resources" folder). Empty: only the
    // bundle itself is known.
    std::filesystem::path assetsRoot;
    // Where to write, after a good build, the make-style list of every file
    // the bundle was made or checked from; empty: none.
    std::filesystem::path depfile;
    // Files made at build time, a folder per bundle folder at its path under
    // the assets root; a bundle folder's own files win. Empty: none.
    std::filesystem::path generatedRoot;
  };
  struct CheckOptions {
    std::vector<std::filesystem::path> bundles;
    // Empty: the "resources" folder beside the first bundle's folder, if any
    // (StreamingAssets and resources sit side by side in the game's folder).
    std::filesystem::path resources;
  };

  struct BookOptions {
    std::string book;  // the book id: its bundles are "<id>" and "<id>sprites.hd"
    // Exactly one of the two: the built bundles (a StreamingAssets folder) or
    // the content folder of bundle sources.
    std::filesystem::path streamingAssets;
    std::filesystem::path content;
    // Empty: "resources" beside StreamingAssets, or the content folder's own.
    std::filesystem::path resources;
  };

  // Listings go to `out`, problems to `err`. `rasteriser` is the SVG program.
  BundleTool(std::ostream& out, std::ostream& err,
             std::string rasteriser = SvgRasteriser::kDefaultProgram);

  // The registries content is checked against: the engine's types to begin
  // with; the game adds its own before running a command.
  engine::ComponentRegistry& Components() { return components_; }
  engine::StateBehaviourRegistry& Behaviours() { return behaviours_; }

  int Build(const BuildOptions& options);
  int Check(const CheckOptions& options);
  int CheckBook(const BookOptions& options);
  // Writes the component schema content is checked against to `file`, the
  // file left untouched when it already says the same.
  int Schema(const std::filesystem::path& file);
  // A whole command line without the program name: "build ...", "check ...", "check-book ..."
  // or "schema ...".
  int Run(const std::vector<std::string>& args);

 private:
  int Usage(const std::string& problem);
  // Loads every entry of `bundle`, appending each problem to `problems`.
  void Validate(const BundleSource& bundle, const ContentLookup& lookup,
                std::vector<std::string>& problems) const;
  void List(const BundleSource& bundle, const std::string& file) const;
  int Report(const std::vector<std::string>& problems, const std::string& outcome) const;

  std::ostream& out_;
  std::ostream& err_;
  std::string rasteriser_;
  engine::ComponentRegistry components_;
  engine::StateBehaviourRegistry behaviours_;
};

}  // namespace wwbundle
