#pragma once
// A program may be started with standard input, output or error closed (a
// shell's `2>&-`, a service manager). The next file it opens would then get
// that number, and whatever later writes "to stderr" would write into it: an
// X connection, a recording. Each program calls this first thing in main.
#include <optional>
#include <string>

namespace botnim {

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed.
void open_closed_standard_descriptors();

// A program needs some descriptors at once (a window: the X connection,
// the sound, a file being read); with fewer, each library fails in its own
// words, or not at all ("Program Requires CGA Graphics." for a window that
// could have opened). Raises the soft limit on open files towards the hard
// one when it is below `needed`; when it stays below, the message to give
// ("Too many open files: ..."), else nullopt.
std::optional<std::string> too_few_descriptors(unsigned needed);

}  // namespace botnim
