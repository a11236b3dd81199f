// Profile: one child of the installation — a stable id (never changed by a
// rename; "1" is the first child, whose files are the data folder's own), the
// name a grown-up typed and the robot picture the child picked.
#pragma once

#include <string>

struct Profile {
  std::string id;
  std::string name;
  int robot = 0;  // an index into ProfileList::kRobotColours

  bool operator==(const Profile&) const = default;
};
