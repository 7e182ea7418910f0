// The screen as a PNG picture, through whichever PNG writer the build has
// (libpng's, or the browser build's own).
#include "machine/png_file.h"

namespace botnim {

std::vector<std::uint8_t> screen_rgb(const CgaScreen& screen) {
  const auto colours = screen.colours();
  std::vector<std::uint8_t> rgb;
  rgb.reserve(static_cast<std::size_t>(screen_width) * screen_height * 3);
  for (const std::uint8_t colour : screen.pixels()) {
    const Rgb& c = colours[colour & 3];
    rgb.push_back(c.r);
    rgb.push_back(c.g);
    rgb.push_back(c.b);
  }
  return rgb;
}

bool write_screen_png(const std::filesystem::path& path, const CgaScreen& screen,
                      std::string* error) {
  return write_png_rgb(path, screen_width, screen_height, screen_rgb(screen), error);
}

}  // namespace botnim
