// ChildSwitch: what changes with the child playing — the profile id the other
// modules read (RuntimeState::profileId) and the player record, loaded from the
// child's own save file or made new, as the boot does for the first one.
// Also what the corner does to a child's files: reset a book, remove a child.
#pragma once

#include <string>

class ChildSwitch {
 public:
  // The book being played (the settings' "Book"); empty before the boot read it.
  static std::string BookId();
  // Makes `id` the child playing and loads (or makes) its record of this book.
  static void To(const std::string& id);
  // Starts the child's progress of this book again, its words' memory too; its
  // other books stay.
  static void ResetBook(const std::string& id);
  // Removes every file of a child but the first (whose files are the data
  // folder's own) and forgets the child's words.
  static bool RemoveFiles(const std::string& id, std::string& why);
};
