#pragma once
// The window's events turned into the game's keys and into what the window
// is asked to do. Keys go through KeyDelivery (a game played in the window
// replays exactly) and repeat while held (typematic.h); the window's own
// keys, closing it and losing the focus become requests (WindowRequests)
// that the window carries out after each event. A pause (the Pause key, or
// losing the focus when asked to) lasts until any other key.
#include <SDL.h>

#include <optional>
#include <utility>

#include "hosts/common/key_translation.h"
#include "hosts/common/typematic.h"
#include "hosts/sdl/key_delivery.h"
#include "hosts/sdl/sdl_pads.h"
#include "machine/virtual_time.h"

namespace botnim::sdl {

// What the events asked of the window since it last looked.
struct WindowRequests {
  bool quit = false;                // closed, or the system asked to quit
  bool screenshot = false;          // Print Screen or F12
  bool toggle_full_screen = false;  // Alt+Enter
  bool redraw = false;              // the window's picture was lost or resized
  bool pause_changed = false;       // paused, or resumed: the title says so
  bool read_board = false;          // B: the board read aloud
};

class WindowInput {
 public:
  void set_pause_on_focus_loss(bool pause) { pause_on_focus_loss_ = pause; }

  // One event, at virtual time `now` and wall time `wall`.
  void handle(const SDL_Event& event, virtual_time::Nanoseconds now,
              virtual_time::Nanoseconds wall);
  // The held key's repeats due by wall time `wall`, arriving at `now`.
  void repeat_held_key(virtual_time::Nanoseconds now, virtual_time::Nanoseconds wall);
  std::optional<virtual_time::Nanoseconds> next_repeat() const { return typematic_.next_due(); }

  // What the events asked for since the last call.
  WindowRequests take_requests() { return std::exchange(requests_, {}); }

  bool paused() const { return paused_; }
  // The pause is over (a key resumed, or the window is closing): no key is
  // held any more.
  void end_pause() {
    paused_ = false;
    typematic_.release_all();
  }

  // The game pads, read with the keyboard (started with the window).
  SdlPads& pads() { return pads_; }
  bool pads_open() const { return pads_.open_pads() > 0; }

  KeyDelivery& delivery() { return delivery_; }
  const KeyDelivery& delivery() const { return delivery_; }

 private:
  void key_down(const SDL_KeyboardEvent& key, virtual_time::Nanoseconds now,
                virtual_time::Nanoseconds wall);
  void pause();
  void pad_changes(const std::vector<host::PadChange>& changes, virtual_time::Nanoseconds now,
                   virtual_time::Nanoseconds wall);

  bool pause_on_focus_loss_ = false;
  bool paused_ = false;
  WindowRequests requests_;
  host::Typematic typematic_;
  KeyDelivery delivery_;
  SdlPads pads_;
  // Text input that follows a key-down belongs to it only when that key
  // types characters; the system's repeats and the keys turned into codes
  // here must not type a second time.
  bool accept_text_ = true;
  std::optional<SDL_Scancode> text_key_;
};

}  // namespace botnim::sdl
