#include "hosts/sdl/sdl_keys.h"

namespace botnim::sdl {

host::KeyDown key_down_from_sdl(SDL_Scancode scancode, SDL_Keycode key, std::uint16_t modifiers) {
  host::KeyDown down;
  down.place = static_cast<std::uint16_t>(scancode);
  if (key >= SDLK_a && key <= SDLK_z) down.layout_letter = static_cast<char>(key);
  down.modifiers.shift = (modifiers & KMOD_SHIFT) != 0;
  down.modifiers.ctrl = (modifiers & KMOD_CTRL) != 0;
  down.modifiers.left_alt = (modifiers & KMOD_LALT) != 0;
  down.modifiers.any_alt = (modifiers & KMOD_ALT) != 0;
  down.modifiers.num_lock = (modifiers & KMOD_NUM) != 0;
  return down;
}

}  // namespace botnim::sdl
