/*
 * Holds a picture as three bytes per pixel, rows from the top, and draws on it by filling
 * rectangles. Images, screens and text turn each of their pixels into a scale x scale square
 * through fill_rect, and everything ends in set_pixel, the one place where drawing is clipped to
 * the canvas. write_png hands the buffer over as it is.
 */
#include "tools/sprites/rgb_canvas.h"

#include "machine/cp437_font.h"
#include "machine/png_file.h"
#include "tools/sprites/sprite_png.h"

namespace botnim::sprites {

RgbCanvas::RgbCanvas(int width, int height, Rgb fill)
    : width_(width),
      height_(height),
      rgb_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3) {
  fill_rect(0, 0, width, height, fill);
}

// Unlike set_pixel this does not check the point, so the caller must keep it on the canvas.
Rgb RgbCanvas::pixel(int x, int y) const {
  const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                          static_cast<std::size_t>(x)) *
                         3;
  return {rgb_[at], rgb_[at + 1], rgb_[at + 2]};
}

void RgbCanvas::set_pixel(int x, int y, Rgb colour) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  // On a canvas 100 wide, point (2, 1) starts at byte (100 + 2) * 3 = 306.
  const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                          static_cast<std::size_t>(x)) *
                         3;
  rgb_[at] = colour.r;
  rgb_[at + 1] = colour.g;
  rgb_[at + 2] = colour.b;
}

void RgbCanvas::fill_rect(int x, int y, int w, int h, Rgb colour) {
  for (int row = y; row < y + h; ++row)
    for (int column = x; column < x + w; ++column) set_pixel(column, row, colour);
}

// The outline lies inside the w x h box, so a frame around a picture must be 2 larger each way and
// start one pixel up and left.
void RgbCanvas::frame_rect(int x, int y, int w, int h, Rgb colour) {
  fill_rect(x, y, w, 1, colour);
  fill_rect(x, y + h - 1, w, 1, colour);
  fill_rect(x, y, 1, h, colour);
  fill_rect(x + w - 1, y, 1, h, colour);
}

void RgbCanvas::draw_image(int x, int y, const ImageBuffer& image, int palette, int scale) {
  const int w = image.width_bits() / 2;
  const int h = image.height();
  for (int row = 0; row < h; ++row)
    for (int column = 0; column < w; ++column)
      fill_rect(x + column * scale, y + row * scale, scale, scale,
                palette_colour(palette, image_pixel(image, column, row)));
}

void RgbCanvas::draw_screen(int x, int y, const CgaScreen& screen, int palette, int scale) {
  for (int row = 0; row < screen_height; ++row)
    for (int column = 0; column < screen_width; ++column)
      fill_rect(x + column * scale, y + row * scale, scale, scale,
                palette_colour(palette, screen.pixel(column, row)));
}

void RgbCanvas::draw_text(int x, int y, std::string_view text, Rgb colour, int scale) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The cast keeps codes from 128 up from becoming negative indexes.
    const auto& glyph = cp437_font[static_cast<unsigned char>(text[i])];
    for (int row = 0; row < 8; ++row)
      for (int column = 0; column < 8; ++column)
        if (glyph[static_cast<std::size_t>(row)] & (0x80 >> column))
          fill_rect(x + (static_cast<int>(i) * 8 + column) * scale, y + row * scale, scale, scale,
                    colour);
  }
}

void RgbCanvas::write_png(const std::filesystem::path& path) const {
  std::string error;
  if (!write_png_rgb(path, width_, height_, rgb_, &error))
    throw ToolError(path.string() + ": " + error);
}

}  // namespace botnim::sprites
