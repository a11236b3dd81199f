#include "progress/UserDataManager.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "engine/app/PlatformPaths.h"
#include "engine/io/Storage.h"
#include "profiles/ProfileList.h"
#include "progress/ChildSettings.h"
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

enum class ReadOutcome { kRead, kDamaged, kUnreadable };

// A file that cannot be opened or read is not damaged: it may be fine once the
// permissions or the device are. Only content that is wrong (or far too long) is.
ReadOutcome ReadRecord(const engine::Storage& storage, const std::string& name,
                       std::optional<UserData>& record, engine::Storage::Bytes& bytes,
                       std::string& why) {
  bool tooLarge = false;
  if (!storage.ReadCapped(name, UserDataManager::kMaxSaveFileBytes, bytes, tooLarge, why))
    return tooLarge ? ReadOutcome::kDamaged : ReadOutcome::kUnreadable;
  std::vector<std::string> cleaned;
  record = SerialiseHelper::ReadUserData(bytes, cleaned);
  if (!record) {
    why = "'" + name + "' is not a readable player record";
    return ReadOutcome::kDamaged;
  }
  for (const std::string& change : cleaned) Warning("Userdata cleaned on reading: " + change);
  return ReadOutcome::kRead;
}

// The system's words at the end of a storage error ("Permission denied",
// "Input/output error"): the part a grown-up can act on.
std::string SystemReason(const std::string& why) {
  const auto colon = why.rfind(": ");
  return colon == std::string::npos ? why : why.substr(colon + 2);
}

void Notify(const char* reason, const std::string& text) {
  GameRuntime::Notices().Post(reason, text);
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

std::string UserDataManager::ProfileFolder() {
  return ProfileList::FolderOf(DataFolder(), State().profileId);
}

void UserDataManager::SetProfile(std::string profileId) {
  State().profileId = ProfileList::IsId(profileId) ? std::move(profileId) : ProfileList::kFirstId;
}

const std::string& UserDataManager::ProfileId() { return State().profileId; }

const std::string& UserDataManager::SaveFilePath() { return State().saveFilePath; }

const std::string& UserDataManager::LastSaveError() { return State().lastSaveError; }

void UserDataManager::OnCreate() {
  const engine::Handle<UserDataManager> self(this);
  GameRuntime::Answered().Listen([self](const AnsweredWord& answer) {
    if (UserDataManager* manager = self.Get())
      manager->recentAnswers_.Add({answer.unitType, answer.right, answer.seconds});
  });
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
  const std::string folder = ProfileFolder();
  State().saveFileName = SaveFileName(bookId);
  State().saveFilePath = folder + "/" + State().saveFileName;
  UsePlayerSettings();
  UseRecentAnswers();
  State().saveBlocked.clear();
  State().loadedBytes.clear();
  State().loadedBytesKept = false;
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
    if (storage.Exists(BackupName(saveFileName)) &&
        RestoreLoneBackup(storage, loadComplete, handleFirstUse))
      return;
    Info("Seems like first use");
    Call(handleFirstUse);
    return;
  }
  std::optional<UserData> record;
  engine::Storage::Bytes bytes;
  switch (ReadRecord(storage, saveFileName, record, bytes, why)) {
    case ReadOutcome::kRead: Take(record, bytes, loadComplete); return;
    case ReadOutcome::kUnreadable:
      Info("Loading userdata failed, file cannot be read");
      PlayOnWithoutTheFile(storage, saveFileName, why, loadComplete, handleFirstUse);
      return;
    case ReadOutcome::kDamaged: break;
  }
  Info("Loading userdata failed, file is corrupt");
  Warning(why);
  RecoverFromCorruptFile(storage, loadComplete, handleFirstUse);
}

void UserDataManager::Take(std::optional<UserData>& record, engine::Storage::Bytes& bytes,
                           const std::function<void()>& loadComplete) {
  State().loadedBytes = std::move(bytes);
  if (UserDataManager* manager = Instance()) manager->currentUser = std::move(record);
  Call(loadComplete);
}

