// botnim-frame-probe: watches the game's window from outside, through the X
// server, to time what a player sees.
//
//   botnim-frame-probe wait-frame --since-ns T [--name TITLE] [--min-fraction F] [--timeout-ms N]
//       Waits for a window whose title contains TITLE, then for the first
//       picture in it with at least fraction F (default 0.05) of its pixels
//       not black: the menu drawn, not just "Loading Program". Prints
//       "window_ms W" and "frame_ms M", both counted from T (CLOCK_REALTIME
//       nanoseconds, as `date +%s%N` gives it).
//
//   botnim-frame-probe latency --key KEYSYM [--name TITLE] [--trials N] [--gap-ms G]
//       Presses KEYSYM (through XTest) N times, G ms apart, and times each
//       press to the first picture in which at least half of the pixels that
//       were not black have changed: a key that changes the whole picture
//       (the palette key) rather than the figures' own small movements.
//       Prints each latency and then "latency_ms median M max X".
//
//   botnim-frame-probe changes [--name TITLE] [--seconds S]
//       Watches the window for S seconds (default 5) and times every change
//       of its picture. Prints "changes N polls P interval_ms median M max X": with a
//       steady animation (the menu figure's head sweep) an interval longer
//       than the animation's own step by more than one display refresh is a
//       frame shown late.
//
//   botnim-frame-probe traffic [--name TITLE] [--seconds S]
//       Listens for S seconds (default 5) to the X server's damage reports
//       on the window: every rectangle the program sends to it. Prints
//       "frames_per_s F pixels_per_s P rects_per_s R": reports closer than
//       2 ms to the one before belong to the same frame. Costs the window
//       nothing (the server tells the probe, not the program).
//
// The window is read back with XGetImage in a tight loop, so every time is
// good to about the time of one read (about a millisecond on Xvfb).
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <sys/ipc.h>
#include <sys/select.h>
#include <sys/shm.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::system_clock;

std::int64_t now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
      .count();
}

double ms_between(std::int64_t from_ns, std::int64_t to_ns) {
  return static_cast<double>(to_ns - from_ns) / 1e6;
}

struct Options {
  std::string command;
  std::string name = "Botling Nim";
  std::int64_t since_ns = 0;
  // The menu lights about an eighth of the picture, "Loading Program" under 1%.
  double min_fraction = 0.05;
  std::int64_t timeout_ms = 10000;
  std::string key;
  int trials = 8;
  int gap_ms = 400;
  double seconds = 5;
};

[[noreturn]] void usage() {
  std::fprintf(stderr,
               "usage: botnim-frame-probe wait-frame --since-ns T [--name TITLE] "
               "[--min-fraction F] [--timeout-ms N]\n"
               "       botnim-frame-probe latency --key KEYSYM [--name TITLE] [--trials N] "
               "[--gap-ms G]\n"
               "       botnim-frame-probe changes [--name TITLE] [--seconds S]\n"
               "       botnim-frame-probe traffic [--name TITLE] [--seconds S]\n");
  std::exit(2);
}

Options parse(int argc, char** argv) {
  if (argc < 2) usage();
  Options o;
  o.command = argv[1];
  for (int i = 2; i < argc; i += 2) {
    if (i + 1 >= argc) usage();
    const std::string flag = argv[i];
    const char* value = argv[i + 1];
    if (flag == "--name")
      o.name = value;
    else if (flag == "--since-ns")
      o.since_ns = std::strtoll(value, nullptr, 10);
    else if (flag == "--min-fraction")
      o.min_fraction = std::strtod(value, nullptr);
    else if (flag == "--timeout-ms")
      o.timeout_ms = std::strtoll(value, nullptr, 10);
    else if (flag == "--key")
      o.key = value;
    else if (flag == "--trials")
      o.trials = std::atoi(value);
    else if (flag == "--gap-ms")
      o.gap_ms = std::atoi(value);
    else if (flag == "--seconds")
      o.seconds = std::strtod(value, nullptr);
    else
      usage();
  }
  return o;
}

bool title_contains(Display* display, Window window, const std::string& name) {
  char* title = nullptr;
  if (XFetchName(display, window, &title) == 0 || title == nullptr) return false;
  const bool match = std::strstr(title, name.c_str()) != nullptr;
  XFree(title);
  return match;
}

