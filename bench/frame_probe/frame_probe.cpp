// botnim-frame-probe: watches the game's window from outside, through the X
// server, to time what a player sees.
//
//   botnim-frame-probe wait-frame --since-ns T [--name TITLE] [--min-fraction F] [--timeout-ms N]
//       Waits for a window whose title contains TITLE, then for the first
//       picture in it with at least fraction F of its pixels not black (the
//       menu's background drawn, not just "Loading Program"). Prints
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
// The window is read back with XGetImage in a tight loop, so every time is
// good to about the time of one read (about a millisecond on Xvfb).
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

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
  double min_fraction = 0.2;
  std::int64_t timeout_ms = 10000;
  std::string key;
  int trials = 8;
  int gap_ms = 400;
};

[[noreturn]] void usage() {
  std::fprintf(stderr,
               "usage: botnim-frame-probe wait-frame --since-ns T [--name TITLE] "
               "[--min-fraction F] [--timeout-ms N]\n"
               "       botnim-frame-probe latency --key KEYSYM [--name TITLE] [--trials N] "
               "[--gap-ms G]\n");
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

// The window's picture as 0x00RRGGBB values, sampled every other pixel in
// both directions (the game's pixels are at least 2x2 in any window scale).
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

std::optional<Picture> read_picture(Display* display, Window window) {
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, window, &attributes) == 0) return std::nullopt;
  XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (image == nullptr) return std::nullopt;
  Picture picture;
  picture.pixels.reserve(static_cast<std::size_t>(attributes.width * attributes.height / 4));
  for (int y = 0; y < attributes.height; y += 2)
    for (int x = 0; x < attributes.width; x += 2)
      picture.pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF));
  XDestroyImage(image);
  return picture;
}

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
    const auto picture = read_picture(display, *window);
    if (picture && picture->non_black_fraction() >= o.min_fraction) {
      std::printf("frame_ms %.1f\n", ms_between(start, now_ns()));
      return 0;
    }
  }
}

int latency(Display* display, const Options& o) {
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
    const auto before = read_picture(display, *window);
    if (!before) return 1;
    XTestFakeKeyEvent(display, keycode, True, CurrentTime);
    XTestFakeKeyEvent(display, keycode, False, CurrentTime);
    XFlush(display);
    const std::int64_t pressed = now_ns();
    const std::int64_t deadline = pressed + o.timeout_ms * 1'000'000;
    for (;;) {
      const auto after = read_picture(display, *window);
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
  else
    usage();
  XCloseDisplay(display);
  return result;
}
