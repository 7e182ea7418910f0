#pragma once
// The window's icon, drawn from the game's first head picture.
#include <SDL.h>

#include <filesystem>

namespace botnim::sdl {

// Gives the window the icon drawn from the game directory's first head
// picture; without that picture the window keeps the desktop's default.
void set_window_icon(SDL_Window* window, const std::filesystem::path& game_directory);

}  // namespace botnim::sdl
