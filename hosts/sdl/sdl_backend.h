#pragma once
// The real window as the machine's backend: the real-time core
// (hosts/common/real_time_host.h) over SDL's platform calls. SdlPlatform is
// the CGA screen in an SDL2 window (SdlWindow), the window's events as the
// core's neutral key events and requests, and the PC speaker's sound
// (SdlSound); the core does the rest.
#include <SDL.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "hosts/common/platform.h"
#include "hosts/common/real_time_host.h"
#include "hosts/sdl/event_reads.h"
#include "hosts/sdl/sdl_pads.h"
#include "hosts/sdl/sdl_sound.h"
#include "hosts/sdl/sdl_window.h"
#include "hosts/sdl/title_message.h"
#include "hosts/sdl/window_extras.h"
#include "hosts/sdl/window_state.h"
#include "machine/machine.h"

namespace botnim::sdl {

class SdlPlatform : public host::Platform {
 public:
  explicit SdlPlatform(const WindowExtras& extras) : extras_(extras), volume_(extras.volume) {}
  ~SdlPlatform() override { close(); }
  SdlPlatform(const SdlPlatform&) = delete;
  SdlPlatform& operator=(const SdlPlatform&) = delete;

  bool open(Machine& machine) override;
  void close() override;
  bool is_open() const override { return window_.is_open(); }
  void print(std::string_view text) override;
  std::uint32_t clock_seconds() override;
  host::WallTime wall_now() override;
  void nap(host::WallDuration duration, host::RealTimeHost& host) override;
  void take_events(host::RealTimeHost& host) override;
  bool ready_to_paint(host::WallTime wall) override { return window_.ready_to_paint(wall); }
  void paint(const CgaScreen& screen, const host::Frame& frame, host::WallTime wall) override {
    window_.paint(screen, frame, wall);
  }
  void feed_sound(Machine& machine, virtual_time::Nanoseconds at_wall) override;
  bool sound_running(const Machine& machine) const override {
    return sound_.running(machine.speaker().signal());
  }
  void hold_sound(bool held) override { sound_.hold(held); }
  void show_paused(bool paused) override;
  void screenshot(const CgaScreen& screen) override;
  void toggle_full_screen() override { window_.toggle_full_screen(); }
  void read_board() override {
    if (read_board_) read_board_();
  }
  // Ten steps from silence to full; the title says where it stands.
  void change_volume(int steps) override;
  // The sound's volume (0-100): the extras' at first, then as F9 and F10
  // leave it.
  int volume() const { return volume_; }
  // What the B key does (the window's own key): read the board aloud.
  void set_read_board(std::function<void()> read_board) { read_board_ = std::move(read_board); }
  void serviced(host::WallTime wall) override;

  // The window's size and full-screen state when it closed; unset when no
  // window was open.
  std::optional<WindowState> window_state_at_close() const { return state_at_close_; }
  const SdlSound& sound() const { return sound_; }

 private:
  void read_events(bool something_came);
  void handle_event(const SDL_Event& event, host::RealTimeHost& host);
  void show_title();

  WindowExtras extras_;
  int volume_;
  const std::filesystem::path* game_directory_ = nullptr;
  SdlWindow window_;
  SdlSound sound_;
  SdlPads pads_;  // the game pads, read with the keyboard (started with the window)
  // A nap has just read the display's queue into SDL's.
  bool events_read_ = false;
  EventReads event_reads_;
  bool paused_ = false;
  TitleMessage title_message_;
  std::optional<WindowState> state_at_close_;
  std::function<void()> read_board_;
};

// The platform, made before the core that uses it.
struct SdlPlatformHolder {
  explicit SdlPlatformHolder(const WindowExtras& extras) : platform(extras) {}
  SdlPlatform platform;
};

class SdlBackend : private SdlPlatformHolder, public host::RealTimeHost {
 public:
  // How the window opens and behaves (window_extras.h).
  explicit SdlBackend(const WindowExtras& extras = {});
  ~SdlBackend() override { platform.close(); }
  SdlBackend(const SdlBackend&) = delete;
  SdlBackend& operator=(const SdlBackend&) = delete;

  std::optional<WindowState> window_state_at_close() const {
    return platform.window_state_at_close();
  }
  // Whether there is a sound device (false: the game plays silently), and
  // whether it is open, which it is only while sound is being made.
  bool has_sound() const { return platform.sound().available(); }
  bool sound_device_open() const { return platform.sound().device_open(); }
  void set_read_board(std::function<void()> read_board) {
    platform.set_read_board(std::move(read_board));
  }
};

}  // namespace botnim::sdl
