#pragma once
// An RGB drawing surface for the tool's overview pictures: image files
// scaled up in a palette's colours, frames and labels in the game's font.
#include <filesystem>
#include <string_view>
#include <vector>

#include "machine/cga_screen.h"
#include "machine/image_buffer.h"

namespace botnim::sprites {

class RgbCanvas {
 public:
  RgbCanvas(int width, int height, Rgb fill);

  int width() const { return width_; }
  int height() const { return height_; }
  Rgb pixel(int x, int y) const;
  void set_pixel(int x, int y, Rgb colour);  // ignores points off the canvas
  void fill_rect(int x, int y, int w, int h, Rgb colour);
  void frame_rect(int x, int y, int w, int h, Rgb colour);  // one-pixel outline
  // The image with its top-left at (x, y), each pixel scale x scale.
  void draw_image(int x, int y, const ImageBuffer& image, int palette, int scale);
  void draw_screen(int x, int y, const CgaScreen& screen, int palette, int scale);
  // Text in the 8x8 code page 437 font, each font pixel scale x scale.
  void draw_text(int x, int y, std::string_view text, Rgb colour, int scale = 1);

  void write_png(const std::filesystem::path& path) const;  // throws ToolError

 private:
  int width_;
  int height_;
  std::vector<std::uint8_t> rgb_;
};

}  // namespace botnim::sprites
