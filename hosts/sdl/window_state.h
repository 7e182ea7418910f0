#pragma once
// The remembered window state (window_state_file.h) of an open SDL window.
#include <SDL.h>

#include "hosts/sdl/window_size.h"
#include "hosts/sdl/window_state_file.h"

namespace botnim::sdl {

// The state of an open window: its size now, or when it is in full screen,
// `windowed` (its size before it went full screen).
WindowState window_state_of(SDL_Window* window, WindowSize windowed);

}  // namespace botnim::sdl
