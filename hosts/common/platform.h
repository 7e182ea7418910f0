#pragma once
// What a real-time host's platform does for the core (real_time_host.h): a
// screen to paint, a clock, naps, its events and its sound. Everything else
// a real-time host does (pacing, which frame is due and what changed in it,
// key delivery and repeats, pause, quit and the stop signals, the recording)
// is the core's. A platform hands its events to the core's input calls
// (RealTimeHost::key_down and the rest) when it takes them in, during a nap
// or a take_events.
#include <cstdint>
#include <optional>
#include <string_view>

#include "hosts/common/frame_pipeline.h"
#include "machine/cga_screen.h"
#include "machine/machine.h"
#include "machine/virtual_time.h"

namespace botnim::host {

class RealTimeHost;

// Wall time (a monotonic clock), as opposed to the machine's virtual time;
// both count nanoseconds, and the pacer ties one to the other.
using WallTime = std::int64_t;
using WallDuration = std::int64_t;

class Platform {
 public:
  virtual ~Platform() = default;

  // The display: opens it for `machine` (false when there is none), closes
  // it, and whether it is open.
  virtual bool open(Machine& machine) = 0;
  virtual void close() = 0;
  virtual bool is_open() const = 0;

  // The program's text output outside the screen (a terminal, the page).
  virtual void print(std::string_view text) = 0;
  // The real clock's seconds, which seed the game.
  virtual std::uint32_t clock_seconds() = 0;
  // Monotonic wall time.
  virtual WallTime wall_now() = 0;
  // Sleeps at most `duration`, waking early when an event comes; the events
  // that came go to `host`.
  virtual void nap(WallDuration duration, RealTimeHost& host) = 0;
  // Hands the events that came since the last look to `host`.
  virtual void take_events(RealTimeHost& host) = 0;

  // Whether a frame may be painted at `wall` (the display may still be
  // reading the last one).
  virtual bool ready_to_paint(WallTime) { return true; }
  // Paints the frame's changed rectangles of `screen`.
  virtual void paint(const CgaScreen& screen, const Frame& frame, WallTime wall) = 0;

  // Sound: makes the speaker's sound up to `machine.now()` heard (or
  // forgets it without a device), `at_wall` being the virtual time the wall
  // clock stands at (virtual time runs ahead of it by up to a tick); whether
  // sound is being made, so it must be fed often; a pause holds it still.
  virtual void feed_sound(Machine& machine, virtual_time::Nanoseconds at_wall) = 0;
  virtual bool sound_running(const Machine& machine) const = 0;
  virtual void hold_sound(bool /*held*/) {}

  // The title (or the page's notice) says whether the game is paused.
  virtual void show_paused(bool /*paused*/) {}
  // The player asked for a screenshot of `screen`, or for full screen.
  virtual void screenshot(const CgaScreen& /*screen*/) {}
  virtual void toggle_full_screen() {}
  // The player asked for the board read aloud (the window's B).
  virtual void read_board() {}
  // The player turned the sound down (-1) or up (+1) a step (the window's
  // F9 and F10).
  virtual void change_volume(int /*steps*/) {}
  // After every service, at wall time `wall` (the page's read-aloud, the
  // window's title notes).
  virtual void serviced(WallTime /*wall*/) {}
  // How long the host may run behind without a nap (a page must yield to
  // the browser now and then); none: as long as it takes.
  virtual std::optional<WallDuration> longest_busy_spell() const { return std::nullopt; }
};

}  // namespace botnim::host
