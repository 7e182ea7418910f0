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

std::vector<Rectangle> FramePainter::paint(const CgaScreen::Pixels& screen,
                                           const std::array<std::uint32_t, 4>& colours,
                                           PixelTarget target, bool everything) {
  std::vector<Rectangle> painted;
  if (!target.pixels || target.width <= 0 || target.height <= 0) return painted;
  if (!painted_once_ || colours != colours_ || target.width != target_width_ ||
      target.height != target_height_)
    everything = true;
  colours_ = colours;
  if (target.width != target_width_ || target.height != target_height_ || !painted_once_)
    set_place(target);

  if (everything) {
    for (int y = 0; y < target.height; ++y) {
      std::uint32_t* row = target.pixels + static_cast<std::ptrdiff_t>(y) * target.pitch;
      std::fill(row, row + target.width, bar_colour);
    }
    std::vector<Rectangle> ignored;
    paint_region(screen, target, 0, screen_width, 0, screen_height, ignored);
    painted.push_back({0, 0, target.width, target.height});
    last_ = screen;
  } else {
    // The changed runs of columns of each band; a run the same as one in
    // the band above grows that one downwards (a figure's head spans bands).
    std::vector<Rectangle> changed;
    for (int band = 0; band < screen_height; band += band_rows) {
      // Flags of 0 or 1, or-ed without a branch so the compiler does a row
      // many columns at a time.
      std::array<std::uint8_t, screen_width> column{};
      bool any = false;
      for (int y = band; y < band + band_rows; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * screen_width;
        if (std::memcmp(&screen[row], &last_[row], screen_width) == 0) continue;
        any = true;
        for (std::size_t x = 0; x < screen_width; ++x)
          column[x] |= static_cast<std::uint8_t>(screen[row + x] != last_[row + x]);
        // Only the changed rows are copied: a frame changes a few of them.
        std::memcpy(&last_[row], &screen[row], screen_width);
      }
      for (int x = 0; any && x < screen_width;) {
        if (!column[static_cast<std::size_t>(x)]) {
          ++x;
          continue;
        }
        int end = x + 1;
        // Runs closer than merge_gap columns are sent as one.
        for (int next = end; next < screen_width && next < end + merge_gap; ++next)
          if (column[static_cast<std::size_t>(next)]) end = next + 1;
        const Rectangle run{x, band, end - x, band_rows};
        bool grown = false;
        for (Rectangle& r : changed) {
          if (r.x == run.x && r.w == run.w && r.y + r.h == band) {
            r.h += band_rows;
            grown = true;
            break;
          }
        }
        if (!grown) changed.push_back(run);
        x = end;
      }
    }
    for (const Rectangle& r : changed)
      paint_region(screen, target, r.x, r.x + r.w, r.y, r.y + r.h, painted);
  }
  painted_once_ = true;
  return painted;
}

void FramePainter::paint_region(const CgaScreen::Pixels& screen, const PixelTarget& target, int x0,
                                int x1, int y0, int y1, std::vector<Rectangle>& painted) {
  // The place's columns and rows whose source lies in [x0, x1) x [y0, y1).
  const int left = first_target(x0, place_.w, screen_width);
  const int right = first_target(x1, place_.w, screen_width);
  const int top = first_target(y0, place_.h, screen_height);
  const int bottom = first_target(y1, place_.h, screen_height);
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
