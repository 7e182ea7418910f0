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

// Writes an 8-bit RGB picture (3 bytes a pixel, rows top first). On failure
// returns false with a message in *error and leaves no file behind.
bool write_png_rgb(const std::filesystem::path& path, int width, int height,
                   std::span<const std::uint8_t> rgb, std::string* error = nullptr);

// Reads any PNG as 8-bit RGB (3 bytes a pixel, rows top first). On failure
// returns false with a message in *error.
bool read_png_rgb(const std::filesystem::path& path, int* width, int* height,
                  std::vector<std::uint8_t>* rgb, std::string* error = nullptr);

// The screen in the RGB of its palette, 320 x 200, 3 bytes a pixel.
std::vector<std::uint8_t> screen_rgb(const CgaScreen& screen);

// The screen in the RGB of its palette, 320 x 200.
bool write_screen_png(const std::filesystem::path& path, const CgaScreen& screen,
                      std::string* error = nullptr);

}  // namespace botnim
