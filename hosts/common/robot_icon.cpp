#include "hosts/common/robot_icon.h"

#include <algorithm>

namespace botnim::host {

std::array<Rgb, 4> robot_icon_colours() {
  return {Rgb{0, 0, 0}, cga_palettes[1][0], cga_palettes[1][1], cga_palettes[1][2]};
}

std::vector<std::uint8_t> robot_icon_rgba(const ImageBuffer& head, int size,
                                          const std::array<Rgb, 4>& colours) {
  const int width = head.width_bits() / 2;
  const int height = head.height();
  const std::size_t row_bytes = static_cast<std::size_t>((head.width_bits() + 7) / 8);
  if (size <= 0 || width <= 0 || height <= 0 ||
      head.bytes.size() < 4 + row_bytes * static_cast<std::size_t>(height))
    return {};
  // The picture as shown: 1.2 times taller per pixel, fitted into 15/16 of
  // the square.
  const double shown_w = width;
  const double shown_h = height * 1.2;
  const double fit = size * 15.0 / 16.0 / std::max(shown_w, shown_h);
  const int w = std::max(1, static_cast<int>(shown_w * fit));
  const int h = std::max(1, static_cast<int>(shown_h * fit));
  const int left = (size - w) / 2;
  const int top = (size - h) / 2;
  std::vector<std::uint8_t> rgba(
      static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4, 0);
  for (int y = 0; y < h; ++y) {
    const int sy = std::min(height - 1, y * height / h);
    for (int x = 0; x < w; ++x) {
      const int sx = std::min(width - 1, x * width / w);
      const std::uint8_t colour = image_pixel(head, sx, sy) & 3;
      if (colour == 0) continue;
      const Rgb c = colours[colour];
      const std::size_t at = (static_cast<std::size_t>(top + y) * static_cast<std::size_t>(size) +
                              static_cast<std::size_t>(left + x)) *
                             4;
      rgba[at] = c.r;
      rgba[at + 1] = c.g;
      rgba[at + 2] = c.b;
      rgba[at + 3] = 255;
    }
  }
  return rgba;
}

}  // namespace botnim::host
