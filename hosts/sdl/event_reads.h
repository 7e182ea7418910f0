#pragma once
// When the window has SDL read the display's queue into its own
// (SDL_PumpEvents), which reads the connection several times over even when
// nothing came: when the display has sent something, and otherwise at least
// every idle_read all the same, since SDL keeps timers of its own there (the
// screen saver held off, a focus change it settles a moment after it came).
#include "machine/virtual_time.h"

namespace botnim::sdl {

class EventReads {
 public:
  static constexpr virtual_time::Nanoseconds idle_read = 250'000'000;

  // Whether to read at wall time `wall`, the display having sent something
  // (`something_came`) or not; a read is taken as done.
  bool read_now(bool something_came, virtual_time::Nanoseconds wall) {
    if (!something_came && read_once_ && wall - last_read_ < idle_read) return false;
    read_once_ = true;
    last_read_ = wall;
    return true;
  }

 private:
  bool read_once_ = false;
  virtual_time::Nanoseconds last_read_ = 0;
};

}  // namespace botnim::sdl
