// Achievement: one definition from the achievements file. The games address
// it by its position in GameManager::achievements, not by its id.
#pragma once

#include <cstdint>
#include <string>

struct Achievement {
  std::int32_t id = 0;
  std::string name;
  std::int32_t points = 0;    // review score threshold
  std::int32_t speed = 0;     // review conveyor speed threshold
  std::int32_t complete = 0;  // completed-units threshold
  std::string description;

  bool operator==(const Achievement&) const = default;
};
