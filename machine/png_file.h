#pragma once
// PNG files through libpng: screenshots of the screen model and the sprite
// tool's pictures.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "machine/cga_screen.h"

namespace botnim {

// Writes an 8-bit RGB picture (3 bytes a pixel, rows top first) through
// FileWriter: a file is replaced only once the picture is whole, a device or
// pipe is written directly. On failure returns false with the reason in
// *error; the target is as it was.
bool write_png_rgb(const std::filesystem::path& path, int width, int height,
                   std::span<const std::uint8_t> rgb, std::string* error = nullptr);

// Reads any PNG (a regular file of at most FileKind::picture's size) as
// 8-bit RGB (3 bytes a pixel, rows top first). On failure returns false with
// the reason in *error.
bool read_png_rgb(const std::filesystem::path& path, int* width, int* height,
                  std::vector<std::uint8_t>* rgb, std::string* error = nullptr);

// The screen in the RGB of its palette, 320 x 200, 3 bytes a pixel.
std::vector<std::uint8_t> screen_rgb(const CgaScreen& screen);

// The screen in the RGB of its palette, 320 x 200.
bool write_screen_png(const std::filesystem::path& path, const CgaScreen& screen,
                      std::string* error = nullptr);

}  // namespace botnim