// Only the backup is left (a save cut short between its steps): that is the
// player's progress, not a first use. False when it cannot serve (first use).
bool UserDataManager::RestoreLoneBackup(engine::Storage& storage,
                                        const std::function<void()>& loadComplete,
                                        const std::function<void()>& handleFirstUse) {
  const std::string saveFileName = State().saveFileName;
  const std::string backup = BackupName(saveFileName);
  std::optional<UserData> record;
  engine::Storage::Bytes bytes;
  std::string why;
  switch (ReadRecord(storage, backup, record, bytes, why)) {
    case ReadOutcome::kRead:
      if (!storage.CopyAtomically(backup, saveFileName, why))
        Error("Could not put back " + backup + ": " + why);
      Warning("Userdata restored from " + backup + " (the save file was missing)");
      Take(record, bytes, loadComplete);
      return true;
    case ReadOutcome::kUnreadable:
      // The same rule as for the save file: the progress is there, so nothing may replace it.
      Info("Loading userdata failed, file cannot be read");
      PlayOnWithoutTheFile(storage, backup, why, loadComplete, handleFirstUse);
      return true;
    case ReadOutcome::kDamaged: break;
  }
  Warning("The lone " + backup + " cannot be used: " + why);
  // Kept aside, or the saves to come would replace it.
  const std::string aside = FreeAsideName(storage);
  const bool kept = !aside.empty() && storage.Rename(backup, aside, why);
  if (kept) Warning("Unreadable userdata backup kept as " + aside);
  TellSetAside(storage, kept ? aside : "", false);
  return false;
}

// An unreadable file may be fine again once its permissions or device are: it
// stays where it is, saves are refused for this run, the grown-up is told, and
// play goes on in memory from the last good copy or a new record.
void UserDataManager::PlayOnWithoutTheFile(engine::Storage& storage, const std::string& name,
                                           const std::string& why,
                                           const std::function<void()>& loadComplete,
                                           const std::function<void()>& handleFirstUse) {
  Warning(why);
  State().saveBlocked = "'" + name + "' cannot be read, so it is not replaced (" + why + ")";
  Notify(kNoticeUnreadable, "The saved progress cannot be read (" + SystemReason(why) +
                                "), so what is played now cannot be kept. The game goes on. "
                                "Once " +
                                (storage.Folder() / name).string() +
                                " can be read again, restart the game.");
  const std::string backup = BackupName(State().saveFileName);
  std::optional<UserData> older;
  engine::Storage::Bytes olderBytes;
  std::string olderWhy;
  if (name != backup && storage.Exists(backup) &&
      ReadRecord(storage, backup, older, olderBytes, olderWhy) == ReadOutcome::kRead) {
    Warning("Playing on from " + backup + " while the save file cannot be read");
    Take(older, olderBytes, loadComplete);
    return;
  }
  Call(handleFirstUse);
}

std::string UserDataManager::FreeAsideName(const engine::Storage& storage) {
  const std::string saveFileName = State().saveFileName;
  for (int n = 1; n <= kMaxCorruptCopies; ++n) {
    const std::string candidate = saveFileName + kCorruptSuffix + std::to_string(n);
    std::error_code ignored;
    if (!std::filesystem::exists(storage.Folder() / candidate, ignored)) return candidate;
  }
  return {};
}

// The child must not be stuck at boot: keep the bad file for inspection, then
// go on with the last good copy or, failing that, a new player.
void UserDataManager::RecoverFromCorruptFile(engine::Storage& storage,
                                             const std::function<void()>& loadComplete,
                                             const std::function<void()>& handleFirstUse) {
  const std::string saveFileName = State().saveFileName;
  const std::string aside = FreeAsideName(storage);
  std::string why = "every name for it is taken";
  const bool kept = !aside.empty() && (storage.Rename(saveFileName, aside, why) ||
                                       storage.CopyAtomically(saveFileName, aside, why));
  if (kept)
    Warning("Unreadable userdata kept as " + aside);
  else
    Error("Could not keep the unreadable userdata aside: " + why);

  const std::string backup = BackupName(saveFileName);
  if (storage.Exists(backup)) {
    std::optional<UserData> record;
    engine::Storage::Bytes bytes;
    if (ReadRecord(storage, backup, record, bytes, why) == ReadOutcome::kRead) {
      // Only over a file already kept aside: the unreadable one is never lost.
      if (kept && !storage.CopyAtomically(backup, saveFileName, why))
        Error("Could not put back " + backup + ": " + why);
      Warning("Userdata restored from " + backup);
      TellSetAside(storage, kept ? aside : "", true);
      Take(record, bytes, loadComplete);
      return;
    }
    Warning("The backup is unreadable too: " + why);
  }
  Warning("No good copy of the userdata; starting a new player record");
  TellSetAside(storage, kept ? aside : "", false);
  Call(handleFirstUse);
}

