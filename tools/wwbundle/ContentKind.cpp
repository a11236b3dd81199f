#include "tools/wwbundle/ContentKind.h"

#include <array>
#include <cctype>
#include <utility>

namespace wwbundle {

namespace {

// Longest suffixes first, so ".scene.json" wins over a plain ".json".
constexpr std::array<std::pair<std::string_view, ContentKind>, 12> kSuffixes{{
    {".controller.json", ContentKind::AnimatorController},
    {".template.json", ContentKind::Template},
    {".scene.json", ContentKind::Scene},
    {".clip.json", ContentKind::AnimationClip},
    {".plist", ContentKind::TextAsset},
    {".json", ContentKind::Json},
    {".svg", ContentKind::SvgPicture},
    {".png", ContentKind::Sprite},
    {".wav", ContentKind::AudioClip},
    {".ogg", ContentKind::AudioClip},
    {".txt", ContentKind::TextAsset},
    {".xml", ContentKind::TextAsset},
}};

std::string_view FileName(std::string_view path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
  if (text.size() < suffix.size()) return false;
  const std::string_view tail = text.substr(text.size() - suffix.size());
  for (std::size_t i = 0; i < suffix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(tail[i])) != suffix[i]) return false;
  return true;
}

// A bare ".png" (nothing before the dot) is not an asset.
const std::pair<std::string_view, ContentKind>* Match(std::string_view fileName) {
  for (const auto& entry : kSuffixes)
    if (fileName.size() > entry.first.size() && EndsWithNoCase(fileName, entry.first))
      return &entry;
  return nullptr;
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

ContentKind ContentKindOfPath(std::string_view path) {
  const auto* match = Match(FileName(path));
  return match ? match->second : ContentKind::Unknown;
}

std::string ContentNameOfPath(std::string_view path) {
  const std::string_view file = FileName(path);
  const auto* match = Match(file);
  return std::string(match ? file.substr(0, file.size() - match->first.size()) : file);
}

bool IsStoredKind(ContentKind kind) {
  return kind == ContentKind::Sprite || kind == ContentKind::AudioClip ||
         kind == ContentKind::SvgPicture;
}

std::string PathProblem(std::string_view path) {
  if (path.empty()) return "an empty name";
  if (path.front() == '/') return "an absolute path";
  for (const char c : path) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) return "a control character in the name";
    if (c == '\\') return "a backslash in the name";
  }
  if (path.find("..") != std::string_view::npos) return "\"..\" in the name";
  std::size_t start = 0;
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
