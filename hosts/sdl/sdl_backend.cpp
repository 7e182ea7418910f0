#include "hosts/sdl/sdl_backend.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "hosts/sdl/screenshot_name.h"
#include "hosts/sdl/shown_path.h"
#include "hosts/sdl/stop_signals.h"
#include "hosts/sdl/x11_presenter.h"
#include "machine/png_file.h"

namespace botnim::sdl {

SdlBackend::SdlBackend() { install_stop_signal_handlers(); }

SdlBackend::~SdlBackend() { shut_down(); }

bool SdlBackend::open_display(Machine& machine) {
  if (!window_.open(extras_, machine.game_directory())) return false;
  input_.pads().start();
  machine_ = &machine;
  pacer_.start(machine.now(), wall_now());
  sound_.open(machine.now());  // without a device the game plays silently
  present();
  return true;
}

void SdlBackend::close_display(Machine&) { shut_down(); }

void SdlBackend::shut_down() {
  sound_.close();
  input_.pads().stop();
  if (auto state = window_.close()) state_at_close_ = state;
  machine_ = nullptr;
}

void SdlBackend::print_to_terminal(std::string_view text) {
  if (text.empty()) return;
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
  terminal_line_open_ = text.back() != '\n';
}

std::uint32_t SdlBackend::clock_seconds() {
  const auto seconds = static_cast<std::uint32_t>(std::time(nullptr));
  if (!clock_read_) clock_read_ = seconds;
  return seconds;
}

void SdlBackend::set_extras(const WindowExtras& extras) {
  extras_ = extras;
  input_.set_pause_on_focus_loss(extras.pause_on_focus_loss);
}

std::int64_t SdlBackend::wait_before_stop_ms() const {
  if (!stop_at_) return 0;
  return input_.delivery().wait_from_last_read(*stop_at_);
}

void SdlBackend::stop_if_asked() {
  if (stop_signal_received()) quit_requested_ = true;
  if (!quit_requested_) return;
  if (!machine_) throw MachineStop{MachineStop::Reason::quit_requested};
  const KeyDelivery& delivery = input_.delivery();
  if (!stop_at_)
    stop_at_ = delivery.last_read() +
               delivery.wait_from_last_read(machine_->now()) * virtual_time::from_milliseconds(1);
  if (machine_->now() >= *stop_at_) throw MachineStop{MachineStop::Reason::quit_requested};
}

void SdlBackend::poll_keys(Machine& machine) {
  // Events are taken in while virtual time passes (time_advanced), often
  // enough for the keyboard; a poll hands over a key that is due.
  stop_if_asked();
  input_.delivery().deliver_due(machine);
}

void SdlBackend::key_read(Machine& machine) { input_.delivery().key_read(machine); }

void SdlBackend::wait_for_key(Machine& machine) {
  if (!window_.is_open()) {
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
  KeyDelivery& delivery = input_.delivery();
  if (const auto due = delivery.next_due()) {
    if (*due > machine.now()) machine.spend(*due - machine.now());
    delivery.deliver_due(machine);
  }
  return !machine.keys().empty();
}

void SdlBackend::time_advanced(Machine& machine) {
  if (!window_.is_open()) {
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
  if (X11Presenter* x11 = window_.x11()) {
    // Events SDL already holds (of its own making) are taken at once; the
    // display's are read only when it sent some.
    const bool came = SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_TRUE || x11->nap(ms);
    // A pad's events come from the pad's device, not from the display.
    read_events(came || input_.pads_open());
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

host::WakeTimes SdlBackend::wake_times() {
  host::WakeTimes due;
  if (!machine_) return due;
  due.held_frame = window_.held_frame(machine_->screen());
  due.key_repeat = input_.next_repeat();
  due.sound_running = sound_.running(machine_->speaker().signal());
  return due;
}

bool SdlBackend::stopping() {
  if (stop_signal_received()) quit_requested_ = true;
  // A pause stops pacing at once; the pause itself waits in time_advanced.
  return quit_requested_ || input_.paused();
}

void SdlBackend::service() {
  if (!window_.is_open() || !machine_) return;
  // At most one read of the display's queue per wake-up (SDL_PollEvent
  // would read it again for every event), none when a nap has just read it
  // and, on X11, none when the display has sent nothing (event_reads.h).
  X11Presenter* x11 = window_.x11();
  if (!events_read_) read_events(!x11 || x11->events_waiting() || input_.pads_open());
  events_read_ = false;
  take_events();
  const virtual_time::Nanoseconds wall = wall_now();
  input_.repeat_held_key(machine_->now(), wall);
  if (stop_signal_received()) quit_requested_ = true;
  sound_.feed(machine_->speaker().signal(), machine_->now());
  present();
  if (title_message_.expired(wall)) show_title();
}

void SdlBackend::handle_event(const SDL_Event& event) {
  if (!machine_) return;
  input_.handle(event, machine_->now(), wall_now());
  const WindowRequests asked = input_.take_requests();
  if (asked.quit) quit_requested_ = true;
  if (asked.pause_changed) show_title();
  if (asked.screenshot) take_screenshot();
  if (asked.read_board && read_board_) read_board_();
  if (asked.toggle_full_screen) window_.toggle_full_screen();
  if (asked.redraw) {
    window_.redraw();
    present();
  }
}

void SdlBackend::present() {
  if (machine_) window_.present(machine_->screen(), wall_now());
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
  window_.set_title(window_title_text(input_.paused(), title_message_.text()));
}

void SdlBackend::hold_while_paused() {
  if (!input_.paused() || !window_.is_open() || !machine_) return;
  // Virtual time stands still: nothing moves, nothing sounds, and the
  // window sleeps until an event comes.
  sound_.hold(true);
  show_title();
  window_.redraw();
  present();
  while (input_.paused()) {
    if (stop_signal_received()) quit_requested_ = true;
    if (quit_requested_) break;  // closing while paused ends the game as ever
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, 250) == 1) handle_event(event);
  }
  input_.end_pause();
  sound_.hold(false);
  pacer_.start(machine_->now(), wall_now());
  show_title();
}

}  // namespace botnim::sdl
