#include "hosts/sdl/window_keys.h"

namespace botnim::sdl {

WindowKey window_key(SDL_Scancode scancode, SDL_Keycode symbol, Uint16 modifiers) {
  if (scancode == SDL_SCANCODE_PAUSE || symbol == SDLK_PAUSE) return WindowKey::pause;
  if (scancode == SDL_SCANCODE_PRINTSCREEN || symbol == SDLK_PRINTSCREEN ||
      scancode == SDL_SCANCODE_F12 || symbol == SDLK_F12)
    return WindowKey::screenshot;
  if ((scancode == SDL_SCANCODE_B || symbol == SDLK_b) && (modifiers & (KMOD_CTRL | KMOD_ALT)) == 0)
    return WindowKey::read_board;
  if (scancode == SDL_SCANCODE_F9 || symbol == SDLK_F9) return WindowKey::volume_down;
  if (scancode == SDL_SCANCODE_F10 || symbol == SDLK_F10) return WindowKey::volume_up;
  return WindowKey::none;
}

host::RealTimeHost::OwnKey own_key(const SDL_Keysym& key) {
  using Own = host::RealTimeHost::OwnKey;
  switch (window_key(key.scancode, key.sym, key.mod)) {
    case WindowKey::pause:
      return Own::pause;
    case WindowKey::screenshot:
      return Own::screenshot;
    case WindowKey::read_board:
      return Own::read_board;
    case WindowKey::volume_down:
      return Own::volume_down;
    case WindowKey::volume_up:
      return Own::volume_up;
    case WindowKey::none:
      break;
  }
  return Own::none;
}

}  // namespace botnim::sdl
