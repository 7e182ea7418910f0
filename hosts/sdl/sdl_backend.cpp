#include "hosts/sdl/sdl_backend.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>
#include <string_view>

#include "hosts/sdl/letterbox.h"
#include "hosts/sdl/quiet_stderr.h"
#include "hosts/sdl/screenshot_name.h"
#include "hosts/sdl/sdl_keys.h"
#include "hosts/sdl/stop_signals.h"
#include "hosts/sdl/window_state.h"
#include "hosts/sdl/x11_presenter.h"
#include "machine/png_file.h"

namespace botnim::sdl {

using host::KeyAction;
using host::translate_key_down;
using host::translate_text;

namespace {

constexpr char window_title[] = "Botling Nim";

// SDL falls back to drivers that show nothing (offscreen, dummy) when there
// is no display; they count as a display only when asked for by name, as
// tests do with SDL_VIDEODRIVER.
bool real_display_driver() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver) return false;
  const std::string_view name(driver);
  if (name != "offscreen" && name != "dummy" && name != "evdev") return true;
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  return asked && SDL_strcasecmp(asked, driver) == 0;
}

}  // namespace

SdlBackend::SdlBackend() : frame_(static_cast<std::size_t>(screen_width * screen_height)) {
  install_stop_signal_handlers();
}

SdlBackend::~SdlBackend() { shut_down(); }

bool SdlBackend::open_display(Machine& machine) {
  // The window handles SIGINT and SIGTERM itself (stop_signals.h).
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The window's own pixels are sent to the X server as they are (shared
  // memory), only the rectangles that changed, instead of through OpenGL,
  // which redraws the whole window for each frame and, without a GPU, costs
  // milliseconds a frame. Drivers without pixels of their own (Wayland)
  // still go through a texture.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // Alt+Tab away from a full screen must not minimise the game.
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  {
    QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  }
  video_started_ = true;
  if (!real_display_driver()) {
    shut_down();
    return false;
  }

  WindowSize size{640, 480};
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0) size = opening_size(usable.w, usable.h);
  if (extras_.size && SDL_GetDisplayUsableBounds(0, &usable) == 0 &&
      fits_desktop(*extras_.size, usable.w, usable.h))
    size = *extras_.size;
  if (extras_.scale) size = {320 * *extras_.scale, 240 * *extras_.scale};
  windowed_size_ = size;
  window_ = SDL_CreateWindow(
      window_title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.w, size.h,
      SDL_WINDOW_RESIZABLE |
          (extras_.full_screen ? Uint32{SDL_WINDOW_FULLSCREEN_DESKTOP} : Uint32{0}));
  // The picture goes straight into the window's pixels (frame_painter.h),
  // without a renderer: only what changed is painted and sent, on X11 from
  // memory shared with the server (x11_presenter.h), elsewhere into SDL's
  // window surface.
  if (window_) x11_ = X11Presenter::attach(window_);
  if (window_ && !x11_) surface_ = SDL_GetWindowSurface(window_);
  if (!x11_ && !surface_) {
    shut_down();
    return false;
  }
  SDL_SetWindowMinimumSize(window_, 320, 240);
  set_window_icon(window_, machine.game_directory());
  SDL_StartTextInput();

  machine_ = &machine;
  pacer_.start(machine.now(), wall_now());
  open_sound();
  present();
  return true;
}

void SdlBackend::close_display(Machine&) { shut_down(); }