// Once per run, on screen: progress that went back or was lost must not pass unseen.
void UserDataManager::TellSetAside(const engine::Storage& storage, const std::string& aside,
                                   bool restored) {
  const std::string where =
      aside.empty() ? " It could not be kept aside."
                    : " The damaged file was kept as " + (storage.Folder() / aside).string() + ".";
  Notify(kNoticeSetAside, "The saved progress was damaged and could not be read." + where +
                              (restored ? " The game goes on from the last good copy, which may "
                                          "be a little older."
                                        : " A new player has started."));
}

void UserDataManager::FitRecordToBook(const std::string& bookId, int numUnits,
                                      int numAchievements) {
  UserDataManager* manager = Instance();
  if (!manager || !manager->currentUser) return;
  const std::vector<std::string> changes =
      manager->currentUser->FitToBook(bookId, numUnits, numAchievements);
  if (changes.empty()) return;
  std::string list;
  for (const std::string& change : changes) list += (list.empty() ? "" : "; ") + change;
  Warning("Userdata brought into the book's range: " + list);
  std::string why;
  if (RefusedName(why)) return;
  engine::Storage storage(ProfileFolder());
  KeepOriginalBytes(storage, list);
}

// What was read is kept as it was, once, before a save replaces it with the fitted record.
void UserDataManager::KeepOriginalBytes(engine::Storage& storage, const std::string& why) {
  if (State().loadedBytes.empty() || State().loadedBytesKept) return;
  const std::string aside = FreeAsideName(storage);
  std::string error = "every name for it is taken";
  if (aside.empty() || !storage.ReplaceAtomically(aside, State().loadedBytes, error)) {
    Error("Could not keep the original userdata: " + error);
    return;
  }
  State().loadedBytesKept = true;
  Warning("Original userdata kept as " + aside + " (" + why + ")");
}

void UserDataManager::CreateNewUserData(const std::string& bookId, int numUnits,
                                        int numAchievements) {
  Info("create new user " + bookId + ":" + std::to_string(numUnits) + ":" +
       std::to_string(numAchievements));
  UserData user;
  user.InitialiseUser(bookId, numUnits, numAchievements);
  if (UserDataManager* manager = Instance()) manager->currentUser = std::move(user);
}

// Every failure is a log line; one that means progress is not being kept at all
// is also told to the grown-up, once per run.
bool UserDataManager::SaveFailed(std::string why, const std::string& plainWhy) {
  Error(why);
  State().lastSaveError = std::move(why);
  Info("Saving userdata failed");
  if (!plainWhy.empty())
    Notify(kNoticeNotKept, "Progress is not being saved: " + plainWhy +
                               ". The game goes on, but what is played now will be lost when it "
                               "closes.");
  return false;
}

