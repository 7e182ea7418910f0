#pragma once
// The refresh limit: frames are shown at most 60 times a second, and the
// first change after a quiet spell shows at once. A change that comes sooner
// is held back, and the host must wake to show it when its turn comes
// (held_until), since nothing else may wake it then.
#include <optional>

#include "machine/virtual_time.h"

namespace botnim::host {

class FrameGate {
 public:
  static constexpr virtual_time::Nanoseconds interval = 1'000'000'000 / 60;

  // Whether a frame may be shown at wall time `wall`.
  bool may_show(virtual_time::Nanoseconds wall) const {
    return !shown_ || wall - last_ >= interval;
  }
  // A frame was shown at `wall`.
  void shown(virtual_time::Nanoseconds wall) {
    shown_ = true;
    last_ = wall;
  }
  // When a frame that is waiting to be shown may be: none waiting, none.
  std::optional<virtual_time::Nanoseconds> held_until(bool frame_waiting) const {
    if (!frame_waiting) return std::nullopt;
    return shown_ ? last_ + interval : 0;
  }

 private:
  bool shown_ = false;
  virtual_time::Nanoseconds last_ = 0;
};

}  // namespace botnim::host
