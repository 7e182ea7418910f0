#pragma once
// Paints the CGA screen, scaled to its letterbox place, into a window's
// 32-bit pixel buffer, and only what changed since the last paint: a tick
// of the animation changes a few small boxes, so repainting and sending the
// whole window for each frame would cost a software-rendered desktop far
// more than the game itself. The screen is compared with a copy of what was
// last painted, band by band of eight rows; each run of changed columns in a
// band (runs a few columns apart count as one) gives a rectangle to paint
// and to send, and the same run in the band below extends it downwards.
#include <array>
#include <cstdint>
#include <vector>

#include "hosts/sdl/letterbox.h"
#include "machine/cga_screen.h"

namespace botnim::sdl {

struct PixelTarget {
  std::uint32_t* pixels = nullptr;
  int pitch = 0;  // in pixels
  int width = 0;
  int height = 0;
};

class FramePainter {
 public:
  static constexpr int band_rows = 8;
  // Changed columns this close together are sent as one rectangle: a few
  // unchanged pixels cost less than one more request to the display.
  static constexpr int merge_gap = 4;
  static constexpr std::uint32_t bar_colour = 0;  // black in any 32-bit format

  // Paints into `target` (colour numbers 0-3 become `colours`) and returns
  // the rectangles of the target that were painted. `everything` repaints
  // the whole target, bars included (a new or resized window surface); so
  // does a change of the colours or of the target's size.
  std::vector<Rectangle> paint(const CgaScreen::Pixels& screen,
                               const std::array<std::uint32_t, 4>& colours, PixelTarget target,
                               bool everything);

  // Whole-number pixel sizes (whole_pixel_letterbox) instead of the exact 4:3.
  void set_whole_pixels(bool whole) {
    whole_pixels_ = whole;
    painted_once_ = false;
  }

 private:
  bool whole_pixels_ = false;
  void paint_region(const CgaScreen::Pixels& screen, const PixelTarget& target, int x0, int x1,
                    int y0, int y1, std::vector<Rectangle>& painted);
  void set_place(const PixelTarget& target);

  CgaScreen::Pixels last_{};
  std::array<std::uint32_t, 4> colours_{};
  bool painted_once_ = false;
  int target_width_ = 0;
  int target_height_ = 0;
  Rectangle place_;
  std::vector<int> source_column_;  // for each column of the place
};

}  // namespace botnim::sdl
