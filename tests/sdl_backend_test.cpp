// The window backend on SDL's dummy video driver: events in, key codes out,
// quitting, the clock during waits, screenshots and silent play.
#include "hosts/sdl/sdl_backend.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "hosts/common/stop_signals.h"
#include "machine/machine.h"
#include "machine/services.h"

namespace botnim::sdl {
namespace {

constexpr virtual_time::Nanoseconds ms = 1'000'000;

class SdlBackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", audio_driver(), 1);
    host::clear_stop_signal();
    backend_ = std::make_unique<SdlBackend>();
    machine_ = std::make_unique<Machine>(*backend_);
    scope_ = std::make_unique<MachineScope>(*machine_);
    ASSERT_EQ(enter_graphics_mode(), 1);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
  void TearDown() override {
    restore_start_mode();
    scope_.reset();
    machine_.reset();
    backend_.reset();
    host::clear_stop_signal();
    SDL_Quit();
  }
  virtual const char* audio_driver() { return "dummy"; }

  static void push_key(SDL_Scancode scancode, SDL_Keycode key, Uint16 mod = 0, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.repeat = repeat;
    e.key.keysym.scancode = scancode;
    e.key.keysym.sym = key;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    SDL_PushEvent(&e);
  }
  static void push_text(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    SDL_strlcpy(e.text.text, text, sizeof e.text.text);
    SDL_PushEvent(&e);
  }
  static void push_quit() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
  }
  // Lets virtual time pass, so the window takes in its events.
  void pass_time(virtual_time::Nanoseconds t) { machine_->spend(t); }
  // Virtual time enough that the window naps and so takes in the events
  // pushed, however far behind wall time a slow (sanitizer) build runs; a
  // short stretch can fall within the pacer's slack and read no events.
  void let_events_in() { pass_time(100 * ms); }

  std::unique_ptr<SdlBackend> backend_;
  std::unique_ptr<Machine> machine_;
  std::unique_ptr<MachineScope> scope_;
};

TEST_F(SdlBackendTest, KeyEventsBecomeTheGamesCodesOnce) {
  push_key(SDL_SCANCODE_A, SDLK_a);  // types a character: the text follows
  push_text("a");
  push_key(SDL_SCANCODE_X, SDLK_x, KMOD_LALT);  // Alt+X: 0, 45, and its text is not typed
  push_text("x");
  push_key(SDL_SCANCODE_A, SDLK_a, 0, 1);  // the system's own repeat is not a key
  push_text("a");
  push_key(SDL_SCANCODE_F1, SDLK_F1);
  push_key(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER);
  push_key(SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS);
  push_text("+");
  push_key(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT);  // Alt+Enter: full screen, no key
  push_key(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT);  // and back
  const int expected[] = {'a', 0, 45, 0, 59, 13, '+'};
  for (const int code : expected) EXPECT_EQ(read_key(), code);
  let_events_in();
  EXPECT_EQ(key_waiting(), 0);
}

