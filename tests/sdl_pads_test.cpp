// Game pads in the window, through SDL's virtual joysticks on the dummy
// video driver: pads plugged in and pulled out while the program runs,
// several at once, a held button repeating like a key, and a whole game
// played by pad alone whose recording the headless runner replays to the
// same end screen.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>

#include "hosts/common/key_script.h"
#include "hosts/common/key_script_writer.h"
#include "hosts/common/recording_file.h"
#include "hosts/common/stop_signals.h"
#include "hosts/sdl/recording_backend.h"
#include "hosts/sdl/sdl_backend.h"
#include "machine/machine.h"
#include "machine/services.h"
#include "shell/program.h"
#include "shell/program_state.h"
#include "tools/replay/replay.h"

namespace botnim::sdl {
namespace {

namespace fs = std::filesystem;
constexpr virtual_time::Nanoseconds ms = 1'000'000;

// A pad as SDL's virtual joystick driver makes one: the standard buttons and
// axes in SDL's own order, so SDL maps it as a game controller.
class VirtualPad {
 public:
  VirtualPad() {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Botling test pad";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    EXPECT_GE(index, 0) << SDL_GetError();
    joystick_ = index >= 0 ? SDL_JoystickOpen(index) : nullptr;
    EXPECT_NE(joystick_, nullptr) << SDL_GetError();
    if (joystick_) id_ = SDL_JoystickInstanceID(joystick_);
  }
  ~VirtualPad() { unplug(); }
  void set(SDL_GameControllerButton button, bool down) {
    if (joystick_) SDL_JoystickSetVirtualButton(joystick_, button, down ? 1 : 0);
  }
  void set_axis(SDL_GameControllerAxis axis, Sint16 value) {
    if (joystick_) SDL_JoystickSetVirtualAxis(joystick_, axis, value);
  }
  // Whether SDL has the button down, as the events it made so far say.
  bool seen_down(SDL_GameControllerButton button) const {
    return joystick_ && SDL_JoystickGetButton(joystick_, button) != 0;
  }
  void unplug() {
    if (!joystick_) return;
    SDL_JoystickClose(joystick_);
    joystick_ = nullptr;
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
      if (SDL_JoystickGetDeviceInstanceID(i) == id_) SDL_JoystickDetachVirtual(i);
  }

 private:
  SDL_Joystick* joystick_ = nullptr;
  SDL_JoystickID id_ = -1;
};

class SdlPadsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The dummy driver's window never has the focus, without which SDL
    // keeps a pad's events from the program, as it keeps the keyboard's.
    setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
    host::clear_stop_signal();
  }
  void TearDown() override {
    host::clear_stop_signal();
    SDL_Quit();
  }
};

// The codes the game finds waiting, read as the program reads them (a key
// arrives at the first whole millisecond after the read before it).
std::string keys_waiting() {
  machine().spend(2 * ms);
  std::string read;
  while (key_waiting()) {
    const int code = read_key();
    if (!read.empty()) read += ' ';
    read += std::to_string(code);
  }
  return read;
}

// The next keys the game finds, letting virtual time pass until some come
// (a loaded machine may take its events in late), or none after 5 s.
std::string next_keys() {
  for (int i = 0; i < 50; ++i) {
    machine().spend(100 * ms);
    const std::string read = keys_waiting();
    if (!read.empty()) return read;
  }
  return "";
}

TEST_F(SdlPadsTest, PadsPluggedInAndOutWhileTheProgramRuns) {
  SdlBackend window;
  Machine machine(window);
  MachineScope scope(machine);
  ASSERT_EQ(enter_graphics_mode(), 1);

  auto first = std::make_unique<VirtualPad>();
  first->set(SDL_CONTROLLER_BUTTON_A, true);
  EXPECT_EQ(next_keys(), "13") << "A is Enter";
  first->set(SDL_CONTROLLER_BUTTON_A, false);

  // A second pad plays alongside: a shoulder held turns up into 5.
  VirtualPad second;
  second.set(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, true);
  second.set(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
  EXPECT_EQ(next_keys(), "53");
  second.set(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, false);
  second.set(SDL_CONTROLLER_BUTTON_DPAD_UP, false);
  first->set_axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 30000);
  EXPECT_EQ(next_keys(), "43") << "the right trigger is +";
  first->set_axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0);

  // Held, the first pad's right repeats as a held key does (after half a
  // second, ten times a second), until the pad is pulled out.
  first->set(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
  std::string held;
  for (int i = 0; i < 50 && std::count(held.begin(), held.end(), '5') < 4; ++i)
    held += next_keys() + " ";
  EXPECT_GE(std::count(held.begin(), held.end(), '5'), 4) << "repeats of 2 (code 50): " << held;
  first.reset();  // pulled out with the button still down
  // Repeats already due may still come while the window takes the news in.
  for (int quiet = 0, i = 0; quiet < 3 && i < 30; ++i) {
    machine.spend(100 * ms);
    quiet = keys_waiting().empty() ? quiet + 1 : 0;
  }
  for (int i = 0; i < 8; ++i) machine.spend(100 * ms);
  EXPECT_EQ(keys_waiting(), "") << "a pad pulled out stops repeating";

  // The pad left still plays.
  second.set(SDL_CONTROLLER_BUTTON_B, true);
  EXPECT_EQ(next_keys(), "27") << "B is ESC";
  restore_start_mode();
}

