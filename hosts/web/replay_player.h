#pragma once
// The page's replay player: a game link played with controls. The program
// is deterministic, so a moment of the game is reached by running the game
// to it: onward from where the replay stands when the moment lies ahead,
// and otherwise from the start again (the run is abandoned with
// RestartReplay and a fresh one begins), unseen and as fast as it goes. The
// screen there is the screen a straight replay shows at that moment: the
// replay stops at the first step of virtual time that reaches it, as the
// headless machine's screenshots do.
//
// The player also keeps the replay's own clock: the wall clock at the
// chosen speed (1/4 to 8 times), which the page's pacing follows instead of
// the wall's, so the game runs slower or faster without a change to it.
//
// Everything here is set by the page between the program's steps and read
// by the page's backend at each of them; nothing is timed or drawn here.
#include <cstddef>
#include <optional>
#include <vector>

#include "machine/virtual_time.h"

namespace botnim::web {

// Ends a run that must start again from the beginning (a seek backwards).
struct RestartReplay {};

class ReplayPlayer {
 public:
  using Nanoseconds = virtual_time::Nanoseconds;

  // The speeds offered: 1/4, 1/2, 1, 2, 4 and 8 times the game's pace.
  static bool speed_offered(double rate);

  // ---- From the page ----
  void play() { paused_ = false; }
  void pause() { paused_ = true; }
  // A speed not offered is ignored. `real_now`: the wall clock now.
  void set_rate(double rate, Nanoseconds real_now);
  // Go to virtual time `at` (clamped to the game's length once known).
  void seek(Nanoseconds at);
  // The player takes over at the moment the replay stands at (or, with a
  // seek pending, reaches): the rest of the keys are dropped and the
  // player's own keys play on.
  void take_over() { take_over_ = true; }

  // ---- From the run ----
  // Whether virtual time `now` is short of the moment sought: the run goes
  // on unseen and unpaced.
  bool seeking(Nanoseconds now) const { return target_ && now < *target_; }
  // A run starts from the beginning: whatever moment is sought lies ahead.
  void run_started() { fresh_ = false; }
  // Whether a moment sought since the run's last look lies behind `now`:
  // the run must start again.
  bool must_restart(Nanoseconds now);
  // At `now`, the first step at or past the moment sought: the seek ends
  // there. Returns whether it just did.
  bool arrive(Nanoseconds now);
  bool paused() const { return paused_; }
  bool seek_pending() const { return target_.has_value(); }
  bool take_over_asked() const { return take_over_; }
  // Whether the run should hand over to the player now (no seek pending);
  // clears the request.
  bool take_over_due();
  bool taken_over() const { return taken_over_; }

  // The replay's clock at wall time `real_now`, and how long a nap of
  // `length` on it lasts in wall time.
  Nanoseconds clock(Nanoseconds real_now) const;
  Nanoseconds real_length(Nanoseconds length) const;
  double rate() const { return rate_; }

  // ---- The timeline: learnt from the first, unseen run ----
  void key_arrived(std::size_t index, Nanoseconds at);
  void set_end(Nanoseconds at) { end_ = at; }
  const std::vector<Nanoseconds>& key_times() const { return key_times_; }
  std::optional<Nanoseconds> end() const { return end_; }

 private:
  bool paused_ = false;
  bool take_over_ = false;
  bool taken_over_ = false;
  bool fresh_ = false;  // a seek the run has not looked at yet
  std::optional<Nanoseconds> target_;
  double rate_ = 1;
  // The replay's clock read `clock_base_` at wall time `real_base_`.
  Nanoseconds real_base_ = 0;
  Nanoseconds clock_base_ = 0;
  std::vector<Nanoseconds> key_times_;
  std::optional<Nanoseconds> end_;
};

}  // namespace botnim::web
