#pragma once
// Whether the player uses a screen reader, so that the window reads the
// game aloud without being asked: the Orca screen reader, running in the
// player's own session. A process list is what every Linux desktop has;
// the desktop's own settings (GNOME's screen-reader-enabled, KDE's) are
// each one desktop's and would need its libraries.
#include <filesystem>

namespace botnim::sdl {

// A process named "orca" of this user, in the process table at `proc`.
bool screen_reader_running(const std::filesystem::path& proc = "/proc");

}  // namespace botnim::sdl
