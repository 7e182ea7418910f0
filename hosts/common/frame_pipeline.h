#pragma once
// What a host shows of the screen model and when, decided once for every
// host: a frame is due when the screen changed since the last one and the
// refresh limit (FrameGate) lets it, or at once when the whole picture is
// asked for (a new window surface, an expose, the page's first frame). A
// frame names the rectangles of the screen that changed since the last one;
// the host only converts and uploads them (the window scaled into its
// pixels, the page onto its canvas).
//
// The changes are found from the screen's own row counts (only rows the
// program drew on are looked at) against a copy of what was last shown,
// band by band of eight rows: each run of changed columns in a band (runs a
// few columns apart count as one) gives a rectangle, and the same run in the
// band below extends it downwards. An animation tick changes a few small
// boxes, so sending the whole screen each frame would cost a
// software-rendered desktop or browser far more than the game itself.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "hosts/common/frame_gate.h"
#include "hosts/common/rectangle.h"
#include "machine/cga_screen.h"
#include "machine/virtual_time.h"

namespace botnim::host {

struct Frame {
  // The whole screen is to be shown (the first frame, new colours, a
  // redraw asked for); `changed` then holds the whole screen.
  bool whole = false;
  std::vector<Rectangle> changed;  // in screen pixels, top to bottom
  std::array<Rgb, 4> colours{};    // colour numbers 0-3 as they look
};

class FramePipeline {
 public:
  static constexpr int band_rows = 8;
  // Changed columns this close together are one rectangle: a few unchanged
  // pixels cost less than one more request to the display.
  static constexpr int merge_gap = 4;

  // The next frame shows the whole screen, at once.
  void redraw() { redraw_ = true; }
  // Whether the screen holds something not yet shown.
  bool waiting(const CgaScreen& screen) const {
    return redraw_ || !shown_once_ || screen.change_count() != shown_changes_;
  }
  // When a waiting frame that the refresh limit holds back may be shown.
  std::optional<virtual_time::Nanoseconds> held_until(const CgaScreen& screen) const {
    return gate_.held_until(waiting(screen));
  }
  // Whether a frame is to be shown at wall time `wall`.
  bool due(const CgaScreen& screen, virtual_time::Nanoseconds wall) const {
    return redraw_ || !shown_once_ || (waiting(screen) && gate_.may_show(wall));
  }
  // The frame as it stands, taken as shown at `wall` (valid until the next
  // take: its buffers are kept, so a frame costs no allocation).
  const Frame& take(const CgaScreen& screen, virtual_time::Nanoseconds wall);

 private:
  void find_changed_rectangles(const CgaScreen& screen, std::vector<Rectangle>& changed);

  Frame frame_;
  FrameGate gate_;
  bool redraw_ = false;
  bool shown_once_ = false;
  std::uint64_t shown_changes_ = 0;
  std::array<Rgb, 4> shown_colours_{};
  CgaScreen::Pixels shown_{};  // the screen as last shown
};

}  // namespace botnim::host
