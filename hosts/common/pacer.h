#pragma once
// Keeps the machine's virtual clock in step with wall time. The program
// itself never reads a clock: it spends virtual time on every busy wait,
// drawing and key poll. Whenever virtual time runs ahead of wall time the
// window sleeps the difference away (in short naps, so that it keeps
// handling events, feeding the sound and presenting frames); when it falls
// behind, on a slow host, it does not sleep until it has caught up, and a
// lag too large to catch up (a stalled host) is forgiven rather than rushed.
#include "machine/virtual_time.h"

namespace botnim::host {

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
};

class Pacer {
 public:
  // Start sleeping only when this far ahead, so a busy loop of tiny waits
  // does not turn into thousands of tiny sleeps.
  static constexpr virtual_time::Nanoseconds slack = 8'000'000;
  // No nap is longer: events and sound are looked after at least this often.
  static constexpr virtual_time::Nanoseconds longest_nap = 10'000'000;
  // A lag beyond this is forgiven instead of caught up.
  static constexpr virtual_time::Nanoseconds largest_lag = 250'000'000;
  // While running behind, the host is still serviced this often.
  static constexpr virtual_time::Nanoseconds service_interval = 10'000'000;

  // Virtual time `virtual_now` is wall time `wall_now`.
  void start(virtual_time::Nanoseconds virtual_now, virtual_time::Nanoseconds wall_now);

  // Virtual time has advanced to `virtual_now`: sleeps while it is ahead of
  // wall time, or services the host now and then while it is behind.
  void keep_in_step(virtual_time::Nanoseconds virtual_now, PacingHost& host);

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
  virtual_time::Nanoseconds origin_ = 0;  // wall time of virtual time 0
  virtual_time::Nanoseconds last_service_ = 0;
};

}  // namespace botnim::host
