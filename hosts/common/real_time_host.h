#pragma once
// The real-time host: the machine's backend for every host that runs the
// program against a wall clock (the window, the page, the test host),
// written once over a Platform (platform.h). It paces virtual time to the
// wall (Pacer), shows the frames that are due with only what changed in them
// (FramePipeline), feeds the sound, turns the platform's key events into PC
// codes (key_translation.h) that repeat while held (Typematic) and reach
// the program as a key script's keys would (KeyDelivery, so a game played
// live replays exactly), pauses, and ends the run when asked to quit or on
// SIGINT, SIGTERM or SIGHUP (stop_signals.h). A scripted run plays a key
// script instead of live keys (ScriptedKeys), as the headless machine does.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/common/frame_pipeline.h"
#include "hosts/common/key_delivery.h"
#include "hosts/common/key_translation.h"
#include "hosts/common/pacer.h"
#include "hosts/common/pad_tracker.h"
#include "hosts/common/platform.h"
#include "hosts/common/scripted_keys.h"
#include "hosts/common/typematic.h"
#include "machine/machine.h"

namespace botnim::host {

class RealTimeHost : public Backend, private PacingHost {
 public:
  struct Options {
    std::optional<KeyScript> script;            // a scripted run
    std::uint32_t clock_seconds = 0;            // the scripted run's clock
    bool paced = true;                          // false: a scripted run as fast as it goes
    std::optional<std::int64_t> time_limit_ms;  // a scripted run stops there
    bool pause_on_focus_loss = false;
  };
  RealTimeHost(Platform& platform, Options options);

  // Backend
  bool open_display(Machine& machine) override;
  void close_display(Machine& machine) override;
  void print_to_terminal(std::string_view text) override;
  std::uint32_t clock_seconds() override;
  void poll_keys(Machine& machine) override;
  void wait_for_key(Machine& machine) override;
  void key_read(Machine& machine) override;
  void time_advanced(Machine& machine) override;

  // The platform's events. A key went down at `key.place`; `system_repeat`
  // when it is the system's own repeat of a held key; `own` when it is one
  // the host keeps for itself; `text` the characters it types when the
  // platform knows them with the key (the page), or null when they follow
  // as text() (SDL). Gives what it did.
  enum class OwnKey { none, pause, screenshot, read_board, volume_down, volume_up };
  KeyAction::Kind key_down(const KeyDown& key, bool system_repeat = false,
                           OwnKey own = OwnKey::none, const char* text = nullptr);
  void key_up(int place);
  // Text typed by the last key down.
  void text(std::string_view utf8);
  // A game pad's buttons went down or up (pad_tracker.h): a press gives its
  // codes as a key does, and repeats while held.
  void pad_changes(const std::vector<PadChange>& changes);
  // The window lost the keyboard: no key is held any more.
  void focus_lost();
  // The player closed the window (or the system asked the program to end).
  void close_requested() { quit_requested_ = true; }
  // The picture was lost (a resize, an expose): the next frame is whole.
  void redraw() { frames_.redraw(); }
  // Shows the screen as it stands now, whole.
  void present_now();

  bool paused() const { return paused_; }
  // The keys the program was given so far, as a key script's keys.
  const KeyDelivery& key_delivery() const { return delivery_; }
  // What the clock read when the program first asked (its seed).
  std::optional<std::uint32_t> clock_read() const { return clock_read_; }
  // After a close or a signal: the whole milliseconds from the last key read
  // to the end of the run.
  std::int64_t wait_before_stop_ms() const;
  // Whether the last text printed ended its line.
  bool terminal_line_open() const { return terminal_line_open_; }

 private:
  // PacingHost
  WallTime wall_now() override { return platform_.wall_now(); }
  void nap(WallDuration duration) override { platform_.nap(duration, *this); }
  void service() override;
  bool stopping() override;
  WakeTimes wake_times() override;
  bool keys_ready(Machine& machine) override;
  std::optional<WallDuration> longest_busy_spell() const override {
    return platform_.longest_busy_spell();
  }

  void present();
  void stop_if_asked();
  void hold_while_paused();
  void pause();
  void end_pause();
  void arrived(KeyCodes codes);

  Platform& platform_;
  Options options_;
  std::optional<ScriptedKeys> script_;
  Machine* machine_ = nullptr;
  Pacer pacer_;
  FramePipeline frames_;
  Typematic typematic_;
  KeyDelivery delivery_;
  // Text that follows a key down belongs to it only when that key types
  // characters; the system's repeats and keys turned into codes here must
  // not type a second time.
  bool accept_text_ = true;
  std::optional<int> text_key_;
  bool paused_ = false;
  bool quit_requested_ = false;
  // The virtual time at which a requested quit ends the run: at the first
  // look at the keyboard a whole number of milliseconds after the last key
  // was read, as a replay of the recording ends.
  std::optional<virtual_time::Nanoseconds> stop_at_;
  std::optional<std::uint32_t> clock_read_;
  bool terminal_line_open_ = false;
};

}  // namespace botnim::host
