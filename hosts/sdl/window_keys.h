#pragma once
// The keys the window keeps for itself. F12 takes screenshots as Print
// Screen does, since desktops often take Print Screen for their own tool.
// B reads the board aloud (the game never reads B), unless Ctrl or Alt is
// held.
// F9 and F10 turn the sound down and up (the game reads neither: its only
// function key is F1).
// The key's symbol counts as well as its place: under a synthetic keyboard
// the first press of a key the keymap lacked comes without a known place.
#include <SDL.h>

#include "hosts/common/real_time_host.h"

namespace botnim::sdl {

enum class WindowKey { none, pause, screenshot, read_board, volume_down, volume_up };
WindowKey window_key(SDL_Scancode scancode, SDL_Keycode symbol, Uint16 modifiers = 0);
// The same, as the real-time core names the keys a host keeps.
host::RealTimeHost::OwnKey own_key(const SDL_Keysym& key);

}  // namespace botnim::sdl
