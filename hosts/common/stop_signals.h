#pragma once
// SIGINT, SIGTERM and SIGHUP ask the program to end in order (settings
// saved, mode restored, the recording finished) instead of killing it on
// the spot: the handler only raises a flag, which the window looks at
// between waits. SIGPIPE and SIGXFSZ are ignored: the write that raised
// them fails instead, and says so.
namespace botnim::host {

void install_stop_signal_handlers();
bool stop_signal_received();
// For tests: lower the flag again.
void clear_stop_signal();

}  // namespace botnim::host
