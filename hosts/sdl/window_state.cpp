#include "hosts/sdl/window_state.h"

namespace botnim::sdl {

WindowState window_state_of(SDL_Window* window, WindowSize windowed) {
  WindowState state;
  state.full_screen = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
  if (state.full_screen) {
    state.size = windowed;
  } else {
    SDL_GetWindowSize(window, &state.size.w, &state.size.h);
  }
  return state;
}

}  // namespace botnim::sdl
