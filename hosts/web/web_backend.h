#pragma once
// The browser: the CGA screen on the page's canvas, the page's keyboard and
// on-screen keys, the PC speaker's sound through an AudioWorklet, and the
// window's pacing of the virtual clock. The program runs on the page's one
// thread; while virtual time runs ahead of the wall clock the host yields
// to the browser (an Asyncify nap that a key press ends early), and that is
// when frames are shown, keys arrive and the sound is fed.
//
// A scripted run plays a key script exactly as the headless machine does
// (the same keys at the same virtual times, so the same trace and sound),
// paced to the wall clock so it can be watched, or as fast as it goes.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "hosts/common/audio_feed.h"
#include "hosts/common/frame_gate.h"
#include "hosts/common/key_translation.h"
#include "hosts/common/pacer.h"
#include "hosts/common/scripted_keys.h"
#include "hosts/common/typematic.h"
#include "hosts/web/screen_text.h"
#include "machine/machine.h"
#include "machine/speaker_audio.h"

namespace botnim::web {

class WebBackend : public Backend, private host::AudioSink {
 public:
  struct Options {
    std::optional<KeyScript> script;  // a scripted run
    std::uint32_t clock_seconds = 0;  // the scripted run's clock
    bool paced = true;                // false: a scripted run as fast as it goes
  };
  explicit WebBackend(Options options);

  bool open_display(Machine& machine) override;
  void close_display(Machine& machine) override;
  void print_to_terminal(std::string_view text) override;
  std::uint32_t clock_seconds() override;
  void poll_keys(Machine& machine) override;
  void wait_for_key(Machine& machine) override;
  void key_read(Machine& machine) override;
  void time_advanced(Machine& machine) override;

  // The six bytes of CONFIG.BOT a quit would write now, from the program's
  // state (given by whoever composes the program).
  using SettingsSource = std::function<std::array<std::uint8_t, 6>()>;
  void set_live_settings(SettingsSource source) { live_settings_ = std::move(source); }

  // From the page: a key went down at `place` (a USB usage), being
  // `layout_letter` ('a'-'z' or 0) on the layout and typing `text` (UTF-8,
  // empty when it types nothing). Gives what it did (KeyAction::Kind).
  int key_down(const host::KeyDown& key, const char* text);
  void key_up(int place);
  void focus_lost() { typematic_.release_all(); }
  // The settings as the program holds them now, once it has read them (what
  // a quit would save).
  bool live_settings(std::uint8_t* six_bytes) const;

  ScreenText& screen_text() { return text_; }
  // Shows the screen as it stands and reads out what changed.
  void present_now() { present(true); }

 private:
  // AudioSink
  std::int64_t queued_samples() override;
  void queue(std::span<const std::int16_t> samples) override;

  virtual_time::Nanoseconds wall_now() const;
  void nap(virtual_time::Nanoseconds duration);
  void pace(Machine& machine);
  void service();
  void present(bool even_if_unchanged);
  struct Band {
    bool open = false;
    int top = 0, bottom = 0, left = 0, right = 0;
  };
  void draw_band(const Band& band);
  void feed_sound();
  void push_codes(host::KeyCodes codes);
  // How long a nap may last before something needs doing.
  virtual_time::Nanoseconds nap_bound(virtual_time::Nanoseconds wanted) const;

  Options options_;
  std::optional<host::ScriptedKeys> script_;
  Machine* machine_ = nullptr;
  SettingsSource live_settings_;
  host::Pacer pacer_;
  host::Typematic typematic_;
  std::optional<host::AudioFeed> audio_feed_;
  // A scripted run keeps the speaker's whole history for its sound file, so
  // its samples are made here without dropping what has been played.
  SpeakerAudio script_audio_;
  std::int64_t script_next_sample_ = 0;
  std::vector<std::int16_t> samples_;
  bool audio_was_running_ = false;
  bool quiet_ = false;    // the feed is making no samples (silence)
  bool sounding_ = true;  // the browser's audio must run

  ScreenText text_;
  std::vector<std::uint32_t> rgba_;  // the canvas's pixels as last drawn
  std::uint64_t presented_changes_ = 0;
  bool frame_presented_ = false;
  host::FrameGate frame_gate_;
  virtual_time::Nanoseconds last_yield_ = 0;
  virtual_time::Nanoseconds last_service_ = 0;
};

}  // namespace botnim::web
