#include "hosts/web/replay_player.h"

#include <algorithm>

namespace botnim::web {

bool ReplayPlayer::speed_offered(double rate) {
  for (const double offered : {0.25, 0.5, 1.0, 2.0, 4.0, 8.0})
    if (rate == offered) return true;
  return false;
}

void ReplayPlayer::set_rate(double rate, Nanoseconds real_now) {
  if (!speed_offered(rate) || taken_over_) return;
  // The clock goes on from where it stands, only at the new pace.
  clock_base_ = clock(real_now);
  real_base_ = real_now;
  rate_ = rate;
}

void ReplayPlayer::seek(Nanoseconds at) {
  if (taken_over_) return;
  at = std::max<Nanoseconds>(at, 0);
  if (end_) at = std::min(at, *end_);
  target_ = at;
  fresh_ = true;
}

bool ReplayPlayer::must_restart(Nanoseconds now) {
  if (!fresh_) return false;
  fresh_ = false;
  return target_ && *target_ < now;
}

bool ReplayPlayer::arrive(Nanoseconds now) {
  if (!target_ || now < *target_) return false;
  target_.reset();
  return true;
}

bool ReplayPlayer::take_over_due() {
  if (!take_over_ || target_) return false;
  take_over_ = false;
  taken_over_ = true;
  paused_ = false;
  return true;
}

ReplayPlayer::Nanoseconds ReplayPlayer::clock(Nanoseconds real_now) const {
  return clock_base_ + static_cast<Nanoseconds>(static_cast<double>(real_now - real_base_) * rate_);
}

ReplayPlayer::Nanoseconds ReplayPlayer::real_length(Nanoseconds length) const {
  return static_cast<Nanoseconds>(static_cast<double>(length) / rate_);
}

void ReplayPlayer::key_arrived(std::size_t index, Nanoseconds at) {
  if (index == key_times_.size()) key_times_.push_back(at);
}

}  // namespace botnim::web
