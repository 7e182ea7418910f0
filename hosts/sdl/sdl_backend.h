#pragma once
// The real window: the CGA screen in an SDL2 window, the keyboard, the PC
// speaker's sound on the sound device, and wall-clock pacing of the virtual
// clock. The program runs on one thread; the window does its work whenever
// virtual time passes and while the program waits for a key.
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hosts/common/audio_feed.h"
#include "hosts/common/frame_gate.h"
#include "hosts/common/pacer.h"
#include "hosts/common/typematic.h"
#include "hosts/sdl/event_reads.h"
#include "hosts/sdl/frame_painter.h"
#include "hosts/sdl/key_delivery.h"
#include "hosts/sdl/shown_path.h"
#include "hosts/sdl/title_message.h"
#include "hosts/sdl/window_extras.h"
#include "hosts/sdl/window_icon.h"
#include "hosts/sdl/window_keys.h"
#include "hosts/sdl/window_state.h"
#include "machine/machine.h"

namespace botnim::sdl {

using host::AudioFeed;
using host::AudioSink;
using host::FrameGate;
using host::KeyCodes;
using host::Pacer;
using host::PacingHost;
using host::Typematic;
using host::WakeTimes;

class X11Presenter;

class SdlBackend : public Backend, private PacingHost, private AudioSink {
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
  // The keys the program was given so far, as a key script's keys.
  const KeyDelivery& key_delivery() const { return delivery_; }
  // What the clock read when the program first asked (its seed).
  std::optional<std::uint32_t> clock_read() const { return clock_read_; }
  // After a close or a signal: the whole milliseconds from the last key read
  // to the end of the run.
  std::int64_t wait_before_stop_ms() const;
  bool paused() const { return paused_; }
  // The window's size and full-screen state when it closed; unset when no
  // window was open.
  std::optional<WindowState> window_state_at_close() const { return state_at_close_; }

  // Whether there is a sound device (false: the game plays silently). It
  // is open only while sound is being made (AudioFeed::sounding).
  bool has_sound() const { return sound_available_; }
  bool sound_device_open() const { return audio_device_ != 0; }
  // Whether the last text printed to the terminal ended its line.
  bool terminal_line_open() const { return terminal_line_open_; }
  // Everything printed to the terminal.
  const std::string& terminal_text() const { return terminal_text_; }
  // Asks the program to end, as closing the window does.
  void request_quit() { quit_requested_ = true; }

 private:
  // PacingHost
  virtual_time::Nanoseconds wall_now() override;
  void nap(virtual_time::Nanoseconds duration) override;
  void service() override;
  bool stopping() override;
  WakeTimes wake_times() override;
  // AudioSink
  std::int64_t queued_samples() override;
  void queue(std::span<const std::int16_t> samples) override;

  void open_sound();
  bool open_sound_device();
  void close_sound_device();
  void read_events(bool something_came);
  void take_events();
  void shut_down();
  void handle_event(const SDL_Event& event);
  void handle_key_down(const SDL_KeyboardEvent& key);
  void push_codes(KeyCodes codes);
  void present(bool even_if_unchanged);
  bool frame_waiting() const;
  void paint_unusual_surface();
  void toggle_full_screen();
  void take_screenshot();
  void hold_while_paused();
  void show_title();
  void feed_sound();
  void stop_if_asked();

  Machine* machine_ = nullptr;
  bool video_started_ = false;
  SDL_Window* window_ = nullptr;
  // The window's own pixels, as SDL gave them for the last frame.
  SDL_Surface* surface_ = nullptr;
  FramePainter painter_;
  // Presents through X11 shared memory without a round trip, where it can.
  std::unique_ptr<X11Presenter> x11_;
  bool sound_available_ = false;
  SDL_AudioDeviceID audio_device_ = 0;
  std::optional<AudioFeed> audio_feed_;
  Pacer pacer_;
  Typematic typematic_;
  std::vector<std::uint32_t> frame_;  // the screen at 1x, for surfaces not of 32 bits

  std::uint64_t presented_changes_ = 0;
  bool frame_presented_ = false;
  bool redraw_needed_ = false;
  FrameGate frame_gate_;
  // Text input that follows a key-down belongs to it only when that key
  // types characters; the system's repeats and the keys turned into codes
  // here must not type a second time.
  bool accept_text_ = true;
  std::optional<SDL_Scancode> text_key_;
  // A nap has just read the display's queue into SDL's.
  bool events_read_ = false;
  EventReads event_reads_;
  bool quit_requested_ = false;
  // The virtual time at which a requested quit ends the run: at the first
  // look at the keyboard a whole number of milliseconds after the last key
  // was read, as a replay of the recording ends.
  std::optional<virtual_time::Nanoseconds> stop_at_;
  KeyDelivery delivery_;
  std::optional<std::uint32_t> clock_read_;
  WindowExtras extras_;
  WindowSize windowed_size_;  // the size out of full screen
  std::optional<WindowState> state_at_close_;
  bool paused_ = false;
  TitleMessage title_message_;
  bool terminal_line_open_ = false;
  std::string terminal_text_;
};

}  // namespace botnim::sdl
