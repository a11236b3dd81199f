/*
 * Keeps the children in memory and turns the list to and from XML. Read loads the file and passes
 * its text to Parse; Text builds the same shape and Save puts it on disk, so changes made by the
 * other methods last only once Save is called. The code leans on one rule, that the child with
 * kFirstId stands at the front of a list that is never empty: the constructor sets this up, Parse
 * restores it and Remove refuses to break it. nextId_ is saved with the list, so that a removed
 * child's id is not given out again.
 */
#include "profiles/ProfileList.h"

#include <algorithm>
#include <charconv>
#include <pugixml.hpp>
#include <sstream>

#include "engine/base/Text.h"
#include "engine/io/Storage.h"

namespace {

constexpr int kFormat = 1;

int IdNumber(std::string_view id) {
  int number = 0;
  const auto [end, ec] = std::from_chars(id.data(), id.data() + id.size(), number);
  return ec == std::errc() && end == id.data() + id.size() ? number : 0;
}

// Out of range means colour 0, not the nearest one: with eight colours, 8 and -1 both become 0.
int ClampedRobot(int robot) {
  return robot >= 0 && robot < static_cast<int>(ProfileList::kRobotColours.size()) ? robot : 0;
}

}  // namespace

ProfileList::ProfileList() { profiles_.push_back({kFirstId, "", 0}); }

bool ProfileList::IsId(std::string_view id) {
  // Plain decimal with no leading zero: "1" and "01" must never be two folders.
  if (id.empty() || id.size() > 6 || id.front() == '0') return false;
  return std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool ProfileList::IsName(std::string_view name) {
  if (name.empty() || name.front() == ' ' || name.back() == ' ') return false;
  // The limit is in characters, not bytes: "é" is 0xC3 0xA9, and only its first byte adds one.
  std::size_t characters = 0;
  for (const char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) return false;
    if ((u & 0xC0) != 0x80) ++characters;  // UTF-8: count lead bytes only
  }
  return characters <= kMaxNameLength;
}

// An id that IsId refuses gives the data folder as well, so nothing but digits is joined to the
// path as an id.
std::string ProfileList::FolderOf(const std::string& dataFolder, std::string_view id) {
  // No data folder (the platform gave none) is no folder for anybody: never
  // "/profiles/<id>" at the root of the file system.
  if (dataFolder.empty() || id == kFirstId || !IsId(id)) return dataFolder;
  return dataFolder + "/" + kSubFolder + "/" + std::string(id);
}

std::string ProfileList::ShownName(const Profile& profile) {
  return profile.name.empty() ? "Child " + profile.id : profile.name;
}

// The pointer goes into profiles_, so adding or removing a child can leave it dangling; use it
// before the list changes.
const Profile* ProfileList::Find(std::string_view id) const {
  const auto it = std::find_if(profiles_.begin(), profiles_.end(),
                               [&](const Profile& p) { return p.id == id; });
  return it == profiles_.end() ? nullptr : &*it;
}

// The first match in list order wins, and an empty name finds a child that has none yet.
const Profile* ProfileList::FindByName(std::string_view name) const {
  const std::string wanted = engine::ToLowerAscii(name);
  const auto it = std::find_if(profiles_.begin(), profiles_.end(), [&](const Profile& p) {
    return engine::ToLowerAscii(p.name) == wanted;
  });
  return it == profiles_.end() ? nullptr : &*it;
}

std::optional<std::string> ProfileList::Add(const std::string& name, int robot) {
  if (profiles_.size() >= kMaxProfiles || !IsName(name)) return std::nullopt;
  // The number is taken only after the checks above, so a refused child uses up no id.
  std::string id = std::to_string(nextId_++);
  profiles_.push_back({id, name, ClampedRobot(robot)});
  return id;
}

std::optional<std::string> ProfileList::IdForName(const std::string& name, bool& changed) {
  changed = false;
  // The search comes first, so a known name is found even when the list is full, and nothing
  // changes.
  if (const Profile* found = FindByName(name)) return found->id;
  if (!IsName(name)) return std::nullopt;
  Profile& first = profiles_.front();
  if (profiles_.size() == 1 && first.name.empty()) {
    first.name = name;
    changed = true;
    return first.id;
  }
  // The count picks the picture: with three children there, the fourth gets colour 3.
  auto id = Add(name, static_cast<int>(profiles_.size() % kRobotColours.size()));
  changed = id.has_value();
  return id;
}

bool ProfileList::Rename(std::string_view id, const std::string& name) {
  if (!IsName(name)) return false;
  for (Profile& p : profiles_)
    if (p.id == id) {
      p.name = name;
      return true;
    }
  return false;
}

