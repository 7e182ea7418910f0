#pragma once
// The game's 42 image files: their names, in the order the game loads them,
// and the box (width x height in pixels) of each.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace botnim::sprites {

struct PictureFile {
  std::string name;  // e.g. "HEAD_A.BIN"
  int width = 0;
  int height = 0;
};

// All 42, heads, blinks, body, blow-ups, arms, fire frames, screen.
const std::vector<PictureFile>& picture_files();

// The entry of `name` (matched without regard to case), if it is one of them.
std::optional<PictureFile> find_picture_file(std::string_view name);

// Bytes of an image file of that box: 4 + height x ceil(2 x width / 8).
std::size_t image_file_size(int width, int height);

}  // namespace botnim::sprites
