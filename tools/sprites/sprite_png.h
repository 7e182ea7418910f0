#pragma once
// Image files to PNG pictures and back, in the colours of a CGA palette.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "machine/cga_screen.h"
#include "machine/image_buffer.h"
#include "tools/sprites/picture_files.h"

namespace botnim::sprites {

// A failure of the tool with a message for the user.
class ToolError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// RGB of colour number 0-3 (colour 0 black) in palette 0-3.
Rgb palette_colour(int palette, int colour);

// Reads an image file and checks it: a header of a width of whole pixels and
// a height of at least one, and exactly the bytes that header promises.
ImageBuffer read_image_file(const std::filesystem::path& path);

// The image as an RGB PNG, each pixel a scale x scale block.
void write_image_png(const ImageBuffer& image, const std::filesystem::path& path, int palette,
                     int scale);

// A picture as colour numbers 0-3, rows top first.
struct ColourPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> colours;
};

// Reads a PNG: an indexed one by palette entry (0-3), any other by matching
// its RGB against the colours of `palette`. Throws ToolError.
// With `box`, a PNG whose header gives another size than the box or a
// whole multiple of it is refused before it is decoded.
ColourPicture read_png_colours(const std::filesystem::path& path, int palette,
                               const PictureFile* box = nullptr);

// Reads `in` (a PNG of the picture's box, or of a whole multiple of it, as
// `png --scale` writes) and writes `out`, an image file (.BIN) or a picture
// source (.txt). out's name says which picture it is (HEAD_A.BIN, head_a.txt).
void import_png(const std::filesystem::path& in, const std::filesystem::path& out, int palette);

}  // namespace botnim::sprites
