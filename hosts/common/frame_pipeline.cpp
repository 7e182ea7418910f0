/*
 * Works out which parts of the screen differ from a copy of what was last shown, and records the
 * screen as shown in the same step. take either copies the whole picture or has
 * find_changed_rectangles compare and update the copy row by row, then notes the change count, the
 * colours and the time for the next call. A caller must therefore show every frame it takes, or
 * later frames will leave those changes out.
 */
#include "hosts/common/frame_pipeline.h"

#include <cstring>

namespace botnim::host {

const Frame& FramePipeline::take(const CgaScreen& screen, virtual_time::Nanoseconds wall) {
  Frame& frame = frame_;
  frame.changed.clear();
  frame.colours = screen.colours();
  frame.whole = redraw_ || !shown_once_ || frame.colours != shown_colours_;
  if (frame.whole) {
    shown_ = screen.pixels();
    frame.changed.push_back({0, 0, screen_width, screen_height});
  } else if (screen.change_count() != shown_changes_) {
    find_changed_rectangles(screen, frame.changed);
  }
  redraw_ = false;
  shown_once_ = true;
  // Updated only after the search, which skips rows by the count of the previous frame.
  shown_changes_ = screen.change_count();
  shown_colours_ = frame.colours;
  gate_.shown(wall);
  return frame;
}

void FramePipeline::find_changed_rectangles(const CgaScreen& screen,
                                            std::vector<Rectangle>& changed) {
  const CgaScreen::Pixels& pixels = screen.pixels();
  for (int band = 0; band < screen_height; band += band_rows) {
    // Flags of 0 or 1, or-ed without a branch so the compiler does a row
    // many columns at a time.
    std::array<std::uint8_t, screen_width> column{};
    bool any = false;
    for (int y = band; y < band + band_rows; ++y) {
      if (screen.row_change_count(y) <= shown_changes_) continue;  // not drawn on since
      const std::size_t row = static_cast<std::size_t>(y) * screen_width;
      if (std::memcmp(&pixels[row], &shown_[row], screen_width) == 0) continue;
      any = true;
      for (std::size_t x = 0; x < screen_width; ++x)
        column[x] |= static_cast<std::uint8_t>(pixels[row + x] != shown_[row + x]);
      // Copied only after the comparison above, which needs the old row.
      std::memcpy(&shown_[row], &pixels[row], screen_width);
    }
    for (int x = 0; any && x < screen_width;) {
      if (!column[static_cast<std::size_t>(x)]) {
        ++x;
        continue;
      }
      int end = x + 1;
      // The limit moves with end: after column 10, a change in column 14 still joins the run
      // across three unchanged columns, but one in column 15 starts a new run.
      for (int next = end; next < screen_width && next < end + merge_gap; ++next)
        if (column[static_cast<std::size_t>(next)]) end = next + 1;
      const Rectangle run{x, band, end - x, band_rows};
      // The same run in the band above grows downwards (a figure's head
      // spans bands).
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
}

}  // namespace botnim::host
