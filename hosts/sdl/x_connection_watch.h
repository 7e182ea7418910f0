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

// Installs the handler (process-wide, as Xlib's I/O error handler is) for
// as long as the watch lives: `keep` may use what lives no longer than the
// watch. After it, a lost connection only ends the process with its line.
// A build without X11 has nothing to watch.
class XConnectionWatch {
 public:
  explicit XConnectionWatch(std::function<std::string()> keep);
  ~XConnectionWatch();
  XConnectionWatch(const XConnectionWatch&) = delete;
  XConnectionWatch& operator=(const XConnectionWatch&) = delete;
};

}  // namespace botnim::sdl
