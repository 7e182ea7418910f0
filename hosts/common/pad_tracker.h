#pragma once
// The pads as the hosts read them, turned into key presses and releases:
// the window from SDL's events, the page from the Gamepad API's snapshots.
// A host hands each pad's state whenever it may have changed; what went
// down gives its key (pad_mapping.h) and repeats while held, like a key.
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "hosts/common/pad_mapping.h"

namespace botnim::host {

// One pad's state: the digital buttons (bit n for PadButton n; the
// triggers' bits are ignored), the triggers from 0 to 1, and the left
// stick's position (-1 to 1, y down).
struct PadSnapshot {
  std::uint32_t buttons = 0;
  double left_trigger = 0;
  double right_trigger = 0;
  double stick_x = 0;
  double stick_y = 0;
};

// A button of a pad went down (with the key it gives, maybe none) or up.
struct PadChange {
  int key_id = 0;  // pad_key_id(...)
  bool down = false;
  KeyCodes codes;
  bool operator==(const PadChange&) const = default;
};

class PadTracker {
 public:
  // Pad `pad` (any number that stays the pad's while it is connected) is now
  // in `state`.
  std::vector<PadChange> update(int pad, const PadSnapshot& state);
  // The pad went away: everything it held is released.
  std::vector<PadChange> forget(int pad);
  std::size_t pads() const { return pads_.size(); }

 private:
  struct Held {
    std::uint32_t buttons = 0;  // as pressed, the analog ones included
    std::optional<PadButton> stick;
  };
  std::map<int, Held> pads_;
};

}  // namespace botnim::host