bool ProfileList::SetRobot(std::string_view id, int robot) {
  for (Profile& p : profiles_)
    if (p.id == id) {
      p.robot = ClampedRobot(robot);
      return true;
    }
  return false;
}

// Only the entry goes: the child's folder is not touched here, and nextId_ stays as it is.
bool ProfileList::Remove(std::string_view id) {
  if (id == kFirstId) return false;
  const auto it = std::find_if(profiles_.begin(), profiles_.end(),
                               [&](const Profile& p) { return p.id == id; });
  if (it == profiles_.end()) return false;
  profiles_.erase(it);
  return true;
}

ProfileList ProfileList::Read(const std::string& dataFolder, std::string& problem) {
  problem.clear();
  ProfileList list;
  const engine::Storage storage(dataFolder);
  if (!storage.Exists(kFileName)) return list;
  engine::Storage::Bytes bytes;
  bool tooLarge = false;
  std::string why;
  if (!storage.ReadCapped(kFileName, kMaxFileBytes, bytes, tooLarge, why)) {
    problem = tooLarge ? std::string(kFileName) + " is too long to be a list of children" : why;
    return list;
  }
  return Parse(std::string(bytes.begin(), bytes.end()), problem);
}

ProfileList ProfileList::Parse(const std::string& text, std::string& problem) {
  problem.clear();
  ProfileList list;
  pugi::xml_document document;
  const pugi::xml_parse_result parsed = document.load_buffer(text.data(), text.size());
  const pugi::xml_node root = document.child("profiles");
  // Text that is not well-formed XML, or has no "profiles" root, gives the constructor's one
  // unnamed child.
  if (!parsed || !root) {
    problem = std::string(kFileName) + " cannot be read as a list of children" +
              (parsed ? std::string() : std::string(" (") + parsed.description() + ")");
    return list;
  }
  list.profiles_.clear();
  int highest = 1;
  for (const pugi::xml_node node : root.children("profile")) {
    Profile p{node.attribute("id").as_string(), node.attribute("name").as_string(),
              ClampedRobot(node.attribute("robot").as_int())};
    // Find sees the children kept so far, so of two equal ids the second is left out. A missing id
    // reads as empty and is left out too.
    if (!IsId(p.id) || list.Find(p.id) || list.profiles_.size() >= kMaxProfiles) {
      problem = std::string(kFileName) + ": a child with the id \"" + p.id + "\" is left out";
      continue;
    }
    // A bad name costs the child only its name; dropping the entry would cut it off from its
    // files.
    if (!p.name.empty() && !IsName(p.name)) p.name.clear();
    highest = std::max(highest, IdNumber(p.id));
    list.profiles_.push_back(std::move(p));
  }
  // The first child is the data folder's own files: always there, always first.
  if (const Profile* first = list.Find(kFirstId); !first) {
    // With eight others listed, the last one gives way so that the limit still holds.
    if (list.profiles_.size() >= kMaxProfiles) list.profiles_.pop_back();
    list.profiles_.insert(list.profiles_.begin(), Profile{kFirstId, "", 0});
  } else if (first != &list.profiles_.front()) {
    // A copy, because the erase below destroys or moves the element that `first` points at.
    const Profile keep = *first;
    std::erase_if(list.profiles_, [](const Profile& p) { return p.id == kFirstId; });
    list.profiles_.insert(list.profiles_.begin(), keep);
  }
  // The larger number wins: ids 1 and 3 alone give 4, but a saved nextId of 7 stays 7, since 4 to
  // 6 may have belonged to removed children.
  list.nextId_ = std::max(highest + 1, root.attribute("nextId").as_int(0));
  if (list.nextId_ > 999999) list.nextId_ = highest + 1;
  return list;
}

std::string ProfileList::Text() const {
  pugi::xml_document document;
  pugi::xml_node declaration = document.append_child(pugi::node_declaration);
  declaration.append_attribute("version") = "1.0";
  declaration.append_attribute("encoding") = "utf-8";
  pugi::xml_node root = document.append_child("profiles");
  root.append_attribute("format") = kFormat;
  root.append_attribute("nextId") = nextId_;
  for (const Profile& p : profiles_) {
    pugi::xml_node node = root.append_child("profile");
    node.append_attribute("id") = p.id.c_str();
    node.append_attribute("name") = p.name.c_str();
    node.append_attribute("robot") = p.robot;
  }
  std::ostringstream out;
  document.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
  return out.str();
}

bool ProfileList::Save(const std::string& dataFolder, std::string& why) const {
  engine::Storage storage(dataFolder);
  if (!storage.IsReady()) {
    why = storage.FolderError();
    return false;
  }
  return storage.ReplaceAtomically(kFileName, Text(), why);
}
