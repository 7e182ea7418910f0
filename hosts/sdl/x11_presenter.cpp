#include "hosts/sdl/x11_presenter.h"

#include <algorithm>
#include <array>

#if BOTNIM_WITH_X11_SHM
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#endif

namespace botnim::sdl {

#if BOTNIM_WITH_X11_SHM

namespace {

// Set by an X error while a shared segment is being attached.
bool attach_failed = false;
int note_attach_error(Display*, XErrorEvent*) {
  attach_failed = true;
  return 0;
}

// While the program closes its window, requests that still name it (a
// completion, a last put, the window system's own bookkeeping) can reach the
// server after the window is gone. Xlib's default answer to that BadWindow
// is to end the program at once, before it has finished in order; a window
// that is gone needs no answer, so those errors are let pass and every other
// error goes to the handler that was there before.
XErrorHandler handler_before_presenter = nullptr;
int let_gone_windows_pass(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow || error->error_code == BadDrawable) return 0;
  return handler_before_presenter ? handler_before_presenter(display, error) : 0;
}

int mask_shift(unsigned long mask) {
  int shift = 0;
  while (mask != 0 && (mask & 1) == 0) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

}  // namespace

struct X11Presenter::Connection {
  SDL_Window* sdl_window = nullptr;
  // SDL's connection, which brings the window's events.
  Display* events = nullptr;
  // The presenter's own connection: the puts and their completions. A
  // completion on SDL's connection would wake a sleeping window a second
  // time for every frame; here it waits unread until the next frame.
  Display* display = nullptr;
  Window window = 0;
  Visual* visual = nullptr;
  int depth = 0;
  GC gc = nullptr;
  int completion_type = 0;
  XImage* image = nullptr;
  XShmSegmentInfo shm{};

