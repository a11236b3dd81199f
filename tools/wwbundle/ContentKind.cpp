/*
 * Sorts bundle paths into kinds by file name alone; no file is opened and no state is kept.
 * FromEngine asks the engine first and tries the tool's own suffixes last. Both the public kind
 * and the asset name are taken from its answer, so the two agree for a given path. PathProblem
 * stands apart: it judges the text of the whole path, not its kind.
 */
#include "tools/wwbundle/ContentKind.h"

#include <cctype>
#include <utility>

#include "engine/assets/AssetKind.h"

namespace wwbundle {

namespace {

std::string_view FileName(std::string_view path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Only `text` is lowered, so `suffix` has to be given in lower case or its letters match nothing.
bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
  if (text.size() <= suffix.size()) return false;  // a bare ".svg" is no asset
  const std::string_view tail = text.substr(text.size() - suffix.size());
  for (std::size_t i = 0; i < suffix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(tail[i])) != suffix[i]) return false;
  return true;
}

// The game's own kinds come from the engine, so the tool and the loader can
// never disagree; the tool adds its sources (SVG art, plain JSON) and takes
// only PNG pictures, which is what it stores.
ContentKind FromEngine(std::string_view path) {
  // Engine kinds return from inside the switch, so "Spin.clip.json" is taken as a clip before the
  // plain ".json" test below can claim it.
  switch (engine::AssetKindOfPath(path)) {
    case engine::AssetKind::Sprite:
      return EndsWithNoCase(FileName(path), ".png") ? ContentKind::Sprite : ContentKind::Unknown;
    case engine::AssetKind::AudioClip: return ContentKind::AudioClip;
    case engine::AssetKind::TextAsset: return ContentKind::TextAsset;
    case engine::AssetKind::Template: return ContentKind::Template;
    case engine::AssetKind::Scene: return ContentKind::Scene;
    case engine::AssetKind::Controller: return ContentKind::AnimatorController;
    case engine::AssetKind::Clip: return ContentKind::AnimationClip;
    case engine::AssetKind::Other: break;
  }
  const std::string_view file = FileName(path);
  if (EndsWithNoCase(file, ".svg")) return ContentKind::SvgPicture;
  if (EndsWithNoCase(file, ".json")) return ContentKind::Json;
  return ContentKind::Unknown;
}

}  // namespace

std::string_view ContentKindName(ContentKind kind) {
  switch (kind) {
    case ContentKind::SvgPicture: return "SvgPicture";
    case ContentKind::Sprite: return "Sprite";
    case ContentKind::AudioClip: return "AudioClip";
    case ContentKind::TextAsset: return "TextAsset";
    case ContentKind::Json: return "Json";
    case ContentKind::Scene: return "Scene";
    case ContentKind::Template: return "Template";
    case ContentKind::AnimationClip: return "AnimationClip";
    case ContentKind::AnimatorController: return "AnimatorController";
    case ContentKind::Unknown: return "Unknown";
  }
  return "Unknown";
}

ContentKind ContentKindOfPath(std::string_view path) { return FromEngine(path); }

std::string ContentNameOfPath(std::string_view path) {
  const std::string_view file = FileName(path);
  switch (FromEngine(path)) {
    // Drops the four characters of ".svg": "Cat.svg" has 7, which leaves "Cat". The subtraction
    // cannot wrap, since EndsWithNoCase accepts only names longer than the suffix.
    case ContentKind::SvgPicture: return std::string(file.substr(0, file.size() - 4));
    case ContentKind::Json: return std::string(file.substr(0, file.size() - 5));
    case ContentKind::Unknown: return std::string(file);
    default: return engine::AssetNameOfPath(path);
  }
}

bool IsStoredKind(ContentKind kind) {
  return kind == ContentKind::Sprite || kind == ContentKind::AudioClip ||
         kind == ContentKind::SvgPicture;
}

std::string PathProblem(std::string_view path) {
  if (path.empty()) return "an empty name";
  if (path.front() == '/') return "an absolute path";
  for (const char c : path) {
    // Where char is signed, the bytes of a non-ASCII UTF-8 name are negative and would be caught
    // by the `< 0x20` test without this cast.
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) return "a control character in the name";
    if (c == '\\') return "a backslash in the name";
  }
  // Matches two dots anywhere, so "a..b" is refused as well as "../a".
  if (path.find("..") != std::string_view::npos) return "\"..\" in the name";
  std::size_t start = 0;
  // The `<=` catches a trailing slash: for "a/" `start` becomes 2, the size, and the part there is
  // empty. With `<` the loop would end first and the name would pass.
  while (start <= path.size()) {
    const std::size_t slash = path.find('/', start);
    const std::string_view part = path.substr(
        start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (part.empty() || part == ".") return "an empty or \".\" part in the name";
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return {};
}

}  // namespace wwbundle
