#pragma once
// Turns the parsed picture sources into the game's 42 image files.
#include <filesystem>
#include <vector>

#include "machine/image_buffer.h"
#include "tools/sprites/sprite_source.h"

namespace botnim::sprites {

// One image per entry of picture_files(), in that order, each named after its
// file. Every source must name one of the 42 files with that file's box, and
// every file must come from exactly one source. Throws SourceError.
std::vector<ImageBuffer> compile_pictures(const std::vector<SourcePicture>& sources);

// The one picture `name` (one of the 42), made from whichever of `sources`
// it needs; the others need not be there. Throws SourceError.
ImageBuffer compile_picture(const std::vector<SourcePicture>& sources, const std::string& name);

// Compiles the sources of `source_dir` and writes the 42 files into
// `out_dir` (made when missing). Nothing is written unless every picture
// compiles. Throws SourceError, or std::runtime_error when a file cannot be
// written.
void build_game_files(const std::filesystem::path& source_dir,
                      const std::filesystem::path& out_dir);

// Writes `bytes` as the whole of `path` through the file writer, so that a
// failure leaves the path as it was. Throws std::runtime_error with the
// reason.
void write_tool_output(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

}  // namespace botnim::sprites
