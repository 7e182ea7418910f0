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
  for (int x = 0; x <= screen_width; ++x)
    column_start_[static_cast<std::size_t>(x)] =
        first_target(x, std::max(place_.w, 0), screen_width);
  for (int y = 0; y <= screen_height; ++y)
    row_start_[static_cast<std::size_t>(y)] = first_target(y, std::max(place_.h, 0), screen_height);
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
  const auto left_source = static_cast<std::size_t>(region.x);
  const auto right_source = static_cast<std::size_t>(region.x + region.w);
  const int left = column_start_[left_source];
  const int right = column_start_[right_source];
  const int top = row_start_[static_cast<std::size_t>(region.y)];
  const int bottom = row_start_[static_cast<std::size_t>(region.y + region.h)];
  if (left >= right || top >= bottom) return;
  // Each screen pixel becomes a block of identical window pixels: its
  // colour is looked up once for the block's columns of the first window
  // row, and the screen row's other window rows are copies of that row.
  const auto row_bytes = static_cast<std::size_t>(right - left) * sizeof(std::uint32_t);
  for (int source_row = region.y; source_row < region.y + region.h; ++source_row) {
    const int first = row_start_[static_cast<std::size_t>(source_row)];
    const int count = row_start_[static_cast<std::size_t>(source_row) + 1] - first;
    if (count <= 0) continue;  // shrunk: no window row shows this screen row
    std::uint32_t* out =
        target.pixels + static_cast<std::ptrdiff_t>(place_.y + first) * target.pitch + place_.x;
    const std::uint8_t* source = &screen[static_cast<std::size_t>(source_row) * screen_width];
    for (std::size_t x = left_source; x < right_source; ++x) {
      const std::uint32_t colour = colours_[source[x] & 3];
      for (int c = column_start_[x]; c < column_start_[x + 1]; ++c) out[c] = colour;
    }
    for (int r = 1; r < count; ++r)
      std::memcpy(out + static_cast<std::ptrdiff_t>(r) * target.pitch + left, out + left,
                  row_bytes);
  }
  painted.push_back({place_.x + left, place_.y + top, right - left, bottom - top});
}

}  // namespace botnim::sdl
