// RuntimeState: everything of the game that is process-wide, in one place, so
// that one GameRuntime::Reset (or Attach) forgets all of it: the attached
// application, the answers about the game state, where the player's save file
// is, and the book the command line asked for. Plain data; the modules that
// use a piece read and write it through their own calls.
#pragma once

#include <string>

#include "runtime/GameAnswers.h"

namespace engine {
class Application;
}

struct RuntimeState {
  engine::Application* application = nullptr;
  GameAnswers answers;

  // The player record's files (UserDataManager): the folder chosen by the
  // command line or a test (empty: the platform's per-user folder), the save
  // file's name and full path once LoadUserData chose them, and why the last
  // save wrote nothing.
  std::string dataFolder;
  std::string saveFileName;
  std::string saveFilePath;
  std::string lastSaveError;

  // The command line's --book, which wins over the boot scene's book id.
  std::string bookIdOverride;
};
