#pragma once
// The 320x200 four-colour screen: a 2-bit colour number per pixel, the
// selected palette and the background colour. It knows nothing of windows;
// a backend turns it into RGB when it presents a frame.
#include <algorithm>
#include <array>
#include <cstdint>

namespace botnim {

constexpr int screen_width = 320;
constexpr int screen_height = 200;

struct Rgb {
  std::uint8_t r, g, b;
  bool operator==(const Rgb&) const = default;
};

// The CGA's sixteen colours, the choices for colour 0 of the four-colour mode.
extern const std::array<Rgb, 16> cga_colours;
// Colours 1-3 of the four fixed palettes.
extern const std::array<std::array<Rgb, 3>, 4> cga_palettes;

class CgaScreen {
 public:
  using Pixels = std::array<std::uint8_t, screen_width * screen_height>;

  std::uint8_t pixel(int x, int y) const { return pixels_[index(x, y)]; }
  void set_pixel(int x, int y, std::uint8_t colour) {
    std::uint8_t& pixel = pixels_[index(x, y)];
    const auto value = static_cast<std::uint8_t>(colour & 3);
    if (pixel != value) {
      pixel = value;
      row_changes_[static_cast<std::size_t>(y)] = ++changes_;
    }
  }
  static bool on_screen(int x, int y) {
    return x >= 0 && x < screen_width && y >= 0 && y < screen_height;
  }
  void clear() {
    pixels_.fill(0);
    mark_all_changed();
  }
  const Pixels& pixels() const { return pixels_; }
  // For drawing code that tells by itself whether it altered a pixel: no
  // change is counted until it calls mark_changed with the rows it drew on.
  // Redrawing what is already on the screen then costs the window no new
  // frame.
  Pixels& pixels_unmarked() { return pixels_; }
  void mark_changed(int first_row, int rows) {
    ++changes_;
    for (int y = std::max(first_row, 0); y < std::min(first_row + rows, screen_height); ++y)
      row_changes_[static_cast<std::size_t>(y)] = changes_;
  }

  // The palette in force (0-3); the mode starts with palette 1, as a PC's
  // BIOS sets the four-colour mode up.
  int palette() const { return palette_; }
  void set_palette(int palette) {
    palette_ = palette;
    mark_all_changed();
  }
  int background() const { return background_; }
  void set_background(int colour) {
    background_ = colour & 15;
    mark_all_changed();
  }
  // RGB of colour numbers 0-3 as they look now.
  std::array<Rgb, 4> colours() const;

  // Grows with every change, so a window can tell whether a new frame is due.
  std::uint64_t change_count() const { return changes_; }
  // The change_count() of the last change to row y (or to the whole
  // screen): a frame shown at change count c need not look again at a row
  // whose count is not above c.
  std::uint64_t row_change_count(int y) const { return row_changes_[static_cast<std::size_t>(y)]; }

 private:
  void mark_all_changed() { row_changes_.fill(++changes_); }
  static std::size_t index(int x, int y) {
    return static_cast<std::size_t>(y) * screen_width + static_cast<std::size_t>(x);
  }
  Pixels pixels_{};
  int palette_ = 1;
  int background_ = 0;
  std::uint64_t changes_ = 0;
  std::array<std::uint64_t, screen_height> row_changes_{};
};

}  // namespace botnim
