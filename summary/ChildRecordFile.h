// ChildRecordFile: reads one child's save file for one book from the data
// folder for the grown-up's views, never writing or moving anything (the game
// itself repairs what is damaged). The first child's file is in the data folder
// itself, each other child's in "profiles/<id>/".
#pragma once

#include <optional>
#include <string>

#include "progress/UserData.h"

class ChildRecordFile {
 public:
  enum class Outcome {
    Read,        // from the file, or from its last good copy (see `problem`)
    None,        // nothing saved yet for this child and book
    Unreadable,  // there, but neither the file nor its copy can be read (see `problem`)
  };
  static constexpr const char* kProfilesFolder = "profiles";
  static constexpr const char* kFirstProfileId = "1";

  // The folder of the child `profileId`; empty when the id could lead out of
  // the data folder (anything but letters, digits, '-' and '_').
  static std::string FolderOf(const std::string& dataFolder, const std::string& profileId);
  // `problem` tells the grown-up what was wrong, also when the copy served.
  static Outcome Read(const std::string& dataFolder, const std::string& profileId,
                      const std::string& bookId, std::optional<UserData>& record,
                      std::string& problem);
};
