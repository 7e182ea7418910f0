#include "hosts/common/pacer.h"

#include <algorithm>

namespace botnim::host {

virtual_time::Nanoseconds Pacer::nap_length(virtual_time::Nanoseconds ahead,
                                            virtual_time::Nanoseconds wall, const WakeTimes& due) {
  virtual_time::Nanoseconds length = std::min(ahead, due.sound_running ? sound_nap : longest_nap);
  for (const auto& at : {due.held_frame, due.key_repeat})
    if (at && *at > wall) length = std::min(length, *at - wall);
  return std::max<virtual_time::Nanoseconds>(length, 0);
}

void Pacer::start(virtual_time::Nanoseconds virtual_now, virtual_time::Nanoseconds wall_now) {
  origin_ = wall_now - virtual_now;
  last_service_ = wall_now;
  last_nap_ = wall_now;
}

void Pacer::keep_in_step(virtual_time::Nanoseconds virtual_now, PacingHost& host) {
  virtual_time::Nanoseconds wall = host.wall_now();
  virtual_time::Nanoseconds ahead = paced_ ? lead(virtual_now, wall) : 0;
  if (ahead < -largest_lag) {
    // The host stalled: carry on from here instead of racing to catch up.
    origin_ = wall - virtual_now;
    ahead = 0;
  }
  if (ahead < slack) {
    if (wall - last_service_ >= service_interval) {
      host.service();
      last_service_ = host.wall_now();
      const auto spell = host.longest_busy_spell();
      if (spell && last_service_ - last_nap_ >= *spell) nap(host, 0);
    }
    return;
  }
  while (ahead > 0 && !host.stopping()) {
    host.service();
    wall = host.wall_now();
    ahead = lead(virtual_now, wall);
    if (ahead <= 0) break;
    nap(host, nap_length(ahead, wall, host.wake_times()));
    wall = last_nap_;
    ahead = lead(virtual_now, wall);
  }
}

void Pacer::nap(PacingHost& host, virtual_time::Nanoseconds length) {
  host.nap(length);
  last_nap_ = host.wall_now();
  last_service_ = last_nap_;
}

void Pacer::wait_for_key(Machine& machine, PacingHost& host) {
  for (;;) {
    host.service();
    if (host.keys_ready(machine)) return;
    nap(host, nap_length(longest_nap, host.wall_now(), host.wake_times()));
    // Virtual time runs with the wall clock while the program waits.
    const virtual_time::Nanoseconds target = virtual_at(last_nap_);
    if (target > machine.now()) machine.spend(target - machine.now());
  }
}

}  // namespace botnim::host
