#pragma once
// Paints the CGA screen, scaled to its letterbox place, into a window's
// 32-bit pixel buffer: a frame's changed rectangles of the screen
// (hosts/common/frame_pipeline.h) become the rectangles of the window that
// were painted, to be sent to the display.
#include <array>
#include <cstdint>
#include <vector>

#include "hosts/common/frame_pipeline.h"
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
  static constexpr std::uint32_t bar_colour = 0;  // black in any 32-bit format

  // Paints `frame` of `screen` into `target` (colour numbers 0-3 become
  // `colours`) and returns the rectangles of the target that were painted.
  // A fresh target (a new or resized window surface), a whole frame, or a
  // change of the colours or of the target's size repaints the whole
  // target, bars included.
  // (The list is valid until the next paint.)
  const std::vector<Rectangle>& paint(const CgaScreen::Pixels& screen,
                                      const std::array<std::uint32_t, 4>& colours,
                                      PixelTarget target, const host::Frame& frame,
                                      bool fresh_target);

  // Whole-number pixel sizes (whole_pixel_letterbox) instead of the exact 4:3.
  void set_whole_pixels(bool whole) {
    whole_pixels_ = whole;
    painted_once_ = false;
  }

 private:
  bool whole_pixels_ = false;
  void paint_region(const CgaScreen::Pixels& screen, const PixelTarget& target,
                    const Rectangle& region, std::vector<Rectangle>& painted);
  void set_place(const PixelTarget& target);

  std::array<std::uint32_t, 4> colours_{};
  bool painted_once_ = false;
  int target_width_ = 0;
  int target_height_ = 0;
  Rectangle place_;
  // The first column (row) of the place that shows each screen column (row),
  // and the place's width (height) at the end: screen column x is shown by
  // the place's columns column_start_[x] up to column_start_[x + 1].
  std::array<int, screen_width + 1> column_start_{};
  std::array<int, screen_height + 1> row_start_{};
  std::vector<Rectangle> painted_;
};

}  // namespace botnim::sdl