// Presses the pad's buttons whenever the game has read the key before, one
// step after another, and ends the run as SIGTERM does once the end
// screen has shown a while.
class PadPlayer : public Backend {
 public:
  struct Step {
    std::vector<SDL_GameControllerButton> buttons;  // held together
  };
  // `stop_on_end_screen`: end the run on the end screen (else the steps
  // end it).
  PadPlayer(RecordingBackend& inner, VirtualPad& pad, std::deque<Step> steps,
            bool stop_on_end_screen = true)
      : inner_(inner),
        pad_(pad),
        steps_(std::move(steps)),
        stop_on_end_screen_(stop_on_end_screen) {}

  bool open_display(Machine& m) override { return inner_.open_display(m); }
  void close_display(Machine& m) override { inner_.close_display(m); }
  void print_to_terminal(std::string_view t) override { inner_.print_to_terminal(t); }
  std::uint32_t clock_seconds() override { return inner_.clock_seconds(); }
  void poll_keys(Machine& m) override {
    play(m);
    inner_.poll_keys(m);
  }
  void wait_for_key(Machine& m) override {
    play(m);
    inner_.wait_for_key(m);
  }
  void key_read(Machine& m) override {
    inner_.key_read(m);
    if (m.keys().empty()) read_at_ = m.now();
  }
  void time_advanced(Machine& m) override {
    inner_.time_advanced(m);
    play(m);
  }
  std::optional<virtual_time::Nanoseconds> end_screen_at;

 private:
  void play(Machine& m) {
    const virtual_time::Nanoseconds now = m.now();
    if (!end_screen_at && m.text_cells().row(13).find("Press Any Key") != std::string::npos)
      end_screen_at = now;
    // A run that stalls ends (and fails on its keys) instead of hanging.
    if (now > 120'000 * ms && !stopped_) {
      stopped_ = true;
      std::raise(SIGTERM);
    }
    if (held_) {
      // Let go once SDL has seen the press (a loaded machine may take the
      // pad's events in late: a press let go before would be lost).
      if (now - pressed_at_ < 120 * ms) return;
      for (const auto b : held_->buttons)
        if (!pad_.seen_down(b)) return;
      for (const auto b : held_->buttons) pad_.set(b, false);
      released_ = held_->buttons;
      held_.reset();
      released_at_ = now;
      return;
    }
    if (!steps_.empty()) {
      // The next press once the game has read the last key, and that was
      // let go a while and SDL saw it.
      if (read_at_ < pressed_at_ || now - released_at_ < 150 * ms) return;
      for (const auto b : released_)
        if (pad_.seen_down(b)) return;
      held_ = steps_.front();
      steps_.pop_front();
      for (const auto b : held_->buttons) pad_.set(b, true);
      pressed_at_ = now;
      return;
    }
    if (stop_on_end_screen_ && end_screen_at && now - *end_screen_at > 1500 * ms && !stopped_) {
      stopped_ = true;
      std::raise(SIGTERM);
    }
  }

  RecordingBackend& inner_;
  VirtualPad& pad_;
  std::deque<Step> steps_;
  std::optional<Step> held_;
  std::vector<SDL_GameControllerButton> released_;
  virtual_time::Nanoseconds pressed_at_ = 0, released_at_ = 0, read_at_ = 0;
  bool stop_on_end_screen_;
  bool stopped_ = false;
};

using Buttons = std::vector<SDL_GameControllerButton>;
constexpr auto shoulder = SDL_CONTROLLER_BUTTON_LEFTSHOULDER;

// What a run played by pad alone recorded and the screen it ended on.
struct PadRun {
  std::string keys;  // the recorded keys, one space apart
  std::optional<KeyScript> script;
  CgaScreen screen;
  bool saw_end_screen = false;
};

PadRun play_by_pad(const fs::path& dir, std::deque<PadPlayer::Step> steps,
                   bool stop_on_end_screen) {
  fs::remove_all(dir);
  fs::create_directories(dir);
  for (const auto& entry : fs::directory_iterator(BOTNIM_PLAY_DIR))
    if (entry.path().extension() == ".BIN")
      fs::copy_file(entry.path(), dir / entry.path().filename());
  // The fastest speed, palette 2, marker 59: a game of seconds.
  if (std::FILE* config = std::fopen((dir / "CONFIG.BOT").c_str(), "wb")) {
    std::fwrite("\x01\x00\x02\x00\x3b\x00", 1, 6, config);
    std::fclose(config);
  }
  PadRun run;
  auto file = std::make_unique<host::RecordingFile>(dir / "game.keys");
  {
    SdlBackend window;
    RecordingBackend recorder(window, *file, "CONFIG.BOT");
    VirtualPad pad;
    PadPlayer player(recorder, pad, std::move(steps), stop_on_end_screen);
    Machine machine(player);
    machine.set_game_directory(dir);
    machine.set_file_overlay(&recorder);
    MachineScope scope(machine);
    ProgramState program;
    run_botling_nim(program);
    recorder.finish();
    EXPECT_TRUE(recorder.complete());
    run.saw_end_screen = player.end_screen_at.has_value();
    run.screen = machine.screen();
  }
  std::string text;
  if (std::FILE* in = std::fopen((dir / "game.keys").c_str(), "rb")) {
    char buffer[512];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) text.append(buffer, n);
    std::fclose(in);
  }
  KeyScriptError parse_error;
  run.script = parse_key_script(text, &parse_error);
  EXPECT_TRUE(run.script) << parse_error.message() << "\n" << text;
  if (run.script) {
    for (const auto& key : run.script->keys)
      run.keys += key_token(key.codes.size() == 2 ? KeyCodes::extended(key.codes[0], key.codes[1])
                                                  : KeyCodes::character(key.codes[0])) +
                  " ";
  }
  return run;
}

