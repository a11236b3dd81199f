// UserDataManager: holds the one current player record and loads, creates,
// saves and deletes its save file ("pk_" + book id + "userdata.dat") in the
// data folder. Saves replace the file atomically and keep the last good one
// as ".bak"; a damaged file is moved aside, never deleted, and one that cannot
// be read at all is left alone and never replaced. What means progress is not
// kept is told to the grown-up through GameRuntime::Notices(). Main thread only.
// Its folder and file names are process-wide (GameRuntime's state), so a
// GameRuntime::Reset forgets them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "progress/AnswerHistory.h"
#include "progress/PlayerSettings.h"
#include "progress/RecentAnswers.h"
#include "progress/UserData.h"
#include "runtime/Singleton.h"

namespace engine {
class Storage;
}

class UserDataManager : public Singleton<UserDataManager> {
  ENGINE_COMPONENT(UserDataManager)

 public:
  static constexpr const char* kBackupSuffix = ".bak";
  // An unreadable save file is kept as name + this + 1, 2, ... (the first free number).
  static constexpr const char* kCorruptSuffix = ".corrupt-";
  // A real record is a few kilobytes; anything longer is treated as damaged
  // rather than read whole into memory.
  static constexpr std::size_t kMaxSaveFileBytes = 1024 * 1024;
  // The notice reasons posted to GameRuntime::Notices().
  static constexpr const char* kNoticeUnreadable = "userdata-unreadable";
  static constexpr const char* kNoticeNotKept = "userdata-not-kept";
  static constexpr const char* kNoticeSetAside = "userdata-set-aside";

  // Full path of the save file; set by LoadUserData, empty before.
  static const std::string& SaveFilePath();
  // The current player record; none while loading or after deletion.
  std::optional<UserData> currentUser = UserData();

  // Where save files live; empty picks the per-user folder of the platform.
  // Set before LoadUserData (the executable's --data-dir, tests).
  static void SetDataFolder(std::string folder);
  // The folder in use, without a trailing separator; empty when there is none.
  static std::string DataFolder();
  // The child whose record is loaded and saved ("1", the first, by default;
  // an id that is not one picks the first). Set before LoadUserData.
  static void SetProfile(std::string profileId);
  static const std::string& ProfileId();
  // The current child's folder: the data folder for the first child,
  // profiles/<id> in it for the others.
  static std::string ProfileFolder();
  // "pk_" + bookId + "userdata.dat", the book id exactly as given.
  static std::string SaveFileName(const std::string& bookId);

  // Loads the book's save file and calls loadComplete, or calls handleFirstUse
  // when there is none. A damaged file is moved aside and the last good copy
  // restored (loadComplete), or else handleFirstUse is called as on first use.
  // A lone backup is restored. A file that is there but cannot be read is left
  // alone and never overwritten this run; the grown-up is told.
  static void LoadUserData(const std::string& bookId, const std::function<void()>& loadComplete,
                           const std::function<void()>& handleFirstUse);
  // Brings the loaded record into the book's range (the boot calls it once the
  // level list and achievements are known; `bookId` as given to LoadUserData). Logs what changed
  // and, only then, keeps the file's original bytes under the next ".corrupt-" name.
  static void FitRecordToBook(const std::string& bookId, int numUnits, int numAchievements);
  // A new initialised record becomes current; nothing is written until a save.
  static void CreateNewUserData(const std::string& bookId, int numUnits, int numAchievements);
  // Writes currentUser; false (with LastSaveError) when nothing was written.
  // Callers may ignore the result: the failure is in the log.
  static bool SaveUserData();
  static void ClearUserData();
  // Clears the record and removes the save file and its backup.
  static void DeleteUserData();
  // True when a save file exists at SaveFilePath().
  static bool SaveAvailable();
  // Why the last save wrote nothing; empty after a good save.
  static const std::string& LastSaveError();

  // The folder of the playing child's own files: the save file's folder.
  static std::string PlayerFolder();
  // The playing child's settings (player.conf in PlayerFolder), read afresh;
  // problems are logged. LoadUserData reads them too and makes their pace the
  // one in force, unless this run has its own (GameRuntime's paceForThisRun).
  static PlayerSettings ReadPlayerSettings();
  // Keeps `pace` in the child's player.conf (other lines as they were) and
  // makes it the pace in force; false with `error` when the file could not be
  // written (the pace is still used for this run).
  static bool KeepPace(Pace pace, std::string& error);
  // The playing child's recent answers, for the pace: every answer of the
  // games (GameRuntime::Answered) since LoadUserData read them from the child's
  // folder, kept there with every save of the record. The one place the pace's
  // history comes from.
  static const AnswerHistory& PlayersAnswers();

 private:
  static void RecoverFromCorruptFile(engine::Storage& storage,
                                     const std::function<void()>& loadComplete,
                                     const std::function<void()>& handleFirstUse);
  static void Take(std::optional<UserData>& record, std::vector<std::uint8_t>& bytes,
                   const std::function<void()>& loadComplete);
  static bool RestoreLoneBackup(engine::Storage& storage, const std::function<void()>& loadComplete,
                                const std::function<void()>& handleFirstUse);
  static void PlayOnWithoutTheFile(engine::Storage& storage, const std::string& name,
                                   const std::string& why,
                                   const std::function<void()>& loadComplete,
                                   const std::function<void()>& handleFirstUse);
  static void RefreshBackup(engine::Storage& storage);
  static std::string FreeAsideName(const engine::Storage& storage);
  static void KeepOriginalBytes(engine::Storage& storage, const std::string& why);
  // Tells the grown-up that damaged progress was set aside (`aside` empty: it could not be).
  static void TellSetAside(const engine::Storage& storage, const std::string& aside, bool restored);
  // `plainWhy` is what the grown-up is told; empty tells nothing.
  static bool SaveFailed(std::string why, const std::string& plainWhy);
  static bool RefusedName(std::string& why);
  static void UsePlayerSettings();
  static void UseRecentAnswers();
  static void KeepRecentAnswers();

 protected:
  // Answers the player's sound switch for the audio manager while it exists.
  void OnCreate() override;

 private:
  RecentAnswers recentAnswers_;
};