  ~Connection() {
    if (!display) return;
    release();
    if (gc) XFreeGC(display, gc);
    XCloseDisplay(display);
  }
  void release() {
    if (!image) return;
    XShmDetach(display, &shm);
    XDestroyImage(image);  // the data is the shared segment, not freed here
    shmdt(shm.shmaddr);
    image = nullptr;
  }
  // A shared image of the given size.
  bool make_image(int width, int height) {
    release();
    image = XShmCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &shm,
                            static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (!image) return false;
    if (image->bits_per_pixel != 32) {
      XDestroyImage(image);
      image = nullptr;
      return false;
    }
    shm.shmid = shmget(
        IPC_PRIVATE,
        static_cast<std::size_t>(image->bytes_per_line) * static_cast<std::size_t>(image->height),
        IPC_CREAT | 0600);
    if (shm.shmid < 0) {
      XDestroyImage(image);
      image = nullptr;
      return false;
    }
    shm.shmaddr = image->data = static_cast<char*>(shmat(shm.shmid, nullptr, 0));
    shm.readOnly = True;
    attach_failed = false;
    const auto previous = XSetErrorHandler(note_attach_error);
    XShmAttach(display, &shm);
    XSync(display, False);  // once per size, to learn whether the server took it
    XSetErrorHandler(previous);
    // Removed now, so the segment goes away with the program however it ends.
    shmctl(shm.shmid, IPC_RMID, nullptr);
    if (attach_failed) {
      XDestroyImage(image);
      shmdt(shm.shmaddr);
      image = nullptr;
      return false;
    }
    return true;
  }
};

std::unique_ptr<X11Presenter> X11Presenter::attach(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
    return nullptr;
  auto x = std::make_unique<Connection>();
  x->sdl_window = window;
  x->events = info.info.x11.display;
  x->window = info.info.x11.window;
  // The window must be known to the server before another connection names it.
  XSync(x->events, False);
  x->display = XOpenDisplay(DisplayString(x->events));
  if (!x->display) return nullptr;
  // Asked first without Xlib's extension machinery, which prints a line on
  // standard error for a server without it.
  int opcode = 0, first_event = 0, first_error = 0;
  if (!XQueryExtension(x->display, "MIT-SHM", &opcode, &first_event, &first_error)) return nullptr;
  int major = 0, minor = 0;
  Bool pixmaps = False;
  if (XShmQueryVersion(x->display, &major, &minor, &pixmaps) != True) return nullptr;
  XWindowAttributes attributes;
  if (XGetWindowAttributes(x->display, x->window, &attributes) == 0) return nullptr;
  // Pixel values made of red, green and blue bits, as SDL's own surface
  // takes them (a DirectColor visual is Xvfb's default).
  if (attributes.visual->c_class != TrueColor && attributes.visual->c_class != DirectColor)
    return nullptr;
  x->visual = attributes.visual;
  x->depth = attributes.depth;
  x->gc = XCreateGC(x->display, x->window, 0, nullptr);
  x->completion_type = XShmGetEventBase(x->display) + ShmCompletion;
  int w = 0, h = 0;
  SDL_GetWindowSizeInPixels(window, &w, &h);
  if (!x->make_image(std::max(w, 1), std::max(h, 1))) return nullptr;
  if (!handler_before_presenter) handler_before_presenter = XSetErrorHandler(let_gone_windows_pass);
  return std::unique_ptr<X11Presenter>(new X11Presenter(std::move(x)));
}

X11Presenter::X11Presenter(std::unique_ptr<Connection> connection) : x_(std::move(connection)) {}

X11Presenter::~X11Presenter() = default;

std::optional<PixelTarget> X11Presenter::target() {
  int w = 0, h = 0;
  SDL_GetWindowSizeInPixels(x_->sdl_window, &w, &h);
  if (w <= 0 || h <= 0) return std::nullopt;
  if (!x_->image || x_->image->width != w || x_->image->height != h) {
    if (!x_->make_image(w, h)) return std::nullopt;
    fresh_ = true;
  }
  return PixelTarget{reinterpret_cast<std::uint32_t*>(x_->image->data),
                     x_->image->bytes_per_line / 4, w, h};
}

std::uint32_t X11Presenter::pixel(Rgb colour) const {
  const Visual& v = *x_->visual;
  auto place = [](std::uint8_t value, unsigned long mask) {
    return static_cast<std::uint32_t>((static_cast<unsigned long>(value) << mask_shift(mask)) &
                                      mask);
  };
  std::uint32_t p =
      place(colour.r, v.red_mask) | place(colour.g, v.green_mask) | place(colour.b, v.blue_mask);
  // A visual with alpha: opaque.
  if (x_->depth == 32) p |= ~static_cast<std::uint32_t>(v.red_mask | v.green_mask | v.blue_mask);
  return p;
}

void X11Presenter::send(const std::vector<Rectangle>& rectangles, virtual_time::Nanoseconds wall) {
  fresh_ = false;
  frame_waits_ = false;
  if (rectangles.empty()) return;
  // A frame in every completion_every asks for a completion; the others
  // are taken as read once surely_read has passed.
  asked_ = ++frames_unasked_ >= completion_every;
  if (asked_) frames_unasked_ = 0;
  for (std::size_t i = 0; i < rectangles.size(); ++i) {
    const Rectangle& r = rectangles[i];
    // Only the last put may ask for a completion: the server does them in order.
    XShmPutImage(x_->display, x_->window, x_->gc, x_->image, r.x, r.y, r.x, r.y,
                 static_cast<unsigned>(r.w), static_cast<unsigned>(r.h),
                 asked_ && i + 1 == rectangles.size() ? True : False);
  }
  XFlush(x_->display);
  pending_ = true;
  sent_at_ = wall;
}

bool X11Presenter::busy(virtual_time::Nanoseconds wall) {
  frame_waits_ = false;
  if (pending_ && !asked_) {
    pending_ = false;
    if (wall - sent_at_ >= surely_read) return false;
    // A frame right after the last (a redraw): no completion is coming, so
    // a round trip makes sure the server has read the last one. What it
    // brings in are completions already counted as read.
    XSync(x_->display, False);
    XEvent event;
    while (XEventsQueued(x_->display, QueuedAlready) > 0) XNextEvent(x_->display, &event);
    unread_ = 0;
    return false;
  }
  if (pending_ && wall - sent_at_ >= surely_read && unread_ < unread_completions) {
    pending_ = false;
    ++unread_;
    return false;
  }
  if (!pending_ && unread_ < unread_completions) return false;
  // What the server has sent, without waiting for more: often already read
  // along with the last flush, else one read. The connection brings nothing
  // but completions.
  XEvent event;
  const int mode =
      XEventsQueued(x_->display, QueuedAlready) > 0 ? QueuedAlready : QueuedAfterReading;
  while (XEventsQueued(x_->display, mode) > 0) {
    XNextEvent(x_->display, &event);
    if (event.type == x_->completion_type) {
      if (unread_ > 0)
        --unread_;
      else
        pending_ = false;
    }
  }
  if (pending_ && wall - sent_at_ >= completion_timeout) {
    XSync(x_->display, False);
    pending_ = false;
    unread_ = 0;
  }
  frame_waits_ = pending_;
  return pending_;
}

bool X11Presenter::nap(int milliseconds) {
  // Events already read from the connection (by a reply SDL waited for)
  // wait in Xlib's queue, where no poll sees them.
  if (XEventsQueued(x_->events, QueuedAlready) > 0) return true;
  std::array<pollfd, 2> fds{pollfd{ConnectionNumber(x_->events), POLLIN, 0},
                            pollfd{ConnectionNumber(x_->display), POLLIN, 0}};
  if (poll(fds.data(), frame_waits_ ? 2 : 1, std::max(milliseconds, 0)) <= 0) return false;
  return fds[0].revents != 0;
}

bool X11Presenter::events_waiting() {
  if (XEventsQueued(x_->events, QueuedAlready) > 0) return true;
  pollfd fd{ConnectionNumber(x_->events), POLLIN, 0};
  return poll(&fd, 1, 0) > 0;
}

#else  // no X11 development files: SDL's window surface does it all

struct X11Presenter::Connection {};
std::unique_ptr<X11Presenter> X11Presenter::attach(SDL_Window*) { return nullptr; }
X11Presenter::X11Presenter(std::unique_ptr<Connection> connection) : x_(std::move(connection)) {}
X11Presenter::~X11Presenter() = default;
std::optional<PixelTarget> X11Presenter::target() { return std::nullopt; }
std::uint32_t X11Presenter::pixel(Rgb) const { return 0; }
void X11Presenter::send(const std::vector<Rectangle>&, virtual_time::Nanoseconds) {}
bool X11Presenter::busy(virtual_time::Nanoseconds) { return false; }
bool X11Presenter::nap(int) { return true; }
bool X11Presenter::events_waiting() { return true; }

#endif

}  // namespace botnim::sdl
