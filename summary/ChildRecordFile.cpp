/*
 * Finds a child's progress file from the profile and book ids, then tries the file and its backup
 * copy through one helper that sorts an attempt into read, missing or bad. A main file that reads
 * wins at once. Otherwise the copy is tried, and the two results together choose the outcome and
 * the sentence shown to the grown-up.
 */
#include "summary/ChildRecordFile.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "profiles/ProfileList.h"
#include "progress/SerialiseHelper.h"
#include "progress/UserDataManager.h"

namespace {

namespace fs = std::filesystem;

enum class FileRead { Read, Missing, Bad };

// `why` is set when the answer is Bad, as the middle of a sentence: the caller puts "The progress
// file " before it.
FileRead ReadOne(const fs::path& path, std::optional<UserData>& record, std::string& why) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return FileRead::Missing;
  const auto size = fs::file_size(path, ec);
  if (ec) {
    why = "cannot be read (" + ec.message() + ")";
    return FileRead::Bad;
  }
  // The size is checked before the bytes are loaded, so an oversized file is never taken into
  // memory.
  if (size > UserDataManager::kMaxSaveFileBytes) {
    why = "is far too long for a progress file";
    return FileRead::Bad;
  }
  std::ifstream in(path, std::ios::binary);
  SerialiseHelper::Bytes bytes{std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>()};
  // A file that cannot be opened leaves the stream failed without its end-of-file flag.
  if (!in && !in.eof()) {
    why = "cannot be read";
    return FileRead::Bad;
  }
  std::vector<std::string> cleaned;
  record = SerialiseHelper::ReadUserData(bytes, cleaned);
  if (!record) {
    why = "is damaged";
    return FileRead::Bad;
  }
  return FileRead::Read;
}

}  // namespace

ChildRecordFile::Outcome ChildRecordFile::Read(const std::string& dataFolder,
                                               const std::string& profileId,
                                               const std::string& bookId,
                                               std::optional<UserData>& record,
                                               std::string& problem) {
  record.reset();
  problem.clear();
  if (!ProfileList::IsId(profileId)) {
    problem = "The child's id \"" + profileId + "\" is not one this game makes; nothing was read.";
    return Outcome::Unreadable;
  }
  const fs::path file = fs::path(ProfileList::FolderOf(dataFolder, profileId)) /
                        UserDataManager::SaveFileName(bookId);
  std::string why;
  const FileRead main = ReadOne(file, record, why);
  if (main == FileRead::Read) return Outcome::Read;
  // The game keeps the last good copy beside the file and restores it at its next start.
  std::string copyWhy;
  const FileRead copy = ReadOne(file.string() + UserDataManager::kBackupSuffix, record, copyWhy);
  if (copy == FileRead::Read) {
    // With the main file missing, the copy serves and `problem` stays empty.
    if (main == FileRead::Bad)
      problem = "The progress file " + why + "; shown from its last good copy.";
    return Outcome::Read;
  }
  record.reset();
  if (main == FileRead::Missing && copy == FileRead::Missing) return Outcome::None;
  // The main file's reason goes first; the copy's is told when the main file is missing.
  problem = "The progress file " + (main == FileRead::Bad ? why : copyWhy) +
            ", so no progress of this book can be shown.";
  return Outcome::Unreadable;
}
