// The list of children: any bytes give a list that keeps the first child first,
// at most eight children with ids that are folder names, and that writes back
// to a file that reads as the same list.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "profiles/ProfileList.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string problem;
  const ProfileList list =
      ProfileList::Parse(std::string(reinterpret_cast<const char*>(data), size), problem);
  const auto& all = list.All();
  if (all.empty() || all.size() > ProfileList::kMaxProfiles || all.front().id != "1") std::abort();
  std::set<std::string> ids;
  for (const Profile& p : all) {
    if (!ProfileList::IsId(p.id) || !ids.insert(p.id).second) std::abort();
    if (!p.name.empty() && !ProfileList::IsName(p.name)) std::abort();
    if (ProfileList::FolderOf("/d", p.id).find("..") != std::string::npos) std::abort();
  }
  const ProfileList again = ProfileList::Parse(list.Text(), problem);
  if (!(again == list)) std::abort();  // a child lost or changed in a save and load
  return 0;
}
