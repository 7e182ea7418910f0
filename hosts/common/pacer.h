#pragma once
// Keeps the machine's virtual clock in step with wall time. The program
// itself never reads a clock: it spends virtual time on every busy wait,
// drawing and key poll. Whenever virtual time runs ahead of wall time the
// window sleeps the difference away; when it falls behind, on a slow host,
// it does not sleep until it has caught up, and a lag too large to catch up
// (a stalled host) is forgiven rather than rushed.
//
// A nap lasts as long as nothing is due: while the speaker is silent the
// whole lead is slept in one go, cut short only by what the host says is due
// at a wall time (a frame the refresh limit held back, a held key's next
// repeat) or by an event, which ends the host's nap at once. While sound
// plays, naps are short so the sound device is fed in time.
//
// The pacer has no clock, thread or window of its own: every real-time host
// (the window, the page) runs the same two loops, keep_in_step() while the
// program runs and wait_for_key() while it waits for a key, on the host's
// clock, naps and servicing (PacingHost). A host whose nap is a yield to
// something else (the browser's event loop) can also have a nap of no length
// now and then while running behind (longest_busy_spell).
#include <optional>

#include "machine/machine.h"
#include "machine/virtual_time.h"

namespace botnim::host {

// What wakes the host at a wall time, whatever the lead of virtual time.
struct WakeTimes {
  // A changed frame that the refresh limit holds back is shown then.
  std::optional<virtual_time::Nanoseconds> held_frame;
  // The held key repeats then.
  std::optional<virtual_time::Nanoseconds> key_repeat;
  // Sound is being made: the device must be fed every sound_nap.
  bool sound_running = false;
};

class PacingHost {
 public:
  virtual ~PacingHost() = default;
  // Monotonic wall time.
  virtual virtual_time::Nanoseconds wall_now() = 0;
  // Sleeps at most `duration`, waking early when an event arrives.
  virtual void nap(virtual_time::Nanoseconds duration) = 0;
  // Handles events, feeds the sound and presents a due frame.
  virtual void service() = 0;
  // Whether to stop pacing at once (the program has been told to quit).
  virtual bool stopping() = 0;
  // What is due at a wall time (asked after each service).
  virtual WakeTimes wake_times() = 0;
  // While the program waits for a key, after each service: puts what is due
  // into the machine's keyboard and says whether a key is waiting. May end
  // the run (MachineStop).
  virtual bool keys_ready(Machine& machine) = 0;
  // How long the host may run behind without a nap: a page must yield to the
  // browser now and then to show frames and take keys. None: as long as it
  // takes to catch up.
  virtual std::optional<virtual_time::Nanoseconds> longest_busy_spell() const {
    return std::nullopt;
  }
};

class Pacer {
 public:
  // Start sleeping only when a whole frame (at 60 Hz) ahead: a busy loop of
  // tiny waits then wakes the host no more often than frames can be shown.
  static constexpr virtual_time::Nanoseconds slack = 1'000'000'000 / 60;
  // While sound plays, naps are no longer than this, so the device's short
  // queue is topped up in time.
  static constexpr virtual_time::Nanoseconds sound_nap = 10'000'000;
  // No nap is longer, even in silence: a signal to stop, which wakes no nap,
  // is noticed within this.
  static constexpr virtual_time::Nanoseconds longest_nap = 250'000'000;
  // A lag beyond this is forgiven instead of caught up.
  static constexpr virtual_time::Nanoseconds largest_lag = 250'000'000;
  // While running behind, the host is still serviced this often.
  static constexpr virtual_time::Nanoseconds service_interval = 10'000'000;

  // How long to nap at wall time `wall` with virtual time `ahead` of it (the
  // lead still to sleep; longest_nap while waiting for a key): the lead, but
  // no longer than the next thing due. Due times not after `wall` have just
  // been serviced and do not shorten it.
  static virtual_time::Nanoseconds nap_length(virtual_time::Nanoseconds ahead,
                                              virtual_time::Nanoseconds wall, const WakeTimes& due);

  // Virtual time `virtual_now` is wall time `wall_now`.
  void start(virtual_time::Nanoseconds virtual_now, virtual_time::Nanoseconds wall_now);
  // Unpaced (a key script played as fast as it goes), virtual time never
  // counts as ahead: the host is serviced now and then but never naps.
  void set_paced(bool paced) { paced_ = paced; }

  // Virtual time has advanced to `virtual_now`: sleeps while it is ahead of
  // wall time, or services the host now and then while it is behind.
  void keep_in_step(virtual_time::Nanoseconds virtual_now, PacingHost& host);

  // Until a key is waiting in machine's keyboard: services the host and
  // naps as long as nothing is due, virtual time running with the wall.
  void wait_for_key(Machine& machine, PacingHost& host);

  // The virtual time that corresponds to a wall time (for blocking waits,
  // which let virtual time run with the wall clock).
  virtual_time::Nanoseconds virtual_at(virtual_time::Nanoseconds wall_now) const {
    return wall_now - origin_;
  }
  // How far virtual time is ahead of the wall (negative: behind).
  virtual_time::Nanoseconds lead(virtual_time::Nanoseconds virtual_now,
                                 virtual_time::Nanoseconds wall_now) const {
    return virtual_now - virtual_at(wall_now);
  }

 private:
  // The host's nap, and the wall time it ended.
  void nap(PacingHost& host, virtual_time::Nanoseconds length);

  virtual_time::Nanoseconds origin_ = 0;  // wall time of virtual time 0
  virtual_time::Nanoseconds last_service_ = 0;
  virtual_time::Nanoseconds last_nap_ = 0;  // when the last nap ended
  bool paced_ = true;
};

}  // namespace botnim::host
