#pragma once
// The program's icon as a PNG with an alpha channel, so that its background
// is transparent on every desktop and page it is shown on.
#include <cstdint>
#include <filesystem>
#include <vector>

namespace botnim::sprites {

// Writes size x size RGBA pixels (robot_icon_rgba's) to `path`, through
// FileWriter (a file is replaced only once the picture is whole). Throws
// ToolError.
void write_icon_png(const std::filesystem::path& path, int size,
                    const std::vector<std::uint8_t>& rgba);

}  // namespace botnim::sprites
