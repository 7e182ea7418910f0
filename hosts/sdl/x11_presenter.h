#pragma once
// Sends the window's picture to an X server through shared memory (MIT-SHM)
// without waiting for it: each frame's changed rectangles are put from a
// shared image, and now and then the server is asked to report when it has
// read them (a completion event). SDL's own window surface ends every update with a round trip to
// the server instead, one sleep and wake-up per frame. The puts and their
// completions go over a connection of the presenter's own, which nothing
// waits on: the completion, which comes while the window sleeps after a
// frame, does not wake it, and is read when the next frame is due, long
// after it came. Only a frame that finds the last one still being read
// waits for the completion (nap). Used only on X11 with MIT-SHM on the same
// machine; elsewhere attach() gives nothing and the window paints SDL's
// surface.
//
// The presenter also sleeps the window's naps on SDL's connection itself
// (nap, events_waiting): SDL's own wait and event pump read the connection
// several times over even when nothing came.
#include <SDL.h>

#include <memory>
#include <optional>
#include <vector>

#include "hosts/sdl/frame_painter.h"
#include "hosts/sdl/letterbox.h"
#include "machine/cga_screen.h"
#include "machine/virtual_time.h"

namespace botnim::sdl {

class X11Presenter {
 public:
  // A put the server has not reported within this is taken as done (a
  // completion lost with a window that went away).
  static constexpr virtual_time::Nanoseconds completion_timeout = 100'000'000;
  // A put sent this long ago has been read: the server does one in well
  // under a millisecond. Its completion is not waited for but read later,
  // with others, in one read of the connection every few frames; waiting
  // for each one cost a read of the connection per frame. Should the server
  // lag behind even so, a put it reads late shows the newer picture already
  // painted there, which the next put sends anyway.
  static constexpr virtual_time::Nanoseconds surely_read = 12'000'000;
  // The completions left unread at most, read together.
  static constexpr int unread_completions = 30;
  // Only one frame in this many asks the server for a completion: Xlib reads
  // the connection after every flush, and a completion for every frame cost
  // a read of one each time (and the server its sending). The frame gate
  // keeps frames further apart than surely_read; a frame sooner than that
  // after one that asked for none makes a round trip first.
  static constexpr int completion_every = 30;

  // The presenter of an SDL window, or none when the window is not an X11
  // one or the server cannot share memory with this program.
  static std::unique_ptr<X11Presenter> attach(SDL_Window* window);
  ~X11Presenter();
  X11Presenter(const X11Presenter&) = delete;
  X11Presenter& operator=(const X11Presenter&) = delete;

  // The pixels to paint the next frame into, of the window's size now; a
  // new (blank) image after a change of size. Empty if none can be made.
  std::optional<PixelTarget> target();
  // Whether a target() is a new image that must be painted whole.
  bool fresh() const { return fresh_; }
  // The window's pixel value of a colour.
  std::uint32_t pixel(Rgb colour) const;
  // Sends the painted rectangles; no target() until the server has read them.
  void send(const std::vector<Rectangle>& rectangles, virtual_time::Nanoseconds wall);
  // Whether the server is still reading the last frame. A frame found busy
  // waits for the completion: it ends the next nap.
  bool busy(virtual_time::Nanoseconds wall);
  // Sleeps at most `milliseconds`, waking at once when the window's
  // connection has something to read (or, while a frame waits, when the last
  // one has been read). Returns whether the window's connection has
  // something to read, for SDL_PumpEvents.
  bool nap(int milliseconds);
  // Whether the window's connection has something to read now.
  bool events_waiting();

 private:
  struct Connection;
  explicit X11Presenter(std::unique_ptr<Connection> connection);
  std::unique_ptr<Connection> x_;
  bool fresh_ = true;
  bool pending_ = false;
  bool frame_waits_ = false;
  int unread_ = 0;          // completions of puts taken as read, not read yet
  bool asked_ = false;      // whether the last frame asked for a completion
  int frames_unasked_ = 0;  // frames sent since the last that asked
  virtual_time::Nanoseconds sent_at_ = 0;
};

}  // namespace botnim::sdl