void SdlBackend::shut_down() {
  close_sound_device();
  if (sound_available_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  sound_available_ = false;
  audio_feed_.reset();
  if (window_) state_at_close_ = window_state_of(window_, windowed_size_);
  x11_.reset();
  if (window_) SDL_DestroyWindow(window_);
  surface_ = nullptr;
  window_ = nullptr;
  if (video_started_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  video_started_ = false;
  machine_ = nullptr;
}

void SdlBackend::print_to_terminal(std::string_view text) {
  if (text.empty()) return;
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
  terminal_line_open_ = text.back() != '\n';
  terminal_text_ += text;
}

std::uint32_t SdlBackend::clock_seconds() {
  const auto seconds = static_cast<std::uint32_t>(std::time(nullptr));
  if (!clock_read_) clock_read_ = seconds;
  return seconds;
}

void SdlBackend::set_extras(const WindowExtras& extras) {
  extras_ = extras;
  painter_.set_whole_pixels(extras.integer_scale);
}

std::int64_t SdlBackend::wait_before_stop_ms() const {
  if (!stop_at_) return 0;
  return delivery_.wait_from_last_read(*stop_at_);
}

void SdlBackend::stop_if_asked() {
  if (stop_signal_received()) quit_requested_ = true;
  if (!quit_requested_) return;
  if (!machine_) throw MachineStop{MachineStop::Reason::quit_requested};
  if (!stop_at_)
    stop_at_ = delivery_.last_read() +
               delivery_.wait_from_last_read(machine_->now()) * virtual_time::from_milliseconds(1);
  if (machine_->now() >= *stop_at_) throw MachineStop{MachineStop::Reason::quit_requested};
}

void SdlBackend::poll_keys(Machine& machine) {
  // Events are taken in while virtual time passes (time_advanced), often
  // enough for the keyboard; a poll hands over a key that is due.
  stop_if_asked();
  delivery_.deliver_due(machine);
}

void SdlBackend::key_read(Machine& machine) { delivery_.key_read(machine); }

void SdlBackend::wait_for_key(Machine& machine) {
  if (!window_) {
    stop_if_asked();
    // No window to type into: nothing will ever come.
    throw MachineStop{MachineStop::Reason::quit_requested};
  }
  pacer_.wait_for_key(machine, *this);
}

bool SdlBackend::keys_ready(Machine& machine) {
  hold_while_paused();
  stop_if_asked();
  // Nothing more will be read: end now, as a replay's used-up script does.
  if (quit_requested_) throw MachineStop{MachineStop::Reason::quit_requested};
  if (const auto due = delivery_.next_due()) {
    if (*due > machine.now()) machine.spend(*due - machine.now());
    delivery_.deliver_due(machine);
  }
  return !machine.keys().empty();
}

void SdlBackend::time_advanced(Machine& machine) {
  if (!window_) {
    // No window, no sound: keep the speaker's history from growing.
    machine.speaker().signal().discard_before(machine.now());
    return;
  }
  // Once asked to quit, run on at full speed to the next poll, which ends
  // the program.
  if (quit_requested_) return;
  hold_while_paused();
  pacer_.keep_in_step(machine.now(), *this);
}

virtual_time::Nanoseconds SdlBackend::wall_now() {
  static const Uint64 frequency = SDL_GetPerformanceFrequency();
  const Uint64 ticks = SDL_GetPerformanceCounter();
  // Split to keep the product in range for any counter frequency.
  const Uint64 seconds = ticks / frequency;
  const Uint64 rest = ticks % frequency;
  return static_cast<virtual_time::Nanoseconds>(seconds * 1'000'000'000ull +
                                                rest * 1'000'000'000ull / frequency);
}

void SdlBackend::nap(virtual_time::Nanoseconds duration) {
  // Whole milliseconds, rounded up, so a short nap is not a busy spin.
  const int ms =
      static_cast<int>(std::max<virtual_time::Nanoseconds>(1, (duration + 999'999) / 1'000'000));
  if (x11_) {
    // Events SDL already holds (of its own making) are taken at once; the
    // display's are read only when it sent some.
    const bool came = SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_TRUE || x11_->nap(ms);
    read_events(came);
  } else {
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, ms) == 1) handle_event(event);
  }
  // The nap has read the display's queue as it woke: the next service
  // takes what else came without reading it again.
  events_read_ = true;
}

void SdlBackend::read_events(bool something_came) {
  if (event_reads_.read_now(something_came, wall_now())) SDL_PumpEvents();
}

void SdlBackend::take_events() {
  SDL_Event event;
  while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1)
    handle_event(event);
}

WakeTimes SdlBackend::wake_times() {
  WakeTimes due;
  if (window_ && machine_) due.held_frame = frames_.held_until(machine_->screen());
  due.key_repeat = typematic_.next_due();
  due.sound_running = audio_device_ != 0 && audio_feed_ && machine_ &&
                      !audio_feed_->quiet(machine_->speaker().signal());
  return due;
}

bool SdlBackend::stopping() {
  if (stop_signal_received()) quit_requested_ = true;
  // A pause stops pacing at once; the pause itself waits in time_advanced.
  return quit_requested_ || paused_;
}

void SdlBackend::service() {
  if (!window_) return;
  // At most one read of the display's queue per wake-up (SDL_PollEvent
  // would read it again for every event), none when a nap has just read it
  // and, on X11, none when the display has sent nothing (event_reads.h).
  if (!events_read_) read_events(!x11_ || x11_->events_waiting());
  events_read_ = false;
  take_events();
  const virtual_time::Nanoseconds wall = wall_now();
  while (auto codes = typematic_.due(wall)) push_codes(*codes);
  if (stop_signal_received()) quit_requested_ = true;
  feed_sound();
  present();
  if (title_message_.expired(wall)) show_title();
}

void SdlBackend::handle_event(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      quit_requested_ = true;
      break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          quit_requested_ = true;
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          // The release of a held key may go to another window.
          typematic_.release_all();
          if (extras_.pause_on_focus_loss && !paused_) {
            paused_ = true;
            show_title();
          }
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESTORED:
          frames_.redraw();
          present();
          break;
        default:
          break;
      }
      break;
    case SDL_KEYDOWN:
      handle_key_down(event.key);
      break;
    case SDL_KEYUP:
      typematic_.released(static_cast<int>(event.key.keysym.scancode));
      break;
    case SDL_TEXTINPUT: {
      if (!accept_text_) break;
      const std::vector<std::uint8_t> codes = translate_text(event.text.text);
      for (const std::uint8_t code : codes) push_codes(KeyCodes::character(code));
      // A key that types one character repeats it while held.
      if (codes.size() == 1 && text_key_)
        typematic_.pressed(static_cast<int>(*text_key_), KeyCodes::character(codes[0]), wall_now());
      text_key_.reset();
      break;
    }
    default:
      break;
  }
}

void SdlBackend::handle_key_down(const SDL_KeyboardEvent& key) {
  if (key.repeat != 0) {
    // The system's repeat; the window makes its own (typematic.h).
    accept_text_ = false;
    return;
  }
  const KeyAction action =
      translate_key_down(key_down_from_sdl(key.keysym.scancode, key.keysym.sym, key.keysym.mod));
  const WindowKey own = window_key(key.keysym.scancode, key.keysym.sym);
  if (paused_) {
    // Any key but a lone modifier resumes, and the game does not see it; a
    // screenshot can be taken without resuming.
    if (own == WindowKey::none && action.kind == KeyAction::Kind::ignore) return;
    if (own == WindowKey::screenshot) {
      accept_text_ = false;
      take_screenshot();
      return;
    }
    accept_text_ = false;
    paused_ = false;
    return;
  }
  if (own == WindowKey::pause) {
    accept_text_ = false;
    typematic_.release_all();
    paused_ = true;
    show_title();
    return;
  }
  if (own == WindowKey::screenshot) {
    accept_text_ = false;
    take_screenshot();
    return;
  }
  switch (action.kind) {
    case KeyAction::Kind::ignore:
      break;
    case KeyAction::Kind::codes:
      accept_text_ = false;
      push_codes(action.codes);
      typematic_.pressed(static_cast<int>(key.keysym.scancode), action.codes, wall_now());
      break;
    case KeyAction::Kind::text_follows:
      accept_text_ = true;
      text_key_ = key.keysym.scancode;
      typematic_.release_all();
      break;
    case KeyAction::Kind::toggle_full_screen:
      accept_text_ = false;
      typematic_.release_all();
      toggle_full_screen();
      break;
    case KeyAction::Kind::screenshot:
      accept_text_ = false;
      take_screenshot();
      break;
  }
}

void SdlBackend::push_codes(KeyCodes codes) {
  if (machine_) delivery_.arrived(codes, machine_->now());
}

void SdlBackend::toggle_full_screen() {
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  if (!full) SDL_GetWindowSize(window_, &windowed_size_.w, &windowed_size_.h);
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  frames_.redraw();
}

void SdlBackend::take_screenshot() {
  if (!machine_) return;
  // Screenshots go beside the settings file, in the program's directory.
  std::string error = "no free screenshot name";
  const auto path = next_screenshot_path(machine_->game_directory());
  if (path && write_screen_png(*path, machine_->screen(), &error)) {
    std::fprintf(stderr, "botnim: screenshot saved to %s\n", shown_path(*path).c_str());
    title_message_.show("saved " + path->filename().string(), wall_now());
  } else {
    std::fprintf(stderr, "botnim: %s\n", error.c_str());
    title_message_.show("screenshot failed", wall_now());
  }
  show_title();
}

void SdlBackend::show_title() {
  if (window_)
    SDL_SetWindowTitle(window_, window_title_text(paused_, title_message_.text()).c_str());
}

void SdlBackend::hold_while_paused() {
  if (!paused_ || !window_ || !machine_) return;
  // Virtual time stands still: nothing moves, nothing sounds, and the
  // window sleeps until an event comes.
  if (audio_device_ != 0) SDL_PauseAudioDevice(audio_device_, 1);
  show_title();
  frames_.redraw();
  present();
  while (paused_) {
    if (stop_signal_received()) quit_requested_ = true;
    if (quit_requested_) break;  // closing while paused ends the game as ever
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, 250) == 1) handle_event(event);
  }
  paused_ = false;
  typematic_.release_all();
  if (audio_device_ != 0) SDL_PauseAudioDevice(audio_device_, 0);
  pacer_.start(machine_->now(), wall_now());
  show_title();
}

}  // namespace botnim::sdl
