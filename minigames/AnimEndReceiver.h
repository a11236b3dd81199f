// AnimEndReceiver: whatever owns an animator whose states report their end
// (a character, the weighing scale). DispatchAnimEnd finds it by this type,
// so the state behaviour needs no game class.
#pragma once

#include <string_view>

class AnimEndReceiver {
 public:
  virtual ~AnimEndReceiver() = default;
  // A reporting state of the owned animator was left.
  virtual void DispatchAnimEnd() = 0;
  // The same, naming the state left.
  virtual void DispatchAnimEnd(std::string_view stateName) {
    (void)stateName;
    DispatchAnimEnd();
  }
};
