// ProfileList: the children of one installation, kept in "profiles.xml" in the
// data folder (written atomically). Without the file there is one child, the
// first, with no name yet: an installation from before profiles plays on as it
// did. The first child's files are the data folder's own; each further child's
// are in profiles/<id>/. Ids are never reused, so a new child never inherits
// anything a deleted one left behind.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "profiles/Profile.h"

class ProfileList {
 public:
  static constexpr const char* kFileName = "profiles.xml";
  static constexpr const char* kFirstId = "1";
  static constexpr const char* kSubFolder = "profiles";
  static constexpr std::size_t kMaxProfiles = 8;
  static constexpr std::size_t kMaxNameLength = 16;  // letters, as the keypad types them
  // A file longer than this is damaged, never a real list of eight.
  static constexpr std::size_t kMaxFileBytes = 64 * 1024;
  // The five robots' body colours, then three more (RGB).
  static constexpr std::array<std::uint32_t, 8> kRobotColours = {
      0xA7B4C2, 0x4D96FF, 0xFF6B6B, 0x6BCB77, 0xFFC93C, 0xB088F9, 0xFF8FC7, 0xFF9F45};

  // The one unnamed first child.
  ProfileList();

  // Reads the list of `dataFolder`; a missing file is the one first child. A
  // damaged file is named in `problem` and read as far as it goes (the first
  // child is always there), so no child's files are ever lost to it.
  static ProfileList Read(const std::string& dataFolder, std::string& problem);
  // The file's text read as Read reads the file.
  static ProfileList Parse(const std::string& text, std::string& problem);
  // The file's text as Save writes it.
  std::string Text() const;
  // Replaces the file atomically; false with the reason when nothing was written.
  bool Save(const std::string& dataFolder, std::string& why) const;

  const std::vector<Profile>& All() const { return profiles_; }
  std::size_t Count() const { return profiles_.size(); }
  const Profile* Find(std::string_view id) const;
  // By name, ignoring the case of ASCII letters.
  const Profile* FindByName(std::string_view name) const;

  // A new child with the next id; none when eight are there or the name is not one.
  std::optional<std::string> Add(const std::string& name, int robot);
  // The child called `name` (--profile), made when missing: an unnamed first
  // child takes the name (it is the one child the game knew), else a new one
  // is added. None when eight children are there already; `changed` says
  // whether the list must be saved.
  std::optional<std::string> IdForName(const std::string& name, bool& changed);
  bool Rename(std::string_view id, const std::string& name);
  bool SetRobot(std::string_view id, int robot);
  // Every child but the first can go; the first's files are the data folder's own.
  bool Remove(std::string_view id);

  // 1 to kMaxNameLength characters, printable, no control characters, trimmed.
  static bool IsName(std::string_view name);
  static bool IsId(std::string_view id);
  // Where a child's files are: the data folder for the first, profiles/<id> below it else;
  // empty when the data folder is.
  static std::string FolderOf(const std::string& dataFolder, std::string_view id);
  // What the grown-up sees for a child: the name, or "Child 1" before one is given.
  static std::string ShownName(const Profile& profile);

 private:
  friend bool operator==(const ProfileList&, const ProfileList&) = default;

  std::vector<Profile> profiles_;
  int nextId_ = 2;
};
