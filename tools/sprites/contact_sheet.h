#pragma once
// One overview picture of all 42 image files of a directory, labelled, in
// each of the four palettes.
#include <filesystem>
#include <map>
#include <string>

#include "machine/image_buffer.h"

namespace botnim::sprites {

// The 42 image files of `dir` (names matched without regard to case), each
// checked to be an image of exactly its picture's box. Throws ToolError.
std::map<std::string, ImageBuffer> load_game_pictures(const std::filesystem::path& dir);

void write_contact_sheet(const std::filesystem::path& dir, const std::filesystem::path& out);

}  // namespace botnim::sprites