// After a close or a signal the run ends at the first poll a whole number of
// milliseconds after the last key was read (as the recording's replay ends),
// so within a millisecond of virtual time: at most 50 polls of 20 us.
void expect_polls_end_within_a_millisecond(Machine& machine) {
  const virtual_time::Nanoseconds start = machine.now();
  try {
    for (int poll = 0; poll <= 51; ++poll) key_waiting();
    ADD_FAILURE() << "the polls after the close went on";
  } catch (const MachineStop& stop) {
    EXPECT_EQ(stop.reason, MachineStop::Reason::quit_requested);
    EXPECT_LE(machine.now() - start, 1 * ms + 20'000);
    EXPECT_LT(machine.now() % ms, 20'000);  // the first poll at or past a whole millisecond
  }
}

TEST_F(SdlBackendTest, ClosingTheWindowEndsTheNextPollOrWait) {
  push_quit();
  let_events_in();
  expect_polls_end_within_a_millisecond(*machine_);
  // Every later poll ends too, so no loop of the program can carry on.
  EXPECT_THROW(key_waiting(), MachineStop);
  EXPECT_THROW(read_key(), MachineStop);
}

void expect_signal_ends_the_run(int signal, Machine& machine) {
  std::raise(signal);
  // A long delay in progress is cut short, not slept to its end.
  const auto start = std::chrono::steady_clock::now();
  machine.spend(60'000 * ms);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  SCOPED_TRACE("signal " + std::to_string(signal));
  expect_polls_end_within_a_millisecond(machine);
}

TEST_F(SdlBackendTest, SigtermEndsTheProgramInOrder) {
  expect_signal_ends_the_run(SIGTERM, *machine_);
}

TEST_F(SdlBackendTest, SigintEndsTheProgramInOrder) {
  expect_signal_ends_the_run(SIGINT, *machine_);
}

// A closed terminal ends the game as SIGTERM does.
TEST_F(SdlBackendTest, SighupEndsTheProgramInOrder) {
  expect_signal_ends_the_run(SIGHUP, *machine_);
}

// A write to a pipe nobody reads fails instead of ending the process, and
// the run goes on.
TEST_F(SdlBackendTest, SigpipeIsIgnored) {
  std::raise(SIGPIPE);
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ::close(ends[0]);
  EXPECT_EQ(::write(ends[1], "x", 1), -1);
  EXPECT_EQ(errno, EPIPE);
  ::close(ends[1]);
  push_key(SDL_SCANCODE_6, SDLK_6);
  push_text("6");
  EXPECT_EQ(read_key(), '6');
}

TEST_F(SdlBackendTest, VirtualTimeKeepsStepWithTheWallClock) {
  // Set-up time (long under the sanitizers) leaves virtual time behind the
  // wall clock; the first wait catches that up, or forgives it, so the one
  // measured next starts in step.
  pass_time(300 * ms);
  // A busy wait lasts as long on the wall clock...
  const auto start = std::chrono::steady_clock::now();
  pass_time(60 * ms);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
  // ...and a wait for a key lets virtual time run with the wall clock.
  const virtual_time::Nanoseconds before = machine_->now();
  std::thread typist([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    push_key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
  });
  EXPECT_EQ(read_key(), 27);
  typist.join();
  EXPECT_GE(machine_->now() - before, 140 * ms);
}

TEST_F(SdlBackendTest, PrintScreenWritesAScreenshotTheGameNeverSees) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("botnim-window-shots-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  machine_->set_game_directory(dir);
  push_key(SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN);
  push_key(SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN);
  let_events_in();
  EXPECT_EQ(key_waiting(), 0);
  EXPECT_TRUE(std::filesystem::is_regular_file(dir / "botnim-0001.png"));
  EXPECT_TRUE(std::filesystem::is_regular_file(dir / "botnim-0002.png"));
  std::filesystem::remove_all(dir);
}

TEST_F(SdlBackendTest, SoundHistoryStaysSmallOverALongRun) {
  // Clicks for a third of a second: the played part is dropped, only the
  // few tens of milliseconds still queued for the device are kept.
  for (int i = 0; i < 300; ++i) {
    port_out(0x61, static_cast<std::uint8_t>((i & 1) ? 0x02 : 0x00));
    pass_time(ms);
  }
  EXPECT_LT(machine_->speaker().signal().segments().size(), 100u);
}

TEST_F(SdlBackendTest, TheSoundDeviceRunsOnlyWhileSoundIsMade) {
  ASSERT_TRUE(backend_->has_sound());
  // Silent for longer than the feed lingers: the device is shut.
  pass_time(host::AudioFeed::linger + 200 * ms);
  EXPECT_FALSE(backend_->sound_device_open());
  EXPECT_TRUE(backend_->has_sound());
  // A click opens it again at the window's next look at the sound. Under
  // load the last nap can leave virtual time behind the wall clock, and a
  // fixed 20 ms after the click then fall within the pacer's slack with no
  // look at all; a fifth of a second is still far short of the linger.
  port_out(0x61, 0x02);
  for (int step = 0; step < 200 && !backend_->sound_device_open(); ++step) pass_time(ms);
  EXPECT_TRUE(backend_->sound_device_open());
  port_out(0x61, 0x00);
  pass_time(20 * ms);
  EXPECT_TRUE(backend_->sound_device_open());
}

// Without a sound device the game still runs, silently, and the speaker's
// history is still dropped.
class SdlBackendWithoutSoundTest : public SdlBackendTest {
  const char* audio_driver() override { return "no-such-driver"; }
};

TEST_F(SdlBackendWithoutSoundTest, PlaysSilently) {
  EXPECT_FALSE(backend_->has_sound());
  for (int i = 0; i < 200; ++i) {
    port_out(0x61, static_cast<std::uint8_t>((i & 1) ? 0x02 : 0x00));
    pass_time(ms);
  }
  // The history is dropped whenever the window does its work, which a busy
  // machine may not have let it do in the last few milliseconds.
  let_events_in();
  EXPECT_LT(machine_->speaker().signal().segments().size(), 20u);
  push_key(SDL_SCANCODE_2, SDLK_2);
  push_text("2");
  EXPECT_EQ(read_key(), '2');
}

}  // namespace
}  // namespace botnim::sdl
