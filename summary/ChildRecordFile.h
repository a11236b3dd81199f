// ChildRecordFile: reads one child's save file for one book from the data
// folder for the grown-up's views, never writing or moving anything (the game
// itself repairs what is damaged). Each child's files are where ProfileList
// puts them.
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
  // `problem` tells the grown-up what was wrong, also when the copy served. An
  // id that is not one (which could lead to another child's file) reads nothing.
  static Outcome Read(const std::string& dataFolder, const std::string& profileId,
                      const std::string& bookId, std::optional<UserData>& record,
                      std::string& problem);
};
