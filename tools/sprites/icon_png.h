#pragma once
// The program's icon as a PNG with an alpha channel, so that its background
// is transparent on every desktop and page it is shown on.
#include <cstdint>
#include <filesystem>
#include <vector>

namespace botnim::sprites {

// Writes size x size RGBA pixels (robot_icon_rgba's) to `path`: written to
// a new file beside it and renamed into place when complete. Throws
// ToolError.
void write_icon_png(const std::filesystem::path& path, int size,
                    const std::vector<std::uint8_t>& rgba);

}  // namespace botnim::sprites
