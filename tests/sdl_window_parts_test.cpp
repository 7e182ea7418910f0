// The window's parts that need no display: where the picture goes in the
// window, the size it opens at, screenshot names, when the display's queue
// is read, the B key and whether a screen reader runs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "hosts/common/platform.h"
#include "hosts/common/real_time_host.h"
#include "hosts/sdl/event_reads.h"
#include "hosts/sdl/letterbox.h"
#include "hosts/sdl/screen_reader.h"
#include "hosts/sdl/screenshot_name.h"
#include "hosts/sdl/sdl_keys.h"
#include "hosts/sdl/window_keys.h"
#include "hosts/sdl/window_size.h"
#include "machine/machine.h"

namespace botnim::sdl {
namespace {

TEST(SdlLetterbox, FitsFourByThreeCentredInAnyWindow) {
  struct Case {
    int w, h;
    Rectangle expected;
  } cases[] = {
      {640, 480, {0, 0, 640, 480}},        // exactly 4:3
      {960, 720, {0, 0, 960, 720}},        // 3x: each CGA pixel 3 wide, 3.6 tall
      {1920, 1080, {240, 0, 1440, 1080}},  // wide: bars left and right
      {800, 1000, {0, 200, 800, 600}},     // tall: bars above and below
      {1001, 751, {0, 0, 1001, 750}},      // odd sizes round down, never out of the window
      {321, 200, {27, 0, 266, 200}},
      {1, 1, {0, 0, 1, 1}},
      {0, 480, {0, 0, 0, 0}},  // a minimised window: nothing to draw
      {-5, 10, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const Rectangle r = letterbox(c.w, c.h);
    EXPECT_EQ(r, c.expected) << c.w << "x" << c.h;
    if (c.w > 0 && c.h > 0) {
      EXPECT_LE(r.x + r.w, c.w);
      EXPECT_LE(r.y + r.h, c.h);
    }
  }
}

TEST(SdlLetterbox, OpensAtTheLargestWholeScaleThatLeavesRoom) {
  struct Case {
    int w, h;
    WindowSize expected;
  } cases[] = {
      {1920, 1080, {960, 720}},  // 4x (1280x960) would fill the screen
      {2560, 1440, {1600, 1200}},   {3840, 2160, {2240, 1680}},
      {1366, 768, {640, 480}},      {640, 400, {320, 240}},  // small screens still get 1x
      {20000, 20000, {2560, 1920}},                          // never beyond 8x
      {0, 0, {320, 240}},
  };
  for (const Case& c : cases) EXPECT_EQ(opening_size(c.w, c.h), c.expected) << c.w << "x" << c.h;
}

TEST(SdlScreenshotName, TakesTheFirstFreeNumber) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("botnim-shots-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  EXPECT_EQ(next_screenshot_path(dir), dir / "botnim-0001.png");
  std::ofstream(dir / "botnim-0001.png") << "x";
  std::filesystem::create_directory(dir / "botnim-0002.png");
  std::filesystem::create_symlink(dir / "missing", dir / "botnim-0003.png");
  std::ofstream(dir / "botnim-0005.png") << "x";
  EXPECT_EQ(next_screenshot_path(dir), dir / "botnim-0004.png");
  std::filesystem::remove_all(dir);
}

// The display's queue is read when something came, and when nothing did,
// only once idle_read has passed since the last read of any kind.
TEST(SdlEventReads, ReadsWhenSomethingCameAndOtherwiseOnlyNowAndThen) {
  constexpr virtual_time::Nanoseconds ms = 1'000'000;
  constexpr virtual_time::Nanoseconds idle = EventReads::idle_read;
  EventReads reads;
  struct Step {
    virtual_time::Nanoseconds wall;
    bool came;
    bool read;
  };
  const Step steps[] = {
      {5 * ms, false, true},                // the first look always reads
      {10 * ms, false, false},              // nothing came, just read
      {20 * ms, true, true},                // something came: read at once
      {21 * ms, true, true},                // and again, however soon
      {21 * ms + idle - 1, false, false},   // still within idle_read of the last read
      {21 * ms + idle, false, true},        // idle_read passed: read anyway
      {21 * ms + idle + ms, false, false},  // counted from that read
      {21 * ms + 3 * idle, false, true},    // a long nap: read on waking
  };
  for (const Step& step : steps)
    EXPECT_EQ(reads.read_now(step.came, step.wall), step.read)
        << "at " << step.wall << " ns, something came: " << step.came;
}

// B is the window's: it asks for the board and never reaches the game,
// unless Ctrl or Alt is held; by its place (a Cyrillic layout's И) or by
// its letter (a layout that moves it).
TEST(SdlWindowInput, BReadsTheBoardAndTheGameNeverSeesIt) {
  struct Case {
    const char* what;
    SDL_Scancode place;
    SDL_Keycode symbol;
    Uint16 modifiers;
    bool reads_board;
  } cases[] = {
      {"B", SDL_SCANCODE_B, SDLK_b, KMOD_NONE, true},
      {"Shift+B", SDL_SCANCODE_B, SDLK_b, KMOD_LSHIFT, true},
      {"B's place, another letter there", SDL_SCANCODE_B, 0x438, KMOD_NONE, true},
      {"the letter b at another place", SDL_SCANCODE_N, SDLK_b, KMOD_NONE, true},
      {"Ctrl+B", SDL_SCANCODE_B, SDLK_b, KMOD_LCTRL, false},
      {"Alt+B", SDL_SCANCODE_B, SDLK_b, KMOD_LALT, false},
      {"N", SDL_SCANCODE_N, SDLK_n, KMOD_NONE, false},
  };
  // A display that only counts the board's readings.
  struct Counting : host::Platform {
    bool open(Machine&) override { return true; }
    void close() override {}
    bool is_open() const override { return true; }
    void print(std::string_view) override {}
    std::uint32_t clock_seconds() override { return 0; }
    host::WallTime wall_now() override { return 0; }
    void nap(host::WallDuration, host::RealTimeHost&) override {}
    void take_events(host::RealTimeHost&) override {}
    void paint(const CgaScreen&, const host::Frame&, host::WallTime) override {}
    void feed_sound(Machine&, virtual_time::Nanoseconds) override {}
    bool sound_running(const Machine&) const override { return false; }
    void read_board() override { ++readings; }
    int readings = 0;
  };
  for (const Case& c : cases) {
    Counting platform;
    host::RealTimeHost core(platform, host::RealTimeHost::Options());
    Machine machine(core);
    ASSERT_TRUE(core.open_display(machine));
    SDL_Keysym key{};
    key.scancode = c.place;
    key.sym = c.symbol;
    key.mod = c.modifiers;
    core.key_down(key_down_from_sdl(key.scancode, key.sym, key.mod), false, own_key(key));
    EXPECT_EQ(platform.readings, c.reads_board ? 1 : 0) << c.what;
    // The text that follows the key types nothing when the window took it.
    const char text[] = {static_cast<char>(c.symbol < 128 ? c.symbol : 'x'), 0};
    core.text(text);
    if (c.reads_board) {
      EXPECT_FALSE(core.key_delivery().next_due()) << c.what;
    }
    if (c.symbol == SDLK_n) {
      EXPECT_TRUE(core.key_delivery().next_due()) << c.what;
    }
  }
}

TEST(SdlScreenReader, OrcaOfThisUserInTheProcessTable) {
  char name[] = "/tmp/botnim-proc-XXXXXX";
  ASSERT_NE(mkdtemp(name), nullptr);
  const std::filesystem::path proc = name;
  auto process = [&proc](const char* pid, const char* comm) {
    std::filesystem::create_directories(proc / pid);
    std::ofstream(proc / pid / "comm") << comm << '\n';
  };
  process("1", "systemd");
  process("200", "orca-helper");
  process("self", "orca");  // not a process number
  EXPECT_FALSE(screen_reader_running(proc));
  process("4711", "orca");
  EXPECT_TRUE(screen_reader_running(proc));
  EXPECT_FALSE(screen_reader_running(proc / "missing"));
  std::filesystem::remove_all(proc);
}

}  // namespace
}  // namespace botnim::sdl
