#include "hosts/sdl/stop_signals.h"

#include <csignal>

namespace botnim::sdl {

namespace {

volatile std::sig_atomic_t stop_received = 0;

extern "C" void on_stop_signal(int) { stop_received = 1; }

}  // namespace

void install_stop_signal_handlers() {
  struct sigaction action {};
  action.sa_handler = on_stop_signal;
  sigemptyset(&action.sa_mask);
  // Restart interrupted system calls: the flag is read at the next wait.
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

bool stop_signal_received() { return stop_received != 0; }
void clear_stop_signal() { stop_received = 0; }

}  // namespace botnim::sdl
