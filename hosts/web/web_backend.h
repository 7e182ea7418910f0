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
#include <string>
#include <vector>

#include "hosts/common/audio_feed.h"
#include "hosts/common/frame_pipeline.h"
#include "hosts/common/key_delivery.h"
#include "hosts/common/key_translation.h"
#include "hosts/common/pacer.h"
#include "hosts/common/pad_tracker.h"
#include "hosts/common/scripted_keys.h"
#include "hosts/common/typematic.h"
#include "hosts/web/replay_player.h"
#include "machine/machine.h"

namespace botnim::web {

class WebBackend : public Backend, private host::PacingHost, private host::AudioSink {
 public:
  struct Options {
    std::optional<KeyScript> script;            // a scripted run
    std::uint32_t clock_seconds = 0;            // the scripted run's clock
    bool paced = true;                          // false: a scripted run as fast as it goes
    std::optional<std::int64_t> time_limit_ms;  // a scripted run stops there
    SpeakerSound sound = SpeakerSound::modelled;
    // A game link's replay: the player's controls (seeks, pauses, speeds,
    // taking over), which outlive the run. May throw RestartReplay.
    ReplayPlayer* player = nullptr;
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

  // From the page: a key went down at `place` (a USB usage), being
  // `layout_letter` ('a'-'z' or 0) on the layout and typing `text` (UTF-8,
  // empty when it types nothing). Gives what it did (KeyAction::Kind).
  int key_down(const host::KeyDown& key, const char* text);
  void key_up(int place);
  // From the page: pad `pad` is now in `state`, or has gone.
  void pad_state(int pad, const host::PadSnapshot& state);
  void pad_gone(int pad);
  void focus_lost() { typematic_.release_all(); }
  // The page's sound setting, heard from the next samples made.
  void set_speaker_sound(SpeakerSound sound);
  SpeakerSound speaker_sound() const { return options_.sound; }
  // The keys the game was given in this run (taken in, to be delivered in
  // turn), as a recording writes them (key_script_writer.h), one space
  // apart: the page's tests read them.
  const std::string& keys_given() const { return keys_given_; }

  // The game of this run so far, as a key script that replays it: the
  // script's keys played (all of them while it plays alone), the player's
  // keys as delivered, the clock's seed and the wait since the last key
  // read. The settings read are the caller's to add.
  KeyScript game_so_far() const;

  // Whether a replay runs unseen to the moment sought: nothing is shown,
  // sounded or read aloud meanwhile.
  bool seeking() const { return seeking_; }
  // Shows the screen as it stands.
  void present_now() { present(true); }

 private:
  // PacingHost
  virtual_time::Nanoseconds wall_now() override;
  void nap(virtual_time::Nanoseconds duration) override;
  void service() override;
  bool stopping() override { return false; }
  host::WakeTimes wake_times() override;
  bool keys_ready(Machine& machine) override;
  std::optional<virtual_time::Nanoseconds> longest_busy_spell() const override;
  // AudioSink
  std::int64_t queued_samples() override;
  void queue(std::span<const std::int16_t> samples) override;

  // Shows a due frame (all of the screen: `whole`) and reads out what changed.
  void present(bool whole);
  // The wall clock, whatever the replay's speed.
  virtual_time::Nanoseconds real_now();
  // A game link's replay at each step of virtual time: seeks, pauses,
  // taking over.
  void replay_step(Machine& machine);
  void take_over(Machine& machine);
  // The script's keys put into the keyboard since the last look, for the
  // replay's timeline.
  void note_script_keys(Machine& machine);
  bool scripted() const { return script_ && !taken_over_; }
  // Whether sound is made: not while a replay is seeking, paused or faster
  // or slower than the game.
  bool sound_allowed() const;
  void feed_sound();
  void push_codes(host::KeyCodes codes);
  // The player's keys that are due, into the keyboard (key_delivery.h).
  void deliver_live_keys(Machine& machine);

  Options options_;
  std::optional<host::ScriptedKeys> script_;
  Machine* machine_ = nullptr;
  host::Pacer pacer_;
  host::Typematic typematic_;
  host::PadTracker pads_;
  std::optional<host::AudioFeed> audio_feed_;
  bool audio_was_running_ = false;
  bool quiet_ = false;                               // the feed is making no samples (silence)
  bool sounding_ = true;                             // the browser's audio must run
  std::optional<virtual_time::Nanoseconds> key_at_;  // wall time of the last key

  // The player's keys reach the program as a key script's would, so that
  // the game can be passed on as a link (Share) and replays exactly.
  host::KeyDelivery delivery_;
  std::optional<std::uint32_t> clock_read_;
  std::size_t script_keys_played_ = 0;  // before the player took over
  bool taken_over_ = false;             // a replay's player plays on with their own keys
  bool seeking_ = false;                // a replay runs unseen to the moment sought
  bool held_ = false;                   // a replay stands paused
  std::size_t keys_noted_ = 0;

  std::string keys_given_;
  std::vector<std::uint32_t> rgba_;  // the canvas's pixels as last drawn
  host::FramePipeline frames_;
};

}  // namespace botnim::web
