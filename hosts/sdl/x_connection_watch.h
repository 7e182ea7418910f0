#pragma once
// The X server going away (its connection broken, the server killed, the
// session ended) is not an error the program can go on from: Xlib ends the
// process. Before it does, the window keeps what can be kept: `keep` runs
// once (the settings saved, the recording finished) and says what it kept,
// then one line on stderr says what happened and the process exits with
// status 1.
#include <functional>
#include <string>

namespace botnim::sdl {

// Status of an end forced by the X server's loss.
inline constexpr int x_connection_lost_status = 1;

// Installs the handler (process-wide, as Xlib's I/O error handler is); a
// build without X11 has nothing to watch.
void watch_x_connection(std::function<std::string()> keep);

}  // namespace botnim::sdl
