#pragma once
// Screenshots taken with Print Screen are numbered: botnim-0001.png,
// botnim-0002.png, ... in the program's directory, never over an older one.
#include <filesystem>
#include <optional>

namespace botnim::sdl {

// The first unused name, or none when all 9999 are taken.
std::optional<std::filesystem::path> next_screenshot_path(const std::filesystem::path& directory);

}  // namespace botnim::sdl
