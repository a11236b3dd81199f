#include "progress/UserDataManager.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "engine/app/PlatformPaths.h"
#include "engine/io/Storage.h"
#include "progress/SerialiseHelper.h"
#include "runtime/GameRuntime.h"

namespace {

constexpr int kMaxCorruptCopies = 10000;  // a bound, not a budget: stops a runaway search

engine::Log* GameLog() {
  engine::World* world = GameRuntime::World();
  return world ? &world->GetLog() : nullptr;
}

void Say(engine::LogLevel level, const std::string& message) {
  if (engine::Log* log = GameLog()) log->Write(level, message);
}
void Info(const std::string& message) { Say(engine::LogLevel::Info, message); }
void Warning(const std::string& message) { Say(engine::LogLevel::Warning, message); }
void Error(const std::string& message) { Say(engine::LogLevel::Error, message); }

RuntimeState& State() { return GameRuntime::State(); }

void Call(const std::function<void()>& action) {
  if (action) action();
}

std::string BackupName(const std::string& name) { return name + UserDataManager::kBackupSuffix; }

std::optional<UserData> ReadRecord(const engine::Storage& storage, const std::string& name,
                                   std::string& why) {
  engine::Storage::Bytes bytes;
  if (!storage.Read(name, bytes, why)) return std::nullopt;
  auto record = SerialiseHelper::DeSerialise<UserData>(bytes);
  if (!record) why = "'" + name + "' is not a readable player record";
  return record;
}

}  // namespace

// ------------------------------------------------------------------ folder and names

void UserDataManager::SetDataFolder(std::string folder) { State().dataFolder = std::move(folder); }

std::string UserDataManager::DataFolder() {
  const std::string& chosen = State().dataFolder;
  std::string folder =
      chosen.empty() ? engine::PlatformPaths::UserDataFolder("WordWorks", "WordWorks") : chosen;
  while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
  return folder;
}

std::string UserDataManager::SaveFileName(const std::string& bookId) {
  return "pk_" + bookId + "userdata.dat";
}

const std::string& UserDataManager::SaveFilePath() { return State().saveFilePath; }

const std::string& UserDataManager::LastSaveError() { return State().lastSaveError; }

void UserDataManager::OnCreate() {
  const engine::Handle<UserDataManager> self(this);
  GameRuntime::Answers().provided.soundEnabledForPlayer = [self] {
    const UserDataManager* manager = self.Get();
    return !manager || !manager->currentUser || manager->currentUser->isSoundEnabled;
  };
}

// The book id comes from content; a name that could reach outside the folder
// is refused before any file is touched.
bool UserDataManager::RefusedName(std::string& why) {
  const std::string& saveFileName = State().saveFileName;
  if (saveFileName.empty()) {
    why = "no save file chosen: the player record has not been loaded";
    return true;
  }
  std::string storageWhy;
  if (engine::Storage::IsValidName(saveFileName, storageWhy)) return false;
  why = "Refused book id as part of the save file name; nothing is read or written (" + storageWhy +
        ")";
  return true;
}

// ------------------------------------------------------------------ operations

void UserDataManager::LoadUserData(const std::string& bookId,
                                   const std::function<void()>& loadComplete,
                                   const std::function<void()>& handleFirstUse) {
  const std::string folder = DataFolder();
  State().saveFileName = SaveFileName(bookId);
  State().saveFilePath = folder + "/" + State().saveFileName;
  const std::string saveFileName = State().saveFileName;
  ClearUserData();

  std::string why;
  if (RefusedName(why)) {
    // The game can still be played; its progress just cannot be kept.
    Error(why);
    Call(handleFirstUse);
    return;
  }
  engine::Storage storage(folder);
  if (!storage.IsReady()) Error("No data folder for the player record: " + storage.FolderError());
  if (!storage.Exists(saveFileName)) {
    Info("Seems like first use");
    Call(handleFirstUse);
    return;
  }
  if (auto record = ReadRecord(storage, saveFileName, why)) {
    if (UserDataManager* manager = Instance()) manager->currentUser = std::move(record);
    Call(loadComplete);
    return;
  }
  Info("Loading userdata failed, file is corrupt");
  Warning(why);
  RecoverFromCorruptFile(storage, loadComplete, handleFirstUse);
}

