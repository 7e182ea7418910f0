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

host::LayoutSigns layout_signs_from_sdl() {
  // SDL's key codes of the keys that type a character are that character,
  // as the key types it without modifiers.
  const auto typed = [](int place) -> char32_t {
    const SDL_Keycode key = SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(place));
    return key > 0 && key < SDLK_SCANCODE_MASK ? static_cast<char32_t>(key) : 0;
  };
  host::LayoutSigns signs;
  signs.at_minus_place = typed(host::usage::minus);
  signs.at_equals_place = typed(host::usage::equals);
  for (int place = 0; place < SDL_NUM_SCANCODES; ++place) {
    if (!host::counts_for_signs_elsewhere(static_cast<std::uint16_t>(place))) continue;
    const char32_t c = typed(place);
    signs.plus_elsewhere = signs.plus_elsewhere || c == '+';
    signs.minus_elsewhere = signs.minus_elsewhere || c == '-';
  }
  return signs;
}

}  // namespace botnim::sdl