// A mapped top-level window with the title, or none.
std::optional<Window> find_window(Display* display, const std::string& name) {
  Window root_return = 0, parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (XQueryTree(display, DefaultRootWindow(display), &root_return, &parent, &children, &count) ==
      0)
    return std::nullopt;
  std::optional<Window> found;
  for (unsigned i = count; i-- > 0 && !found;) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, children[i], &attributes) != 0 &&
        attributes.map_state == IsViewable && title_contains(display, children[i], name))
      found = children[i];
  }
  if (children) XFree(children);
  return found;
}

// A window's picture as 0x00RRGGBB values.
struct Picture {
  std::vector<std::uint32_t> pixels;
  double non_black_fraction() const {
    if (pixels.empty()) return 0;
    const auto lit =
        std::count_if(pixels.begin(), pixels.end(), [](std::uint32_t p) { return p != 0; });
    return static_cast<double>(lit) / static_cast<double>(pixels.size());
  }
};

// Errors from a window that goes away in the middle of a read are ignored:
// the read just fails and the caller tries again.
int ignore_errors(Display*, XErrorEvent*) { return 0; }

// Reads a window's picture through a shared-memory image (MIT-SHM), which
// saves the copy through the socket; falls back to XGetImage without it.
class PictureReader {
 public:
  explicit PictureReader(Display* display) : display_(display) {
    use_shm_ = XShmQueryExtension(display) == True;
  }
  ~PictureReader() { release(); }
  PictureReader(const PictureReader&) = delete;
  PictureReader& operator=(const PictureReader&) = delete;

  std::optional<Picture> read(Window window) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display_, window, &attributes) == 0) return std::nullopt;
    XImage* image = nullptr;
    if (use_shm_ && prepare(attributes)) {
      if (XShmGetImage(display_, window, shm_image_, 0, 0, AllPlanes) == 0) return std::nullopt;
      image = shm_image_;
    } else {
      image = XGetImage(display_, window, 0, 0, static_cast<unsigned>(attributes.width),
                        static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
      if (image == nullptr) return std::nullopt;
    }
    Picture picture = sample(*image, attributes.width, attributes.height);
    if (image != shm_image_) XDestroyImage(image);
    return picture;
  }

 private:
  // A shared image of the window's size and depth, made anew when either changes.
  bool prepare(const XWindowAttributes& attributes) {
    if (shm_image_ && shm_image_->width == attributes.width &&
        shm_image_->height == attributes.height && shm_image_->depth == attributes.depth)
      return true;
    release();
    shm_image_ = XShmCreateImage(
        display_, attributes.visual, static_cast<unsigned>(attributes.depth), ZPixmap, nullptr,
        &shm_, static_cast<unsigned>(attributes.width), static_cast<unsigned>(attributes.height));
    if (shm_image_ == nullptr) return use_shm_ = false;
    shm_.shmid = shmget(IPC_PRIVATE,
                        static_cast<std::size_t>(shm_image_->bytes_per_line) *
                            static_cast<std::size_t>(shm_image_->height),
                        IPC_CREAT | 0600);
    if (shm_.shmid < 0) {
      XDestroyImage(shm_image_);
      shm_image_ = nullptr;
      return use_shm_ = false;
    }
    shm_.shmaddr = shm_image_->data = static_cast<char*>(shmat(shm_.shmid, nullptr, 0));
    shm_.readOnly = False;
    XShmAttach(display_, &shm_);
    XSync(display_, False);
    // Marked for removal now, so it goes away with the probe however it ends.
    shmctl(shm_.shmid, IPC_RMID, nullptr);
    return true;
  }
  void release() {
    if (!shm_image_) return;
    XShmDetach(display_, &shm_);
    XDestroyImage(shm_image_);
    shmdt(shm_.shmaddr);
    shm_image_ = nullptr;
  }
  // Every other pixel in both directions: the game's pixels are at least
  // 2x2 in any window of twice the screen's size or more.
  static Picture sample(const XImage& image, int width, int height) {
    Picture picture;
    picture.pixels.reserve(static_cast<std::size_t>(width * height / 4));
    for (int y = 0; y < height; y += 2) {
      const char* row = image.data + static_cast<std::ptrdiff_t>(y) * image.bytes_per_line;
      for (int x = 0; x < width; x += 2) {
        std::uint32_t value = 0;
        if (image.bits_per_pixel == 32)
          std::memcpy(&value, row + 4 * x, sizeof value);
        else
          value = static_cast<std::uint32_t>(XGetPixel(const_cast<XImage*>(&image), x, y));
        picture.pixels.push_back(value & 0xFFFFFF);
      }
    }
    return picture;
  }

  Display* display_;
  bool use_shm_ = false;
  XImage* shm_image_ = nullptr;
  XShmSegmentInfo shm_{};
};

