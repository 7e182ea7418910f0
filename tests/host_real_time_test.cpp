// The real-time core's own rules, on a platform of the test's: a wall clock
// that moves only when the core naps, and key events handed in by the test.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "hosts/common/platform.h"
#include "hosts/common/real_time_host.h"
#include "hosts/common/stop_signals.h"
#include "machine/machine.h"
#include "machine/services.h"

namespace botnim::host {
namespace {

constexpr WallDuration ms = 1'000'000;

class QuietPlatform : public Platform {
 public:
  bool open(Machine&) override { return true; }
  void close() override {}
  bool is_open() const override { return true; }
  void print(std::string_view) override {}
  std::uint32_t clock_seconds() override { return 0; }
  WallTime wall_now() override { return wall; }
  void nap(WallDuration duration, RealTimeHost&) override { wall += duration; }
  void take_events(RealTimeHost&) override {}
  void paint(const CgaScreen&, const Frame&, WallTime) override {}
  void feed_sound(Machine&, virtual_time::Nanoseconds) override {}
  bool sound_running(const Machine&) const override { return false; }
  void show_paused(bool paused) override { shown_paused = paused; }
  WallTime wall = 1000 * ms;
  bool shown_paused = false;
};

KeyDown key_at(std::uint16_t place) {
  KeyDown key;
  key.place = place;
  return key;
}

class RealTimeCore : public ::testing::Test {
 protected:
  void SetUp() override {
    clear_stop_signal();
    ASSERT_TRUE(core_.open_display(machine_));
  }
  void TearDown() override { clear_stop_signal(); }
  // The codes the program would read now, one poll after another.
  std::string read_all() {
    std::string codes;
    for (int i = 0; i < 64; ++i) {
      core_.poll_keys(machine_);
      while (!machine_.keys().empty()) {
        codes += static_cast<char>(machine_.keys().pop_code());
        core_.key_read(machine_);
      }
      machine_.spend(virtual_time::from_milliseconds(1));
    }
    return codes;
  }
  void type(char c) {
    core_.key_down(key_at(usage::a), false, RealTimeHost::OwnKey::none, std::string(1, c).c_str());
    core_.key_up(usage::a);
  }
  QuietPlatform platform_;
  RealTimeHost core_{platform_, optionsWithPause()};
  Machine machine_{core_};
  static RealTimeHost::Options optionsWithPause() {
    RealTimeHost::Options options;
    options.pause_on_focus_loss = true;
    return options;
  }
};

// A PC's keyboard buffer holds 15 keys typed ahead; the rest are lost.
TEST_F(RealTimeCore, FifteenKeysTypedAheadAreKeptInOrder) {
  for (char c = 'a'; c <= 't'; ++c) type(c);
  EXPECT_EQ(read_all(), "abcdefghijklmno");
}

// Text that follows a key down types; after a key that gave its own codes,
// or the system's repeat of a held key, it types nothing.
TEST_F(RealTimeCore, TextTypesOnceForTheKeyItFollows) {
  EXPECT_EQ(core_.key_down(key_at(usage::a)), KeyAction::Kind::text_follows);
  core_.text("a");
  core_.key_down(key_at(usage::enter));
  core_.text("\r");  // Enter gave its code already
  core_.key_down(key_at(usage::a), /*system_repeat=*/true);
  core_.text("a");  // the system's repeat types nothing
  EXPECT_EQ(read_all(), "a\r");
}

// Losing the focus pauses (when asked to); while paused a lone modifier
// changes nothing, any other key resumes and the game never sees it.
TEST_F(RealTimeCore, APauseEndsOnAKeyTheGameNeverSees) {
  core_.focus_lost();
  EXPECT_TRUE(core_.paused());
  EXPECT_TRUE(platform_.shown_paused);
  core_.key_down(key_at(usage::left_shift));
  EXPECT_TRUE(core_.paused());
  core_.key_down(key_at(usage::a), false, RealTimeHost::OwnKey::none, "a");
  EXPECT_FALSE(core_.paused());
  EXPECT_FALSE(platform_.shown_paused);
  EXPECT_EQ(read_all(), "");
}

// A held pad button repeats like a held key until it is let go.
TEST_F(RealTimeCore, APadButtonRepeatsUntilReleased) {
  core_.pad_changes({{.key_id = 1000, .down = true, .codes = KeyCodes::character('2')}});
  for (int i = 0; i < 20; ++i) {  // 0.8 s held: the first repeat at 0.5 s, then every 0.1 s
    platform_.wall += 40 * ms;
    machine_.spend(virtual_time::from_milliseconds(40));
  }
  core_.pad_changes({{.key_id = 1000, .down = false, .codes = {}}});
  for (int i = 0; i < 20; ++i) {
    platform_.wall += 40 * ms;
    machine_.spend(virtual_time::from_milliseconds(40));
  }
  const std::string read = read_all();
  EXPECT_GE(read.size(), 3u) << read;
  EXPECT_LE(read.size(), 5u) << read;
  EXPECT_EQ(read.find_first_not_of('2'), std::string::npos) << read;
}

// A close ends the run at the first look at the keyboard a whole number of
// milliseconds after the last key was read, never before.
TEST_F(RealTimeCore, ACloseEndsAtAWholeMillisecondAfterTheLastRead) {
  type('x');
  EXPECT_EQ(read_all().substr(0, 1), "x");
  const virtual_time::Nanoseconds read_at = core_.key_delivery().last_read();
  machine_.spend(virtual_time::from_milliseconds(3) / 2);  // half a millisecond past a whole one
  const virtual_time::Nanoseconds closed_at = machine_.now();
  core_.close_requested();
  bool stopped = false;
  virtual_time::Nanoseconds stopped_at = 0;
  for (int i = 0; i < 100 && !stopped; ++i) {
    try {
      core_.poll_keys(machine_);
      machine_.spend(100'000);  // 0.1 ms a look
    } catch (const MachineStop& stop) {
      EXPECT_EQ(stop.reason, MachineStop::Reason::quit_requested);
      stopped = true;
      stopped_at = machine_.now();
    }
  }
  ASSERT_TRUE(stopped);
  const std::int64_t whole_ms = (closed_at - read_at + 999'999) / 1'000'000;
  EXPECT_EQ(core_.wait_before_stop_ms(), whole_ms);
  const virtual_time::Nanoseconds stop_at = read_at + virtual_time::from_milliseconds(whole_ms);
  EXPECT_GE(stopped_at, stop_at);
  EXPECT_LT(stopped_at, stop_at + 200'000);
}

// Without the option, losing the focus only lets go of the held key.
TEST(RealTimeCoreUnpaused, LosingTheFocusDoesNotPauseUnlessAsked) {
  QuietPlatform platform;
  RealTimeHost core(platform, RealTimeHost::Options());
  Machine machine(core);
  ASSERT_TRUE(core.open_display(machine));
  core.focus_lost();
  EXPECT_FALSE(core.paused());
  EXPECT_FALSE(platform.shown_paused);
}

// A scripted run past its bound stops there.
TEST(RealTimeCoreScripted, StopsAtItsTimeLimit) {
  QuietPlatform platform;
  RealTimeHost::Options options;
  options.script = KeyScript{};
  options.paced = false;
  options.time_limit_ms = 50;
  RealTimeHost core(platform, options);
  Machine machine(core);
  ASSERT_TRUE(core.open_display(machine));
  machine.spend(virtual_time::from_milliseconds(50));
  EXPECT_THROW(machine.spend(1), MachineStop);
}

}  // namespace
}  // namespace botnim::host
