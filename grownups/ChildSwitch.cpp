/*
 * Moves the game from one child's record to another's, and resets or deletes what is stored for a
 * child. The record in memory belongs to the profile set in UserDataManager, so the profile is
 * changed first and the record loaded after it. Resetting or removing also makes the word memory
 * forget the child's words.
 */
#include "grownups/ChildSwitch.h"

#include <filesystem>
#include <system_error>

#include "core/GameManager.h"
#include "engine/base/Log.h"
#include "engine/io/Storage.h"
#include "engine/object/World.h"
#include "profiles/ProfileList.h"
#include "progress/UserDataManager.h"
#include "runtime/GameRuntime.h"
#include "wordmemory/WordMemoryKeeper.h"

namespace {

void Info(const std::string& message) {
  if (engine::World* world = GameRuntime::World()) world->GetLog().Info(message);
}

// A loaded record is fitted to the same unit and achievement counts a new one is made with; both
// counts are 0 without a GameManager.
void LoadOrCreate(const std::string& book) {
  const GameManager* game = GameManager::Instance();
  const int units = game ? static_cast<int>(game->GetCourse().NodeCount()) : 0;
  const int achievements = game ? static_cast<int>(game->achievements.size()) : 0;
  UserDataManager::LoadUserData(
      book, [&] { UserDataManager::FitRecordToBook(book, units, achievements); },
      [&] { UserDataManager::CreateNewUserData(book, units, achievements); });
}

}  // namespace

std::string ChildSwitch::BookId() {
  const GameManager* game = GameManager::Instance();
  if (!game) return {};
  const auto it = game->settings.find(GameManager::BOOKID);
  return it == game->settings.end() ? std::string() : std::string(it->second.AsText().value_or(""));
}

void ChildSwitch::To(const std::string& id) {
  // The child already playing is left alone only if a record is loaded; otherwise the load below
  // still runs.
  if (id == UserDataManager::ProfileId() && UserDataManager::Instance() &&
      UserDataManager::Instance()->currentUser)
    return;
  // No save here: the last child's progress was kept at its own moments, and a
  // record that was never played must not leave a file behind.
  UserDataManager::SetProfile(id);
  Info("Child playing: " + UserDataManager::ProfileId());
  LoadOrCreate(BookId());
}

void ChildSwitch::ResetBook(const std::string& id) {
  const std::string book = BookId();
  const bool playing = id == UserDataManager::ProfileId();
  if (!playing && UserDataManager::Instance() && UserDataManager::Instance()->currentUser)
    UserDataManager::SaveUserData();
  const std::string name = UserDataManager::SaveFileName(book);
  engine::Storage storage(ProfileList::FolderOf(UserDataManager::DataFolder(), id));
  std::string why;
  for (const std::string& file : {name, name + UserDataManager::kBackupSuffix})
    if (storage.Exists(file) && !storage.Delete(file, why))
      Info("Could not delete " + file + ": " + why);
  // Everything done in the book is lost, the words' memory too.
  if (WordMemoryKeeper* words = WordMemoryKeeper::Instance()) words->Forget(id, book);
  Info("Progress of child " + id + " in " + book + " started again");
  // The child playing goes on from a new record at once.
  if (playing) {
    // Must follow the deletion above, or the old record would be read back in.
    LoadOrCreate(book);
    UserDataManager::SaveUserData();
  }
}

bool ChildSwitch::RemoveFiles(const std::string& id, std::string& why) {
  // The first child's folder is the data folder itself, so the remove_all below would take the
  // other children's files with it.
  if (id == ProfileList::kFirstId || !ProfileList::IsId(id)) {
    why = "the first child's files are the data folder's own";
    return false;
  }
  const std::string folder = ProfileList::FolderOf(UserDataManager::DataFolder(), id);
  if (folder.empty()) {
    why = "there is no data folder";
    return false;
  }
  if (WordMemoryKeeper* words = WordMemoryKeeper::Instance()) words->Forget(id);
  // With an error code, remove_all reports failure without throwing; a folder that does not exist
  // counts as success.
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  if (ec) why = ec.message();
  return !ec;
}
