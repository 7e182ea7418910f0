#include "hosts/common/stop_signals.h"

#include <csignal>
#include <initializer_list>

namespace botnim::host {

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
  // A closed terminal (SIGHUP) ends the game as SIGTERM does, settings saved.
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
  // A write to a closed pipe (stderr read by a program that has gone) fails
  // with EPIPE instead of killing the game: a message is not worth the
  // player's settings.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
  // A file grown past the process's size limit (ulimit -f) fails its write
  // with EFBIG, which the writer reports, instead of ending the game.
  sigaction(SIGXFSZ, &ignore, nullptr);
}

bool stop_signal_received() { return stop_received != 0; }
void clear_stop_signal() { stop_received = 0; }

}  // namespace botnim::host