bool UserDataManager::SaveUserData() {
  // The answers are the pace's, not progress: kept whether or not the record can be.
  KeepRecentAnswers();
  UserDataManager* manager = Instance();
  if (!manager || !manager->currentUser) return SaveFailed("no player record to save", "");
  if (!State().saveBlocked.empty()) return SaveFailed(State().saveBlocked, "");
  const auto bytes = SerialiseHelper::Serialise(*manager->currentUser);
  if (!bytes)
    return SaveFailed("the player record cannot be written as XML",
                      "the player record holds text that cannot be written");
  std::string why;
  if (RefusedName(why))
    return SaveFailed(why, "the book's name cannot be used as the name of a save file");

  const std::string folder = ProfileFolder();
  engine::Storage storage(folder);
  if (!storage.IsReady())
    return SaveFailed(storage.FolderError(),
                      "the folder for saved progress cannot be used (" + folder + ")");
  std::error_code ignored;
  if (std::filesystem::is_directory(storage.Folder() / State().saveFileName, ignored))
    return SaveFailed(
        "a folder stands where the save file belongs: " + State().saveFilePath,
        ("a folder stands where the save file belongs (" + State().saveFilePath + ")"));
  RefreshBackup(storage);
  if (!storage.ReplaceAtomically(State().saveFileName, *bytes, why))
    return SaveFailed(why, "the save file cannot be written in " + folder);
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
  bool tooLarge = false;
  if (!storage.ReadCapped(saveFileName, kMaxSaveFileBytes, old, tooLarge, why) ||
      !SerialiseHelper::DeSerialise<UserData>(old)) {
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
  engine::Storage storage(ProfileFolder());
  // The backup goes too, so a later recovery cannot bring back a deleted player.
  for (const std::string& name : {saveFileName, BackupName(saveFileName)})
    if (!storage.Delete(name, why)) Error("Could not delete " + name + ": " + why);
}

// ------------------------------------------------------------------ the child's settings

// The save file's folder, taken from the child's folder and never from the
// file's name: a book id is content and must not choose where files go.
std::string UserDataManager::PlayerFolder() { return ProfileFolder(); }

PlayerSettings UserDataManager::ReadPlayerSettings() {
  std::vector<std::string> problems;
  PlayerSettings settings = PlayerSettings::Read(PlayerFolder(), problems);
  for (const std::string& problem : problems) Warning(problem);
  return settings;
}

void UserDataManager::UsePlayerSettings() {
  std::vector<std::string> problems;
  const ChildSettings child = ChildSettings::Read(PlayerFolder(), problems);
  State().musicVolume = static_cast<float>(child.musicVolume) / 100;
  State().effectsVolume = static_cast<float>(child.voiceVolume) / 100;
  problems.clear();  // the same file's lines are named once, below
  const PlayerSettings settings = PlayerSettings::Read(PlayerFolder(), problems);
  const Pace kept = settings.GetPace(&problems);
  for (const std::string& problem : problems) Warning(problem);
  const std::string where =
      settings.WasRead() ? "from " + settings.Path() : "a new player's, no " + settings.Path();
  if (const std::optional<Pace> chosen = State().paceForThisRun) {
    State().pace = *chosen;
    Info(std::string("Pace ") + PaceName(*chosen) + " for this run (the child's own is " +
         PaceName(kept) + ", " + where + ")");
    return;
  }
  State().pace = kept;
  Info(std::string("Pace ") + PaceName(kept) + " (" + where + ")");
}

bool UserDataManager::KeepPace(Pace pace, std::string& error) {
  State().pace = pace;
  State().paceForThisRun.reset();
  PlayerSettings settings = ReadPlayerSettings();
  settings.SetPace(pace);
  if (!settings.Write(error)) {
    Error("The pace was not kept in " + settings.Path() + ": " + error);
    return false;
  }
  Info(std::string("Pace ") + PaceName(pace) + " kept in " + settings.Path());
  return true;
}

void UserDataManager::UseRecentAnswers() {
  UserDataManager* manager = Instance();
  if (!manager) return;
  std::vector<std::string> problems;
  manager->recentAnswers_ = RecentAnswers::Read(PlayerFolder(), problems);
  for (const std::string& problem : problems) Warning(problem);
}

void UserDataManager::KeepRecentAnswers() {
  UserDataManager* manager = Instance();
  if (!manager || !manager->recentAnswers_.Changed()) return;
  std::string why;
  if (!manager->recentAnswers_.Write(why)) Warning("The recent answers were not kept: " + why);
}

const AnswerHistory& UserDataManager::PlayersAnswers() {
  static const RecentAnswers none;
  const UserDataManager* manager = Instance();
  return manager ? manager->recentAnswers_ : none;
}

bool UserDataManager::SaveAvailable() {
  std::string why;
  if (RefusedName(why)) return false;
  return engine::Storage(ProfileFolder()).Exists(State().saveFileName);
}
