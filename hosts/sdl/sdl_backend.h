#pragma once
// The real window as the machine's backend: the CGA screen in an SDL2
// window (SdlWindow), the keyboard and window events (WindowInput), the PC
// speaker's sound (SdlSound), and wall-clock pacing of the virtual clock
// (host::Pacer). The program runs on one thread; the window does its work
// whenever virtual time passes and while the program waits for a key.
#include <SDL.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "hosts/common/pacer.h"
#include "hosts/sdl/event_reads.h"
#include "hosts/sdl/key_delivery.h"
#include "hosts/sdl/sdl_sound.h"
#include "hosts/sdl/sdl_window.h"
#include "hosts/sdl/title_message.h"
#include "hosts/sdl/window_extras.h"
#include "hosts/sdl/window_input.h"
#include "hosts/sdl/window_state.h"
#include "machine/machine.h"

namespace botnim::sdl {

class SdlBackend : public Backend, private host::PacingHost {
 public:
  SdlBackend();
  ~SdlBackend() override;
  SdlBackend(const SdlBackend&) = delete;
  SdlBackend& operator=(const SdlBackend&) = delete;

  bool open_display(Machine& machine) override;
  void close_display(Machine& machine) override;
  void print_to_terminal(std::string_view text) override;
  std::uint32_t clock_seconds() override;
  void poll_keys(Machine& machine) override;
  void wait_for_key(Machine& machine) override;
  void key_read(Machine& machine) override;
  void time_advanced(Machine& machine) override;

  // How the window opens and behaves (window_extras.h); before open_display.
  void set_extras(const WindowExtras& extras);
  // What the B key does (the window's own key): read the board aloud.
  void set_read_board(std::function<void()> read_board) { read_board_ = std::move(read_board); }
  // The keys the program was given so far, as a key script's keys.
  const KeyDelivery& key_delivery() const { return input_.delivery(); }
  // What the clock read when the program first asked (its seed).
  std::optional<std::uint32_t> clock_read() const { return clock_read_; }
  // After a close or a signal: the whole milliseconds from the last key read
  // to the end of the run.
  std::int64_t wait_before_stop_ms() const;
  // The window's size and full-screen state when it closed; unset when no
  // window was open.
  std::optional<WindowState> window_state_at_close() const { return state_at_close_; }

  // Whether there is a sound device (false: the game plays silently). It
  // is open only while sound is being made (AudioFeed::sounding).
  bool has_sound() const { return sound_.available(); }
  bool sound_device_open() const { return sound_.device_open(); }
  // Whether the last text printed to the terminal ended its line.
  bool terminal_line_open() const { return terminal_line_open_; }

 private:
  // PacingHost
  virtual_time::Nanoseconds wall_now() override;
  void nap(virtual_time::Nanoseconds duration) override;
  void service() override;
  bool stopping() override;
  host::WakeTimes wake_times() override;
  bool keys_ready(Machine& machine) override;

  void shut_down();
  void read_events(bool something_came);
  void take_events();
  void handle_event(const SDL_Event& event);
  void present();
  void take_screenshot();
  void hold_while_paused();
  void show_title();
  void stop_if_asked();

  Machine* machine_ = nullptr;
  SdlWindow window_;
  WindowInput input_;
  SdlSound sound_;
  host::Pacer pacer_;
  // A nap has just read the display's queue into SDL's.
  bool events_read_ = false;
  EventReads event_reads_;
  bool quit_requested_ = false;
  // The virtual time at which a requested quit ends the run: at the first
  // look at the keyboard a whole number of milliseconds after the last key
  // was read, as a replay of the recording ends.
  std::optional<virtual_time::Nanoseconds> stop_at_;
  std::optional<std::uint32_t> clock_read_;
  WindowExtras extras_;
  std::function<void()> read_board_;
  std::optional<WindowState> state_at_close_;
  TitleMessage title_message_;
  bool terminal_line_open_ = false;
};

}  // namespace botnim::sdl
