#include "hosts/sdl/x_connection_watch.h"

#include <unistd.h>

#include <cstdio>
#include <utility>

#if BOTNIM_WITH_X11_SHM
#include <X11/Xlib.h>
#endif

namespace botnim::sdl {

#if BOTNIM_WITH_X11_SHM
namespace {

// Xlib calls its I/O error handler with no way to pass anything along, so
// what to keep is held for it here.
std::function<std::string()>& kept_on_loss() {
  static std::function<std::string()> keep;
  return keep;
}

extern "C" int on_x_connection_lost(Display*) {
  // Xlib exits when the handler returns; a handler that re-enters it (a
  // draw in `keep` would) would only come back here.
  static bool ending = false;
  if (!ending) {
    ending = true;
    std::fflush(stdout);
    const std::string kept = kept_on_loss() ? kept_on_loss()() : std::string();
    std::fprintf(stderr, "botnim: the connection to the X server was lost%s\n", kept.c_str());
    std::fflush(stderr);
  }
  // Not exit(): the sound thread and SDL's own clean-up would still reach
  // for the display that is gone.
  ::_exit(x_connection_lost_status);
}

}  // namespace

XConnectionWatch::XConnectionWatch(std::function<std::string()> keep) {
  kept_on_loss() = std::move(keep);
  XSetIOErrorHandler(on_x_connection_lost);
}

XConnectionWatch::~XConnectionWatch() { kept_on_loss() = nullptr; }
#else
XConnectionWatch::XConnectionWatch(std::function<std::string()>) {}
XConnectionWatch::~XConnectionWatch() = default;
#endif

}  // namespace botnim::sdl
