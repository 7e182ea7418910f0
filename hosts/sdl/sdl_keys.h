#pragma once
// SDL's description of a key press in the neutral terms of the shared key
// translation: its place (SDL's scancodes are the USB usages), the letter it
// is on the player's layout and the modifiers held.
#include <SDL.h>

#include <cstdint>

#include "hosts/common/key_translation.h"

namespace botnim::sdl {

host::KeyDown key_down_from_sdl(SDL_Scancode scancode, SDL_Keycode key, std::uint16_t modifiers);

// Where the system's layout has '+' and '-' without Shift, from SDL's key
// map (which follows a layout switched while the window runs).
host::LayoutSigns layout_signs_from_sdl();

}  // namespace botnim::sdl