// Share of the pixels lit in `before` that differ in `after`.
double changed_share(const Picture& before, const Picture& after) {
  if (before.pixels.size() != after.pixels.size()) return 1;
  std::size_t lit = 0, changed = 0;
  for (std::size_t i = 0; i < before.pixels.size(); ++i) {
    if (before.pixels[i] == 0) continue;
    ++lit;
    if (after.pixels[i] != before.pixels[i]) ++changed;
  }
  return lit == 0 ? 0 : static_cast<double>(changed) / static_cast<double>(lit);
}

int wait_frame(Display* display, const Options& o) {
  PictureReader reader(display);
  const std::int64_t start = o.since_ns != 0 ? o.since_ns : now_ns();
  const std::int64_t deadline = now_ns() + o.timeout_ms * 1'000'000;
  std::optional<Window> window;
  while (!window) {
    if (now_ns() > deadline) {
      std::fprintf(stderr, "no window titled \"%s\"\n", o.name.c_str());
      return 1;
    }
    window = find_window(display, o.name);
    if (!window) std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  std::printf("window_ms %.1f\n", ms_between(start, now_ns()));
  for (;;) {
    if (now_ns() > deadline) {
      std::fprintf(stderr, "no picture with %.0f%% of its pixels lit\n", 100 * o.min_fraction);
      return 1;
    }
    const auto picture = window ? reader.read(*window) : std::nullopt;
    if (picture && picture->non_black_fraction() >= o.min_fraction) {
      std::printf("frame_ms %.1f\n", ms_between(start, now_ns()));
      return 0;
    }
    // SDL may replace its first window by another one while it sets up its
    // renderer: look for the title again.
    if (!picture) window = find_window(display, o.name);
  }
}

int latency(Display* display, const Options& o) {
  PictureReader reader(display);
  const KeySym keysym = XStringToKeysym(o.key.c_str());
  const KeyCode keycode = keysym == NoSymbol ? 0 : XKeysymToKeycode(display, keysym);
  if (keycode == 0) {
    std::fprintf(stderr, "unknown key %s\n", o.key.c_str());
    return 2;
  }
  const auto window = find_window(display, o.name);
  if (!window) {
    std::fprintf(stderr, "no window titled \"%s\"\n", o.name.c_str());
    return 1;
  }
  // Keys from XTest go to the focused window.
  XSetInputFocus(display, *window, RevertToParent, CurrentTime);
  XWarpPointer(display, None, *window, 0, 0, 0, 0, 10, 10);
  XSync(display, False);
  std::this_thread::sleep_for(std::chrono::milliseconds(o.gap_ms));

  std::vector<double> times;
  for (int trial = 0; trial < o.trials; ++trial) {
    const auto before = reader.read(*window);
    if (!before) return 1;
    XTestFakeKeyEvent(display, keycode, True, CurrentTime);
    XTestFakeKeyEvent(display, keycode, False, CurrentTime);
    XFlush(display);
    const std::int64_t pressed = now_ns();
    const std::int64_t deadline = pressed + o.timeout_ms * 1'000'000;
    for (;;) {
      const auto after = reader.read(*window);
      if (after && changed_share(*before, *after) >= 0.5) break;
      if (now_ns() > deadline) {
        std::fprintf(stderr, "the picture did not change after key %s\n", o.key.c_str());
        return 1;
      }
    }
    times.push_back(ms_between(pressed, now_ns()));
    std::printf("latency %.1f\n", times.back());
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::milliseconds(o.gap_ms));
  }
  std::vector<double> sorted = times;
  std::sort(sorted.begin(), sorted.end());
  std::printf("latency_ms median %.1f max %.1f\n", sorted[sorted.size() / 2], sorted.back());
  return 0;
}

