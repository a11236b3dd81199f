// RuntimeState: everything of the game that is process-wide, in one place, so
// that one GameRuntime::Reset (or Attach) forgets all of it: the attached
// application, the answers about the game state, the notices for the grown-up, where the player's
// save file is, and the book the command line asked for. Plain data; the modules that use a piece
// read and write it through their own calls.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "runtime/AnswerFeed.h"
#include "runtime/GameAnswers.h"
#include "runtime/GameNotices.h"
#include "runtime/Pace.h"

namespace engine {
class Application;
}

struct RuntimeState {
  engine::Application* application = nullptr;
  GameAnswers answers;
  // What the grown-up must be told on screen (shown by core's GrownUpNotice).
  GameNotices notices;
  // Every answer the child gives, for the memories that listen.
  AnswerFeed answerFeed;
  // The child playing: "1" is the first profile, whose files are in the data
  // folder itself.
  std::string profileId = "1";
  // The child was named on the command line (--profile): nobody is asked who plays.
  bool profileGiven = false;
  // The child's volumes set in the grown-ups' corner (0 to 1): the scene's music,
  // and the voice and effects the audio manager plays.
  float musicVolume = 1;
  float effectsVolume = 1;
  // Opens the progress page of a child (set where the page is registered; the
  // grown-ups' corner calls it).
  std::function<void(const std::string& profileId)> openChildProgress;
  // The child whose progress page opens next (empty: the child playing), and
  // the scene (a WindowManager scene number) its back button returns to.
  std::string progressProfileId;
  std::int32_t progressReturnScene = 2;  // the level map
  bool progressBackToCorner = false;     // and the grown-ups' corner opens there again
  // The pace in force: the playing child's (player.conf beside the save file,
  // read with the record), unless the command line or a test chose one for this run.
  Pace pace = kNewPlayerPace;
  std::optional<Pace> paceForThisRun;
  // The SQLite file layer the word memory opens its file with; empty: the
  // system's. Tests name one that fails like a full disk.
  std::string wordMemoryVfs;

  // The player record's files (UserDataManager): the folder chosen by the
  // command line or a test (empty: the platform's per-user folder), the save
  // file's name and full path once LoadUserData chose them, and why the last
  // save wrote nothing.
  std::string dataFolder;
  std::string saveFileName;
  std::string saveFilePath;
  std::string lastSaveError;
  // Set when the save file is there but cannot be read: saves must not replace
  // it, so they fail with this reason for the rest of the run.
  std::string saveBlocked;
  // The bytes the current record was read from, kept in case it has to be
  // brought into the book's range (the original is then kept as a copy, once).
  std::vector<std::uint8_t> loadedBytes;
  bool loadedBytesKept = false;

  // The command line's --book, which wins over the boot scene's book id.
  std::string bookIdOverride;
  // Where books are installed besides the built-in folder (AssetLoadingManager).
  std::string userBooksFolder;
  std::string systemBooksFolder;
};
