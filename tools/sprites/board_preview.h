#pragma once
// A preview of the pictures as the player meets them: the menu, a page of
// text, the board at the start of a game and the board in the middle of a
// shot, composed from the image files at the figures' places.
#include <filesystem>

namespace botnim::sprites {

void write_board_preview(const std::filesystem::path& dir, const std::filesystem::path& out,
                         int palette, int scale);

}  // namespace botnim::sprites
