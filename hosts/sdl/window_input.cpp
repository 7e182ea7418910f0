#include "hosts/sdl/window_input.h"

#include <vector>

#include "hosts/sdl/sdl_keys.h"
#include "hosts/sdl/window_keys.h"

namespace botnim::sdl {

using host::KeyAction;
using host::KeyCodes;

void WindowInput::handle(const SDL_Event& event, virtual_time::Nanoseconds now,
                         virtual_time::Nanoseconds wall) {
  switch (event.type) {
    case SDL_QUIT:
      requests_.quit = true;
      break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          requests_.quit = true;
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          // The release of a held key may go to another window.
          typematic_.release_all();
          if (pause_on_focus_loss_ && !paused_) pause();
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESTORED:
          requests_.redraw = true;
          break;
        default:
          break;
      }
      break;
    case SDL_KEYDOWN:
      key_down(event.key, now, wall);
      break;
    case SDL_KEYUP:
      typematic_.released(static_cast<int>(event.key.keysym.scancode));
      break;
    case SDL_TEXTINPUT: {
      if (!accept_text_) break;
      const std::vector<std::uint8_t> codes = host::translate_text(event.text.text);
      for (const std::uint8_t code : codes) delivery_.arrived(KeyCodes::character(code), now);
      // A key that types one character repeats it while held.
      if (codes.size() == 1 && text_key_)
        typematic_.pressed(static_cast<int>(*text_key_), KeyCodes::character(codes[0]), wall);
      text_key_.reset();
      break;
    }
    default:
      pad_changes(pads_.handle(event), now, wall);
      break;
  }
}

void WindowInput::pad_changes(const std::vector<host::PadChange>& changes,
                              virtual_time::Nanoseconds now, virtual_time::Nanoseconds wall) {
  for (const host::PadChange& change : changes) {
    if (!change.down) {
      typematic_.released(change.key_id);
      continue;
    }
    if (change.codes.length == 0) continue;
    if (paused_) {
      // As a key does: it resumes, and the game does not see it.
      paused_ = false;
      requests_.pause_changed = true;
      continue;
    }
    delivery_.arrived(change.codes, now);
    typematic_.pressed(change.key_id, change.codes, wall);
  }
}

void WindowInput::repeat_held_key(virtual_time::Nanoseconds now, virtual_time::Nanoseconds wall) {
  while (auto codes = typematic_.due(wall)) delivery_.arrived(*codes, now);
}

void WindowInput::pause() {
  typematic_.release_all();
  paused_ = true;
  requests_.pause_changed = true;
}

void WindowInput::key_down(const SDL_KeyboardEvent& key, virtual_time::Nanoseconds now,
                           virtual_time::Nanoseconds wall) {
  if (key.repeat != 0) {
    // The system's repeat; the window makes its own (typematic.h).
    accept_text_ = false;
    return;
  }
  host::KeyDown down = key_down_from_sdl(key.keysym.scancode, key.keysym.sym, key.keysym.mod);
  down.layout = layout_signs_from_sdl();
  const KeyAction action = host::translate_key_down(down);
  const WindowKey own = window_key(key.keysym.scancode, key.keysym.sym, key.keysym.mod);
  if (paused_) {
    // Any key but a lone modifier resumes, and the game does not see it; a
    // screenshot can be taken without resuming.
    if (own == WindowKey::none && action.kind == KeyAction::Kind::ignore) return;
    accept_text_ = false;
    if (own == WindowKey::screenshot) {
      requests_.screenshot = true;
      return;
    }
    paused_ = false;
    requests_.pause_changed = true;
    return;
  }
  if (own == WindowKey::pause) {
    accept_text_ = false;
    pause();
    return;
  }
  if (own == WindowKey::screenshot) {
    accept_text_ = false;
    requests_.screenshot = true;
    return;
  }
  if (own == WindowKey::read_board) {
    accept_text_ = false;
    requests_.read_board = true;
    return;
  }
  switch (action.kind) {
    case KeyAction::Kind::ignore:
      break;
    case KeyAction::Kind::codes:
      accept_text_ = false;
      delivery_.arrived(action.codes, now);
      typematic_.pressed(static_cast<int>(key.keysym.scancode), action.codes, wall);
      break;
    case KeyAction::Kind::text_follows:
      accept_text_ = true;
      text_key_ = key.keysym.scancode;
      typematic_.release_all();
      break;
    case KeyAction::Kind::toggle_full_screen:
      accept_text_ = false;
      typematic_.release_all();
      requests_.toggle_full_screen = true;
      break;
    case KeyAction::Kind::screenshot:
      accept_text_ = false;
      requests_.screenshot = true;
      break;
  }
}

}  // namespace botnim::sdl
