// BookChecker: checks a whole book as the game will play it — its settings,
// level list and achievements read by the game's own parser, a picture and
// a sound for every card key, the five character templates the boot scene
// names, every scene of the scene table and what those scenes ask for by
// name — over the six bundles a book boots with, built or still sources.
// Decoding and references are `check`'s and `build`'s; this adds the game.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/DataParser.h"
#include "core/LevelLine.h"
#include "engine/scene/ComponentRegistry.h"
#include "tools/wwbundle/BundleSource.h"
#include "tools/wwbundle/ContentLookup.h"

namespace wwbundle {

class BookChecker {
 public:
  // The bundles the game opens, as the asset loading manager names them.
  static constexpr std::string_view kSceneBundle = "common";
  static constexpr std::string_view kTemplateBundle = "commonassets";
  static constexpr std::string_view kSharedPictureBundle = "commonsprites.hd";
  static constexpr std::string_view kAnimatedBundle = "animassets.hd";
  static constexpr std::string_view kPictureSuffix = "sprites.hd";
  // The games award achievements 0 to 10.
  static constexpr std::size_t kAwardedAchievements = 11;

  // `bookId` as the boot scene passes it (lower case names the bundles).
  // The bundles are borrowed; `resources` is the built-in resources folder
  // (boot scene, special words), empty when there is none. `components`
  // tells which scripts hold the achievement pictures.
  // `lookup`, when given, decodes the card pictures and sounds, whose size,
  // shape and loudness are then checked too.
  BookChecker(std::string bookId, std::vector<const BundleSource*> bundles,
              std::filesystem::path resources, const engine::ComponentRegistry& components,
              const ContentLookup* lookup = nullptr);

  // Card pictures are drawn this many pixels square (tools/content/pictures.py);
  // a picture far bigger wastes memory, one far smaller shows blurred.
  static constexpr int kCardPicturePixels = 320;
  static constexpr double kPictureSizeFactor = 2.0;  // how far off in size a picture may be
  static constexpr double kPictureShapeRatio = 2.0;  // how much longer than wide, or wider
  // A word sound this far in loudness from the middle of the book's words
  // makes a child strain or start; the build's words sit within a few LU.
  static constexpr double kLoudnessSpreadLu = 6.0;
  static constexpr double kSilentPeakDb = -45.0;    // a sound whose loudest sample is under this
  static constexpr double kShortestSeconds = 0.05;  // a sound shorter than this is empty

  // Every problem of the book, each naming its file and, where there is one, its line.
  std::vector<std::string> Check() const;

 private:
  struct Text {
    std::string origin;
    std::string text;
  };
  const BundleSource* Find(std::string_view name) const;  // none when it is missing
  // The text entry `name` of `bundle`; false (with the problem) when it is not there.
  bool ReadText(const BundleSource& bundle, std::string_view name, Text& out,
                std::vector<std::string>& problems) const;
  // The book's settings as the game reads them; empty when they do not read.
  DataParser::Settings Settings() const;
  void CheckSettings(std::vector<std::string>& problems) const;
  std::size_t CheckAchievements(std::vector<std::string>& problems) const;
  void CheckLevelList(std::vector<std::string>& problems) const;
  // How many cards a node's game shows at once; 0 for a type of no game.
  int CardsShown(const LevelLine& line, std::int32_t unitId) const;
  void CheckPictures(const std::vector<std::string>& names,
                     std::vector<std::string>& problems) const;
  void CheckSounds(const std::vector<std::string>& names, std::vector<std::string>& problems) const;
  void CheckCharacters(std::vector<std::string>& problems) const;
  void CheckScenes(std::size_t achievements, std::vector<std::string>& problems) const;
  // Whether `bundle` holds an asset of that name and kind; adds the problem if not.
  bool Require(std::string_view bundle, ContentKind kind, const std::string& name,
               const std::string& who, std::vector<std::string>& problems) const;

  std::string bookId_;
  std::vector<const BundleSource*> bundles_;
  std::filesystem::path resources_;
  const engine::ComponentRegistry& components_;
  const ContentLookup* lookup_;
};

}  // namespace wwbundle
