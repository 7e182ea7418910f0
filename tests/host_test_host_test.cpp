// A host as a new one would be written: a platform of its own (a clock that
// moves only when it naps, keys typed at wall times, a canvas of its own)
// under the real-time core, and nothing else. It plays a whole game typed
// key by key to the end screen and is closed there; its canvas must show the
// runner's screen for the keys the core delivered, pixel for pixel.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "game_files_fixture.h"
#include "hosts/common/key_script_writer.h"
#include "hosts/common/platform.h"
#include "hosts/common/real_time_host.h"
#include "hosts/common/stop_signals.h"
#include "machine/machine.h"
#include "shell/program.h"
#include "tools/replay/replay.h"

namespace botnim {
namespace {

using host::WallDuration;
using host::WallTime;
constexpr WallDuration ms = 1'000'000;

class TestPlatform : public host::Platform {
 public:
  struct Typed {
    WallTime at;
    std::uint16_t place;
    const char* text;  // what it types, known with the key, as on the page
  };
  explicit TestPlatform(std::vector<Typed> typed) : typed_(std::move(typed)) {}

  bool open(Machine&) override { return open_ = true; }
  void close() override { open_ = false; }
  bool is_open() const override { return open_; }
  void print(std::string_view text) override { printed += text; }
  std::uint32_t clock_seconds() override { return 7; }
  WallTime wall_now() override { return wall_; }
  void nap(WallDuration duration, host::RealTimeHost& host) override {
    wall_ += duration;
    ++naps;
    take_events(host);
  }
  void take_events(host::RealTimeHost& host) override {
    while (next_ < typed_.size() && typed_[next_].at <= wall_) {
      const Typed& key = typed_[next_++];
      host::KeyDown down;
      down.place = key.place;
      host.key_down(down, false, host::RealTimeHost::OwnKey::none, key.text);
      host.key_up(key.place);
    }
    // Everything typed and the end screen reached: the player closes the window.
    if (next_ == typed_.size() && wall_ > typed_.back().at + 30'000 * ms) host.close_requested();
  }
  void paint(const CgaScreen& screen, const host::Frame& frame, WallTime) override {
    ++frames;
    for (const host::Rectangle& r : frame.changed)
      for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x)
          canvas[static_cast<std::size_t>(y * screen_width + x)] =
              frame.colours[screen.pixel(x, y)];
  }
  void feed_sound(Machine& machine, virtual_time::Nanoseconds) override {
    machine.speaker().signal().discard_before(machine.now());
  }
  bool sound_running(const Machine&) const override { return false; }

  std::array<Rgb, screen_width * screen_height> canvas{};
  std::string printed;
  int frames = 0;
  int naps = 0;

 private:
  bool open_ = false;
  WallTime wall_ = 1000 * ms;
  std::vector<Typed> typed_;
  std::size_t next_ = 0;
};

TEST(TestHost, PlaysATypedGameToTheRunnersEndScreen) {
  host::clear_stop_signal();
  testing::GameFilesDirectory files;
  files.write("CONFIG.BOT", {0x01, 0x00, 0x02, 0x00, 0x3B, 0x00});  // the fastest speed
  // Player 1 empties row 1, Player 2 row 2, Player 1 takes the last three.
  const std::vector<std::pair<std::uint16_t, const char*>> keys = {
      {host::usage::enter, ""},        {host::usage::digit_1, "1"},
      {host::usage::digit_1 + 6, "7"}, {host::usage::digit_1 + 1, "2"},
      {host::usage::digit_1 + 4, "5"}, {host::usage::digit_1 + 2, "3"},
      {host::usage::digit_1 + 2, "3"}};
  std::vector<TestPlatform::Typed> typed;
  for (std::size_t i = 0; i < keys.size(); ++i)
    typed.push_back({static_cast<WallTime>(2000 + 4000 * i) * ms, keys[i].first, keys[i].second});
  TestPlatform platform(typed);
  host::RealTimeHost core(platform, host::RealTimeHost::Options());
  Machine machine(core);
  machine.set_game_directory(files.path());
  ProgramState program;
  {
    MachineScope scope(machine);
    run_botling_nim(program);
  }
  // Paced by naps, not run flat out.
  EXPECT_GT(platform.naps, 100);
  EXPECT_GT(platform.frames, 10);

  // The runner, given what the core delivered, ends on the same screen.
  KeyRecording recording;
  recording.seed = core.clock_read();
  recording.keys = core.key_delivery().delivered();
  // The close ended the run a whole number of milliseconds after the last
  // read, as a replay of these keys with that wait ends.
  recording.trailing_wait_ms = core.wait_before_stop_ms();
  EXPECT_GT(recording.trailing_wait_ms, 0);
  ASSERT_EQ(recording.keys.size(), keys.size());
  KeyScriptError error;
  const auto script = parse_key_script(key_recording_text(recording), &error);
  ASSERT_TRUE(script) << error.message();
  testing::GameFilesDirectory replay_files;
  replay_files.write("CONFIG.BOT", {0x01, 0x00, 0x02, 0x00, 0x3B, 0x00});
  ReplayOptions options;
  options.directory = replay_files.path();
  options.keys = *script;
  options.clock_seconds = recording.seed;
  options.max_ms = 600'000;
  const ReplayResult replayed = run_replay(options);
  ASSERT_EQ(replayed.ending, ReplayResult::Ending::script_ended);

  // The canvas holds what the core last painted: the screen as the run
  // stopped, shown whole when the display closed.
  const auto colours = replayed.final_screen.colours();
  int differing = 0;
  for (int y = 0; y < screen_height; ++y)
    for (int x = 0; x < screen_width; ++x)
      if (!(platform.canvas[static_cast<std::size_t>(y * screen_width + x)] ==
            colours[replayed.final_screen.pixel(x, y)]))
        ++differing;
  EXPECT_EQ(differing, 0);
}

}  // namespace
}  // namespace botnim
