#pragma once
// The game pads SDL knows, through its GameController layer (so with the
// mappings SDL ships, and SDL_GAMECONTROLLERCONFIG's): opened as they are
// plugged in, closed as they go, several at once; their events become
// presses and releases of the shared pad mapping (hosts/common/pad_*.h).
#include <SDL.h>

#include <map>
#include <vector>

#include "hosts/common/pad_tracker.h"

namespace botnim::sdl {

class SdlPads {
 public:
  SdlPads() = default;
  SdlPads(const SdlPads&) = delete;
  SdlPads& operator=(const SdlPads&) = delete;
  ~SdlPads() { stop(); }

  // Starts SDL's game controllers; pads already plugged in come as events.
  void start();
  void stop();

  // A pad event (others give nothing): what went down or up.
  std::vector<host::PadChange> handle(const SDL_Event& event);
  std::size_t open_pads() const { return open_.size(); }

 private:
  // The state as the events tell it, not as the pad is when they are read:
  // a press and its release taken in at once both count.
  struct Open {
    SDL_GameController* controller;
    host::PadSnapshot state;
  };

  bool started_ = false;
  std::map<SDL_JoystickID, Open> open_;
  host::PadTracker tracker_;
};

}  // namespace botnim::sdl