int changes(Display* display, const Options& o) {
  PictureReader reader(display);
  const auto window = find_window(display, o.name);
  if (!window) {
    std::fprintf(stderr, "no window titled \"%s\"\n", o.name.c_str());
    return 1;
  }
  auto last = reader.read(*window);
  if (!last) return 1;
  const std::int64_t end = now_ns() + static_cast<std::int64_t>(o.seconds * 1e9);
  std::vector<std::int64_t> times;
  std::size_t polls = 0;
  while (now_ns() < end) {
    ++polls;
    auto picture = reader.read(*window);
    if (!picture) return 1;
    if (picture->pixels != last->pixels) {
      times.push_back(now_ns());
      last = std::move(picture);
    }
  }
  std::vector<double> intervals;
  for (std::size_t i = 1; i < times.size(); ++i)
    intervals.push_back(ms_between(times[i - 1], times[i]));
  if (intervals.empty()) {
    std::printf("changes %zu polls %zu interval_ms median - max -\n", times.size(), polls);
    return 0;
  }
  std::sort(intervals.begin(), intervals.end());
  std::printf("changes %zu polls %zu interval_ms median %.1f max %.1f\n", times.size(), polls,
              intervals[intervals.size() / 2], intervals.back());
  return 0;
}

int traffic(Display* display, const Options& o) {
  int event_base = 0, error_base = 0;
  if (XDamageQueryExtension(display, &event_base, &error_base) == 0) {
    std::fprintf(stderr, "the X server has no DAMAGE extension\n");
    return 1;
  }
  const auto window = find_window(display, o.name);
  if (!window) {
    std::fprintf(stderr, "no window titled \"%s\"\n", o.name.c_str());
    return 1;
  }
  const Damage damage = XDamageCreate(display, *window, XDamageReportRawRectangles);
  XSync(display, False);
  const std::int64_t start = now_ns();
  const std::int64_t end = start + static_cast<std::int64_t>(o.seconds * 1e9);
  long long frames = 0, rects = 0, pixels = 0;
  std::int64_t last_report = 0;
  const int fd = ConnectionNumber(display);
  while (now_ns() < end) {
    if (XPending(display) == 0) {
      // Wait for the socket with a timeout, so the span ends on time.
      fd_set read_set;
      FD_ZERO(&read_set);
      FD_SET(fd, &read_set);
      timeval timeout{0, 20'000};
      select(fd + 1, &read_set, nullptr, nullptr, &timeout);
      continue;
    }
    XEvent event;
    XNextEvent(display, &event);
    if (event.type != event_base + XDamageNotify) continue;
    const auto& notify = reinterpret_cast<const XDamageNotifyEvent&>(event);
    const std::int64_t at = now_ns();
    if (at >= end) break;
    ++rects;
    pixels += static_cast<long long>(notify.area.width) * notify.area.height;
    if (last_report == 0 || at - last_report > 2'000'000) ++frames;
    last_report = at;
  }
  XDamageDestroy(display, damage);
  const double span = static_cast<double>(now_ns() - start) / 1e9;
  std::printf("frames_per_s %.1f pixels_per_s %.0f rects_per_s %.1f\n",
              static_cast<double>(frames) / span, static_cast<double>(pixels) / span,
              static_cast<double>(rects) / span);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const Options o = parse(argc, argv);
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "cannot open the X display\n");
    return 1;
  }
  XSetErrorHandler(ignore_errors);
  int result = 2;
  if (o.command == "wait-frame")
    result = wait_frame(display, o);
  else if (o.command == "latency" && !o.key.empty() && o.trials > 0)
    result = latency(display, o);
  else if (o.command == "changes" && o.seconds > 0)
    result = changes(display, o);
  else if (o.command == "traffic" && o.seconds > 0)
    result = traffic(display, o);
  else
    usage();
  XCloseDisplay(display);
  return result;
}
