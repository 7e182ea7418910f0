#pragma once
// The browser as the machine's backend: the real-time core
// (hosts/common/real_time_host.h) over the page's platform calls. WebPlatform
// is the CGA screen on the page's canvas, the page's clock, the PC speaker's
// sound through an AudioWorklet, and naps as Asyncify sleeps, during which
// the browser shows frames and the page's keys arrive (they reach the core
// through the functions main exports to the page). The program runs on the
// page's one thread.
//
// A scripted run plays a key script exactly as the headless machine does
// (the same keys at the same virtual times, so the same trace and sound),
// paced to the wall clock so it can be watched, or as fast as it goes.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "hosts/common/audio_feed.h"
#include "hosts/common/pad_tracker.h"
#include "hosts/common/platform.h"
#include "hosts/common/real_time_host.h"
#include "machine/machine.h"

namespace botnim::web {

class WebPlatform : public host::Platform, private host::AudioSink {
 public:
  WebPlatform(bool scripted, bool paced) : scripted_(scripted), paced_(paced) {}

  bool open(Machine& machine) override;
  void close() override {}  // the canvas keeps the last screen the program drew
  bool is_open() const override { return machine_ != nullptr; }
  void print(std::string_view text) override;
  std::uint32_t clock_seconds() override;
  host::WallTime wall_now() override;
  // The page's keys come in while the page has its turn, during the nap.
  void nap(host::WallDuration duration, host::RealTimeHost& host) override;
  void take_events(host::RealTimeHost&) override {}
  void paint(const CgaScreen& screen, const host::Frame& frame, host::WallTime wall) override;
  void feed_sound(Machine& machine, virtual_time::Nanoseconds at_wall) override;
  bool sound_running(const Machine&) const override { return audio_was_running_ && sounding_; }
  void serviced(host::WallTime) override {
    if (presented_) presented_();
  }
  std::optional<host::WallDuration> longest_busy_spell() const override;

  // Called after every frame shown (and at every service while the screen
  // stands still): the page's read-aloud takes what changed there.
  void set_presented(std::function<void()> presented) { presented_ = std::move(presented); }

 private:
  // AudioSink
  std::int64_t queued_samples() override;
  void queue(std::span<const std::int16_t> samples) override;

  bool scripted_;
  bool paced_;
  Machine* machine_ = nullptr;
  std::optional<host::AudioFeed> audio_feed_;
  bool audio_was_running_ = false;
  bool quiet_ = false;    // the feed is making no samples (silence)
  bool sounding_ = true;  // the browser's audio must run
  std::function<void()> presented_;
  std::vector<std::uint32_t> rgba_;  // the canvas's pixels as last drawn
};

// The platform, made before the core that uses it.
struct WebPlatformHolder {
  WebPlatformHolder(bool scripted, bool paced) : platform(scripted, paced) {}
  WebPlatform platform;
};

class WebBackend : private WebPlatformHolder, public host::RealTimeHost {
 public:
  explicit WebBackend(Options options);

  void set_presented(std::function<void()> presented) {
    platform.set_presented(std::move(presented));
  }
  // From the page: a key went down, being `text` (UTF-8, empty when it types
  // nothing). Gives what it did (KeyAction::Kind).
  int key_down(const host::KeyDown& key, const char* text) {
    return static_cast<int>(RealTimeHost::key_down(key, false, OwnKey::none, text ? text : ""));
  }
  // From the page: pad `pad` is now in `state`, or has gone.
  void pad_state(int pad, const host::PadSnapshot& state) { pad_changes(pads_.update(pad, state)); }
  void pad_gone(int pad) { pad_changes(pads_.forget(pad)); }
  // The keys the game was given in this run, delivered or typed ahead, as a
  // recording writes them (key_script_writer.h), one space apart: the page's
  // tests read them.
  std::string keys_given() const;

 private:
  host::PadTracker pads_;
};

}  // namespace botnim::web
