/*
 * Asks SDL for each folder, copies the answer into a std::string and frees SDL's own buffer; a
 * null answer becomes a fallback string instead.
 */
#include "engine/app/PlatformPaths.h"

#include <SDL.h>

namespace engine {

std::string PlatformPaths::ExecutableFolder() {
  char* base = SDL_GetBasePath();
  if (!base) return "./";
  std::string folder(base);
  SDL_free(base);
  return folder;
}

std::string PlatformPaths::UserDataFolder(const std::string& organisation,
                                          const std::string& game) {
  char* pref = SDL_GetPrefPath(organisation.c_str(), game.c_str());
  if (!pref) return {};
  std::string folder(pref);
  SDL_free(pref);
  return folder;
}

}  // namespace engine
