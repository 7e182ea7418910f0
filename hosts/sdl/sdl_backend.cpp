#include "hosts/sdl/sdl_backend.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "hosts/common/stop_signals.h"
#include "hosts/sdl/screenshot_name.h"
#include "hosts/sdl/sdl_keys.h"
#include "hosts/sdl/shown_path.h"
#include "hosts/sdl/window_keys.h"
#include "hosts/sdl/x11_presenter.h"
#include "machine/png_file.h"

namespace botnim::sdl {

bool SdlPlatform::open(Machine& machine) {
  if (!window_.open(extras_, machine.game_directory())) return false;
  game_directory_ = &machine.game_directory();
  pads_.start();
  // Without a device the game plays silently.
  sound_.open(machine.now(), extras_.sound, volume_);
  return true;
}

void SdlPlatform::close() {
  sound_.close();
  pads_.stop();
  if (auto state = window_.close()) {
    state->volume = volume_;
    state_at_close_ = state;
  }
}

void SdlPlatform::print(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

std::uint32_t SdlPlatform::clock_seconds() {
  return static_cast<std::uint32_t>(std::time(nullptr));
}

host::WallTime SdlPlatform::wall_now() {
  static const Uint64 frequency = SDL_GetPerformanceFrequency();
  const Uint64 ticks = SDL_GetPerformanceCounter();
  // Split to keep the product in range for any counter frequency.
  const Uint64 seconds = ticks / frequency;
  const Uint64 rest = ticks % frequency;
  return static_cast<host::WallTime>(seconds * 1'000'000'000ull +
                                     rest * 1'000'000'000ull / frequency);
}

void SdlPlatform::nap(host::WallDuration duration, host::RealTimeHost& host) {
  // Whole milliseconds, rounded up, so a short nap is not a busy spin.
  const int ms =
      static_cast<int>(std::max<host::WallDuration>(1, (duration + 999'999) / 1'000'000));
  if (X11Presenter* x11 = window_.x11()) {
    // Events SDL already holds (of its own making) are taken at once; the
    // display's are read only when it sent some.
    const bool came = SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_TRUE || x11->nap(ms);
    // A pad's events come from the pad's device, not from the display.
    read_events(came || pads_.open_pads() > 0);
  } else {
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, ms) == 1) handle_event(event, host);
  }
  // The nap has read the display's queue as it woke: the next look takes
  // what else came without reading it again.
  events_read_ = true;
}

void SdlPlatform::read_events(bool something_came) {
  if (event_reads_.read_now(something_came, wall_now())) SDL_PumpEvents();
}

void SdlPlatform::take_events(host::RealTimeHost& host) {
  if (!window_.is_open()) return;
  // At most one read of the display's queue per wake-up (SDL_PollEvent
  // would read it again for every event), none when a nap has just read it
  // and, on X11, none when the display has sent nothing (event_reads.h).
  X11Presenter* x11 = window_.x11();
  if (!events_read_) read_events(!x11 || x11->events_waiting() || pads_.open_pads() > 0);
  events_read_ = false;
  SDL_Event event;
  while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1)
    handle_event(event, host);
}

void SdlPlatform::handle_event(const SDL_Event& event, host::RealTimeHost& host) {
  switch (event.type) {
    case SDL_QUIT:
      host.close_requested();
      break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          host.close_requested();
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          host.focus_lost();
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESTORED:
          host.redraw();
          break;
        default:
          break;
      }
      break;
    case SDL_KEYDOWN: {
      const SDL_Keysym& key = event.key.keysym;
      host::KeyDown down = key_down_from_sdl(key.scancode, key.sym, key.mod);
      down.layout = layout_signs_from_sdl();
      host.key_down(down, event.key.repeat != 0, own_key(key));
      break;
    }
    case SDL_KEYUP:
      host.key_up(
          key_down_from_sdl(event.key.keysym.scancode, event.key.keysym.sym, event.key.keysym.mod)
              .place);
      break;
    case SDL_TEXTINPUT:
      host.text(event.text.text);
      break;
    default:
      host.pad_changes(pads_.handle(event));
      break;
  }
}

void SdlPlatform::feed_sound(Machine& machine, virtual_time::Nanoseconds) {
  sound_.feed(machine.speaker().signal(), machine.now());
}

void SdlPlatform::show_paused(bool paused) {
  paused_ = paused;
  show_title();
}

void SdlPlatform::serviced(host::WallTime wall) {
  if (title_message_.expired(wall)) show_title();
}

void SdlPlatform::change_volume(int steps) {
  volume_ = std::clamp(volume_ + 10 * steps, 0, 100);
  sound_.set_volume(volume_);
  title_message_.show("volume " + std::to_string(volume_), wall_now());
  show_title();
}

void SdlPlatform::screenshot(const CgaScreen& screen) {
  if (!game_directory_) return;
  // Screenshots go beside the settings file, in the program's directory.
  std::string error = "no free screenshot name";
  const auto path = next_screenshot_path(*game_directory_);
  if (path && write_screen_png(*path, screen, &error)) {
    std::fprintf(stderr, "botnim: screenshot saved to %s\n", shown_path(*path).c_str());
    title_message_.show("saved " + path->filename().string(), wall_now());
  } else {
    std::fprintf(stderr, "botnim: %s\n", error.c_str());
    title_message_.show("screenshot failed", wall_now());
  }
  show_title();
}

void SdlPlatform::show_title() {
  window_.set_title(window_title_text(paused_, title_message_.text()));
}

namespace {
host::RealTimeHost::Options window_options(const WindowExtras& extras) {
  host::RealTimeHost::Options options;
  options.pause_on_focus_loss = extras.pause_on_focus_loss;
  return options;
}
}  // namespace

SdlBackend::SdlBackend(const WindowExtras& extras)
    : SdlPlatformHolder(extras), RealTimeHost(platform, window_options(extras)) {
  host::install_stop_signal_handlers();
}

}  // namespace botnim::sdl