// Pixels of the run's last screen that the runner, replaying its recording,
// draws otherwise.
int differing_from_replay(const fs::path& dir, const PadRun& run) {
  if (!run.script) return -1;
  ReplayOptions options;
  options.directory = dir;
  options.keys = *run.script;
  options.clock_seconds = run.script->seed;
  const ReplayResult replayed = run_replay(options);
  int differing = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      differing += run.screen.pixel(x, y) != replayed.final_screen.pixel(x, y);
  return differing;
}

fs::path scratch(const char* name) {
  return fs::temp_directory_path() / (std::string(name) + std::to_string(::getpid()));
}

TEST_F(SdlPadsTest, AWholeGameByPadReplaysToTheSameEndScreen) {
  // Help and back; the next palette (6); then Player 1 takes row 1 (after
  // choosing the row again with X), Player 2 row 2, and Player 1 the last
  // row and wins. The run ends on the end screen.
  const fs::path dir = scratch("botnim_pad_game_");
  const PadRun run = play_by_pad(
      dir,
      {
          {Buttons{SDL_CONTROLLER_BUTTON_Y}},
          {Buttons{SDL_CONTROLLER_BUTTON_B}},
          {Buttons{SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, SDL_CONTROLLER_BUTTON_DPAD_RIGHT}},
          {Buttons{SDL_CONTROLLER_BUTTON_A}},
          {Buttons{SDL_CONTROLLER_BUTTON_DPAD_UP}},
          {Buttons{SDL_CONTROLLER_BUTTON_X}},
          {Buttons{SDL_CONTROLLER_BUTTON_DPAD_UP}},
          {Buttons{shoulder, SDL_CONTROLLER_BUTTON_DPAD_DOWN}},
          {Buttons{SDL_CONTROLLER_BUTTON_DPAD_RIGHT}},
          {Buttons{shoulder, SDL_CONTROLLER_BUTTON_DPAD_UP}},
          {Buttons{SDL_CONTROLLER_BUTTON_DPAD_DOWN}},
          {Buttons{SDL_CONTROLLER_BUTTON_DPAD_DOWN}},
      },
      true);
  EXPECT_TRUE(run.saw_end_screen) << "the game never reached its end screen";
  EXPECT_EQ(run.keys, "ext:59 ESC 6 ENTER 1 SPACE 1 7 2 5 3 3 ");
  EXPECT_EQ(differing_from_replay(dir, run), 0)
      << "pixels of the window's end screen the replay draws otherwise";
  fs::remove_all(dir);
}

TEST_F(SdlPadsTest, TheMenuOptionsACancelAndTheQuitByPad) {
  // Ability, Player 2 the computer and back, sound off; a game started with
  // Start, cancelled with B, the end screen left with A, the quit with Back. (The triggers' - and +
  // are the page test's and the mapping's: here they would only slow the run.)
  const fs::path dir = scratch("botnim_pad_menu_");
  const PadRun run = play_by_pad(dir,
                                 {
                                     {Buttons{shoulder, SDL_CONTROLLER_BUTTON_DPAD_UP}},
                                     {Buttons{SDL_CONTROLLER_BUTTON_DPAD_LEFT}},
                                     {Buttons{SDL_CONTROLLER_BUTTON_DPAD_LEFT}},
                                     {Buttons{shoulder, SDL_CONTROLLER_BUTTON_DPAD_DOWN}},
                                     {Buttons{SDL_CONTROLLER_BUTTON_START}},
                                     {Buttons{SDL_CONTROLLER_BUTTON_B}},
                                     {Buttons{SDL_CONTROLLER_BUTTON_A}},
                                     {Buttons{SDL_CONTROLLER_BUTTON_BACK}},
                                 },
                                 false);
  EXPECT_TRUE(run.saw_end_screen) << "the cancelled game showed no end screen";
  EXPECT_EQ(run.keys, "5 4 4 7 ENTER ESC ENTER ESC ");
  EXPECT_EQ(differing_from_replay(dir, run), 0)
      << "pixels of the window's last screen the replay draws otherwise";
  fs::remove_all(dir);
}

}  // namespace
}  // namespace botnim::sdl
