#include "hosts/sdl/frame_painter.h"

#include <algorithm>
#include <cstring>

namespace botnim::sdl {

namespace {

// The first target column (or row) of the place whose source column (or
// row) is at least `source`: ceil(source * length / size).
int first_target(int source, int length, int size) {
  return static_cast<int>((static_cast<long long>(source) * length + size - 1) / size);
}

}  // namespace

void FramePainter::set_place(const PixelTarget& target) {
  target_width_ = target.width;
  target_height_ = target.height;
  place_ = whole_pixels_ ? whole_pixel_letterbox(target.width, target.height)
                         : letterbox(target.width, target.height);
  source_column_.resize(static_cast<std::size_t>(std::max(0, place_.w)));
  for (int x = 0; x < place_.w; ++x)
    source_column_[static_cast<std::size_t>(x)] =
        static_cast<int>(static_cast<long long>(x) * screen_width / place_.w);
}

const std::vector<Rectangle>& FramePainter::paint(const CgaScreen::Pixels& screen,
                                                  const std::array<std::uint32_t, 4>& colours,
                                                  PixelTarget target, const host::Frame& frame,
                                                  bool fresh_target) {
  std::vector<Rectangle>& painted = painted_;
  painted.clear();
  if (!target.pixels || target.width <= 0 || target.height <= 0) return painted;
  const bool new_size = target.width != target_width_ || target.height != target_height_;
  const bool everything =
      frame.whole || fresh_target || !painted_once_ || colours != colours_ || new_size;
  colours_ = colours;
  if (new_size || !painted_once_) set_place(target);
  painted_once_ = true;

  if (!everything) {
    for (const Rectangle& r : frame.changed) paint_region(screen, target, r, painted);
    return painted;
  }
  for (int y = 0; y < target.height; ++y) {
    std::uint32_t* row = target.pixels + static_cast<std::ptrdiff_t>(y) * target.pitch;
    std::fill(row, row + target.width, bar_colour);
  }
  paint_region(screen, target, {0, 0, screen_width, screen_height}, painted);
  painted.assign(1, {0, 0, target.width, target.height});
  return painted;
}

void FramePainter::paint_region(const CgaScreen::Pixels& screen, const PixelTarget& target,
                                const Rectangle& region, std::vector<Rectangle>& painted) {
  // The place's columns and rows whose source lies in the region.
  const int left = first_target(region.x, place_.w, screen_width);
  const int right = first_target(region.x + region.w, place_.w, screen_width);
  const int top = first_target(region.y, place_.h, screen_height);
  const int bottom = first_target(region.y + region.h, place_.h, screen_height);
  if (left >= right || top >= bottom) return;
  // Scaled up, each screen row becomes several identical window rows: the
  // first is converted pixel by pixel, the others are copies of it.
  int previous_source_row = -1;
  const std::uint32_t* previous_out = nullptr;
  const auto row_bytes = static_cast<std::size_t>(right - left) * sizeof(std::uint32_t);
  for (int y = top; y < bottom; ++y) {
    const int source_row = static_cast<int>(static_cast<long long>(y) * screen_height / place_.h);
    std::uint32_t* out =
        target.pixels + static_cast<std::ptrdiff_t>(place_.y + y) * target.pitch + place_.x;
    if (source_row == previous_source_row) {
      std::memcpy(out + left, previous_out + left, row_bytes);
      continue;
    }
    const std::uint8_t* source = &screen[static_cast<std::size_t>(source_row) * screen_width];
    for (int x = left; x < right; ++x)
      out[x] = colours_[source[source_column_[static_cast<std::size_t>(x)]] & 3];
    previous_source_row = source_row;
    previous_out = out;
  }
  painted.push_back({place_.x + left, place_.y + top, right - left, bottom - top});
}

}  // namespace botnim::sdl
