#pragma once
// A path as the window names it in its messages.
#include <filesystem>
#include <string>

namespace botnim::sdl {

// A path as a player can find it again: absolute where that can be had.
std::string shown_path(const std::filesystem::path& path);

}  // namespace botnim::sdl
