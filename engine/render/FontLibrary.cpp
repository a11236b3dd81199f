/*
 * Turns a font name and pixel size into a cached Font. Get tries the cache, then looks for a file
 * in the search folder and loads it, and otherwise falls back to the built-in letters.
 */
#include "engine/render/FontLibrary.h"

#include <filesystem>
#include <system_error>

#include "engine/base/Log.h"

namespace engine {

void FontLibrary::SetSearchFolder(std::string folder) {
  if (folder == folder_) return;
  folder_ = std::move(folder);
  // Cached fonts and failed names were both found using the old folder, so neither may outlive the
  // change.
  Clear();
}

void FontLibrary::Clear() {
  fonts_.clear();
  failed_.clear();
}

std::string FontLibrary::ResolvePath(const std::string& name) const {
  namespace fs = std::filesystem;
  if (name.empty() || name.find("..") != std::string::npos) return {};
  const fs::path base(folder_);
  for (const std::string& candidate : {name, name + "-Regular.ttf", name + ".ttf", name + ".otf"}) {
    std::error_code ec;
    const fs::path p = base / candidate;
    if (fs::is_regular_file(p, ec)) return p.string();
  }
  return {};
}

std::shared_ptr<Font> FontLibrary::Get(const std::string& name, int pixelSize) {
  if (pixelSize <= 0 || pixelSize > 1024) return nullptr;  // not the name's fault
  const auto key = std::make_pair(name, pixelSize);
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  std::shared_ptr<Font> font;
  if (!failed_.count(name)) {
    const std::string path = ResolvePath(name);
    std::string error;
    if (path.empty())
      error = "font not found: \"" + name + "\" in " + (folder_.empty() ? "(no folder)" : folder_);
    else
      font = Font::Load(path, pixelSize, error);
    if (!font) {
      // Failure is kept by name alone: after one failed size, other uncached sizes go straight to
      // the built-in letters until Clear.
      failed_.insert(name);
      log_.Error(error + "; drawing its text with the built-in letters");
    }
  }
  if (!font) font = Font::BuiltIn(pixelSize);
  // The fallback is cached under the requested name too, so repeated calls return the same Font.
  fonts_[key] = font;
  return font;
}

}  // namespace engine