// The child must not be stuck at boot: keep the bad file for inspection, then
// go on with the last good copy or, failing that, a new player.
void UserDataManager::RecoverFromCorruptFile(engine::Storage& storage,
                                             const std::function<void()>& loadComplete,
                                             const std::function<void()>& handleFirstUse) {
  const std::string saveFileName = State().saveFileName;
  std::string aside;
  for (int n = 1; n <= kMaxCorruptCopies && aside.empty(); ++n) {
    const std::string candidate = saveFileName + kCorruptSuffix + std::to_string(n);
    std::error_code ignored;
    if (!std::filesystem::exists(storage.Folder() / candidate, ignored)) aside = candidate;
  }
  std::string why = "every name for it is taken";
  const bool kept = !aside.empty() && (storage.Rename(saveFileName, aside, why) ||
                                       storage.CopyAtomically(saveFileName, aside, why));
  if (kept)
    Warning("Unreadable userdata kept as " + aside);
  else
    Error("Could not keep the unreadable userdata aside: " + why);

  const std::string backup = BackupName(saveFileName);
  if (storage.Exists(backup)) {
    if (auto record = ReadRecord(storage, backup, why)) {
      // Only over a file already kept aside: the unreadable one is never lost.
      if (kept && !storage.CopyAtomically(backup, saveFileName, why))
        Error("Could not put back " + backup + ": " + why);
      Warning("Userdata restored from " + backup);
      if (UserDataManager* manager = Instance()) manager->currentUser = std::move(record);
      Call(loadComplete);
      return;
    }
    Warning("The backup is unreadable too: " + why);
  }
  Warning("No good copy of the userdata; starting a new player record");
  Call(handleFirstUse);
}

void UserDataManager::CreateNewUserData(const std::string& bookId, int numUnits,
                                        int numAchievements) {
  Info("create new user " + bookId + ":" + std::to_string(numUnits) + ":" +
       std::to_string(numAchievements));
  UserData user;
  user.InitialiseUser(bookId, numUnits, numAchievements);
  if (UserDataManager* manager = Instance()) manager->currentUser = std::move(user);
}

bool UserDataManager::SaveUserData() {
  const auto fail = [](std::string why) {
    Error(why);
    State().lastSaveError = std::move(why);
    Info("Saving userdata failed");
    return false;
  };
  UserDataManager* manager = Instance();
  if (!manager || !manager->currentUser) return fail("no player record to save");
  const auto bytes = SerialiseHelper::Serialise(*manager->currentUser);
  if (!bytes) return fail("the player record cannot be written as XML");
  std::string why;
  if (RefusedName(why)) return fail(why);

  const std::string folder = DataFolder();
  engine::Storage storage(folder);
  if (!storage.IsReady()) return fail(storage.FolderError());
  RefreshBackup(storage);
  if (!storage.ReplaceAtomically(State().saveFileName, *bytes, why)) return fail(why);
  State().lastSaveError.clear();
  Info("Userdata saved in " + folder);
  return true;
}

// The file about to be replaced becomes the backup, but only if it reads back:
// a damaged file must never push out the last good copy.
void UserDataManager::RefreshBackup(engine::Storage& storage) {
  const std::string saveFileName = State().saveFileName;
  if (!storage.Exists(saveFileName)) return;
  engine::Storage::Bytes old;
  std::string why;
  if (!storage.Read(saveFileName, old, why) || !SerialiseHelper::DeSerialise<UserData>(old)) {
    Warning("Kept the old " + BackupName(saveFileName) +
            ": the save file being replaced is unreadable");
    return;
  }
  if (!storage.ReplaceAtomically(BackupName(saveFileName), old, why))
    Warning("Could not refresh the userdata backup: " + why);
}

void UserDataManager::ClearUserData() {
  if (UserDataManager* manager = Instance()) manager->currentUser.reset();
}

void UserDataManager::DeleteUserData() {
  ClearUserData();
  std::string why;
  if (RefusedName(why)) return;
  const std::string saveFileName = State().saveFileName;
  engine::Storage storage(DataFolder());
  // The backup goes too, so a later recovery cannot bring back a deleted player.
  for (const std::string& name : {saveFileName, BackupName(saveFileName)})
    if (!storage.Delete(name, why)) Error("Could not delete " + name + ": " + why);
}

bool UserDataManager::SaveAvailable() {
  std::string why;
  if (RefusedName(why)) return false;
  return engine::Storage(DataFolder()).Exists(State().saveFileName);
}
