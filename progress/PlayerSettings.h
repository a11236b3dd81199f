// PlayerSettings: one child's own settings, in player.conf beside their save
// file (never inside it): one "key = value" a line, '#' starts a comment. The
// keys this game knows are read through their own calls (GetPace); every other
// line — keys of newer versions, comments, a line that does not read — is kept
// as it is when the file is written again, so nothing a grown-up or another
// version wrote is lost. Writes replace the file atomically.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/Pace.h"

class PlayerSettings {
 public:
  static constexpr const char* kFileName = "player.conf";
  static constexpr const char* kPaceKey = "pace";

  // The settings of the child whose files are in `folder` (their save file's folder).
  // A missing file is the defaults, with nothing in `problems`; a file that
  // cannot be read, or a line that does not read, is said in `problems`.
  static PlayerSettings Read(const std::string& folder, std::vector<std::string>& problems);
  // `text` as the file in `folder` holds it.
  static PlayerSettings Parse(const std::string& folder, const std::string& text,
                              std::vector<std::string>& problems);

  const std::string& Folder() const { return folder_; }
  // Folder/player.conf.
  std::string Path() const;
  // True when the file was there and read (a file with bad lines too).
  bool WasRead() const { return wasRead_; }
  // False when the file is there but could not be read: writing it would lose it.
  bool CanWrite() const { return canWrite_; }

  // The value of the last line with that key; none when no line has it.
  std::optional<std::string> Value(std::string_view key) const;
  // Changes the value of the key's lines in place (so the file keeps its order
  // and comments), or adds a line at the end. False, and nothing changed, for
  // a key or value that would not read back as itself (empty key, '=', '#',
  // spaces at either end, a line break or another control character).
  bool SetValue(std::string_view key, std::string_view value);

  // The child's pace; a new player's when the file has none. A value that is
  // not a pace is said in `problems` and the default is used.
  Pace GetPace(std::vector<std::string>* problems = nullptr) const;
  void SetPace(Pace pace);

  // The file's text as Write would write it.
  std::string Text() const;
  // Writes the file atomically (the folder made if missing); false with `error`
  // when nothing was written.
  bool Write(std::string& error) const;

 private:
  struct Line {
    std::string text;  // the whole line as read, or as SetValue made it
    std::string key;   // empty for a comment, a blank or a line that does not read
    std::string value;
  };

  explicit PlayerSettings(std::string folder) : folder_(std::move(folder)) {}

  std::string folder_;
  std::vector<Line> lines_;
  bool wasRead_ = false;
  bool canWrite_ = true;
};
