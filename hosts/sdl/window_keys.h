#pragma once
// The keys the window keeps for itself. F12 takes screenshots as Print
// Screen does, since desktops often take Print Screen for their own tool.
// B reads the board aloud (the game never reads B), unless Ctrl or Alt is
// held.
// The key's symbol counts as well as its place: under a synthetic keyboard
// the first press of a key the keymap lacked comes without a known place.
#include <SDL.h>

namespace botnim::sdl {

enum class WindowKey { none, pause, screenshot, read_board };
WindowKey window_key(SDL_Scancode scancode, SDL_Keycode symbol, Uint16 modifiers = 0);

}  // namespace botnim::sdl
