#pragma once
// A program may be started with standard input, output or error closed (a
// shell's `2>&-`, a service manager). The next file it opens would then get
// that number, and whatever later writes "to stderr" would write into it: an
// X connection, a recording. Each program calls this first thing in main.
namespace botnim {

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed.
void open_closed_standard_descriptors();

}  // namespace botnim
