// How late the window's sound is: from the moment a speaker change is due
// (its virtual time, on the wall clock the window keeps pace with) to the
// moment its samples are in SDL's queue, for the sound device still running
// (a change 300 ms after the last sound) and shut (2 s after: the window
// closes it in silence and must open it again). Runs the window's backend
// on SDL's dummy video driver and disk audio driver (which plays at the
// device's pace into /dev/null) and changes the speaker through the ports
// as the game does. Prints the median and the largest of each.
//   botnim-sound-latency [REPEATS]     (scripts/measure-sound-latency.sh)
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "hosts/sdl/sdl_backend.h"
#include "machine/machine.h"
#include "machine/services.h"
#include "sound/speaker_effects.h"

namespace {

using Clock = std::chrono::steady_clock;
using botnim::virtual_time::Nanoseconds;
constexpr Nanoseconds ms = 1'000'000;
// SDL numbers its first opened output device 2 (1 is the legacy device).
constexpr SDL_AudioDeviceID window_device = 2;

double ms_between(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// Lets virtual time run on to `until` in steps of a tenth of a millisecond,
// as the game's busy waits do; stops early once `done` says so.
template <typename Done>
void run_until(botnim::Machine& machine, Nanoseconds until, Done done) {
  while (machine.now() < until && !done()) botnim::wait_empty_steps(100);
}

}  // namespace

int main(int argc, char** argv) {
  const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
  // The disk driver says at every opening that it is one.
  SDL_LogSetOutputFunction([](void*, int, SDL_LogPriority, const char*) {}, nullptr);
  botnim::sdl::SdlBackend backend;
  botnim::Machine machine(backend);
  botnim::MachineScope scope(machine);
  if (botnim::enter_graphics_mode() != 1) {
    std::fprintf(stderr, "botnim-sound-latency: no window (SDL's dummy video driver)\n");
    return 1;
  }
  // The window keeps virtual time in step with the wall from here.
  const Nanoseconds t0 = machine.now();
  const Clock::time_point w0 = Clock::now();
  auto due_at = [&](Nanoseconds t) { return w0 + std::chrono::nanoseconds(t - t0); };

  for (const Nanoseconds silence : {300 * ms, 2000 * ms}) {
    std::vector<double> latencies;
    for (int i = 0; i < repeats; ++i) {
      run_until(machine, machine.now() + silence, [] { return false; });
      const Nanoseconds t = machine.now();
      botnim::speaker_tone(3000, true);
      const Clock::time_point due = std::max(due_at(t), Clock::now());
      bool queued = false;
      run_until(machine, t + 500 * ms, [&] {
        queued = SDL_GetQueuedAudioSize(window_device) > 0;
        return queued;
      });
      const Clock::time_point in_queue = Clock::now();
      if (queued) latencies.push_back(ms_between(due, in_queue));
      // The tone for 20 ms, then silence again.
      run_until(machine, machine.now() + 20 * ms, [] { return false; });
      botnim::speaker_tone(0, true);
    }
    std::sort(latencies.begin(), latencies.end());
    if (latencies.empty()) {
      std::printf("%s: no sound reached the queue\n",
                  silence < 1000 * ms ? "device running" : "device shut");
      continue;
    }
    std::printf(
        "%-15s speaker change to SDL's queue: median %.1f ms, largest %.1f ms (%zu of %d)\n",
        silence < 1000 * ms ? "device running" : "device shut", latencies[latencies.size() / 2],
        latencies.back(), latencies.size(), repeats);
  }
  // A volume change applies to the next samples made: what is queued ahead
  // of them while a tone plays, plus the device's own buffer (512 samples),
  // is how long the old volume is still heard.
  botnim::speaker_tone(3000, true);
  const Nanoseconds tone_start = machine.now();
  std::uint32_t most_queued = 0;
  run_until(machine, tone_start + 2000 * ms, [&] {
    if (machine.now() > tone_start + 200 * ms)
      most_queued = std::max(most_queued, SDL_GetQueuedAudioSize(window_device));
    return false;
  });
  botnim::speaker_tone(0, true);
  const double queued_ms = most_queued / 2.0 / 48.0;
  std::printf(
      "volume change heard after at most %.1f ms (queued ahead %.1f ms, device buffer 10.7 ms)\n",
      queued_ms + 512 / 48.0, queued_ms);
  botnim::restore_start_mode();
  return 0;
}
