#include "hosts/sdl/window_keys.h"

namespace botnim::sdl {

WindowKey window_key(SDL_Scancode scancode, SDL_Keycode symbol, Uint16 modifiers) {
  if (scancode == SDL_SCANCODE_PAUSE || symbol == SDLK_PAUSE) return WindowKey::pause;
  if (scancode == SDL_SCANCODE_PRINTSCREEN || symbol == SDLK_PRINTSCREEN ||
      scancode == SDL_SCANCODE_F12 || symbol == SDLK_F12)
    return WindowKey::screenshot;
  if ((scancode == SDL_SCANCODE_B || symbol == SDLK_b) && (modifiers & (KMOD_CTRL | KMOD_ALT)) == 0)
    return WindowKey::read_board;
  return WindowKey::none;
}

}  // namespace botnim::sdl
