// The window's remembered size and full-screen state: where the file is,
// what it may hold (anything else is ignored), writing it and reading it
// back, and the backend's report of the window as it closed.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <ostream>

#include "hosts/sdl/sdl_backend.h"
#include "hosts/sdl/window_state.h"
#include "machine/machine.h"
#include "machine/services.h"

namespace botnim::sdl {

void PrintTo(const WindowState& state, std::ostream* out) {
  *out << state.size.w << "x" << state.size.h << (state.full_screen ? " full screen" : " windowed");
}

namespace {

namespace fs = std::filesystem;

TEST(WindowStatePath, XdgConfigHomeThenHome) {
  EXPECT_EQ(window_state_path("/x/conf", "/home/p"), fs::path("/x/conf/botling-nim/window"));
  EXPECT_EQ(window_state_path(nullptr, "/home/p"), fs::path("/home/p/.config/botling-nim/window"));
  // A relative XDG_CONFIG_HOME does not count; nor does a relative HOME.
  EXPECT_EQ(window_state_path("conf", "/home/p"), fs::path("/home/p/.config/botling-nim/window"));
  EXPECT_EQ(window_state_path("", "/home/p"), fs::path("/home/p/.config/botling-nim/window"));
  EXPECT_EQ(window_state_path(nullptr, nullptr), std::nullopt);
  EXPECT_EQ(window_state_path("conf", "home"), std::nullopt);
}

TEST(WindowStateText, WhatItMayHold) {
  const WindowState wide{{1280, 960}, false};
  EXPECT_EQ(parse_window_state("size 1280x960\nfullscreen no\n"), wide);
  EXPECT_EQ(parse_window_state("# comment\n\nfullscreen yes\r\nsize 320x240"),
            (WindowState{{320, 240}, true}));
  EXPECT_EQ(parse_window_state(format_window_state(wide)), wide);
  EXPECT_EQ(parse_window_state(format_window_state({{16384, 16384}, true})),
            (WindowState{{16384, 16384}, true}));
  // Reading aloud, once asked for; a file from before it reads as not.
  const WindowState speaking{{960, 720}, false, true};
  EXPECT_EQ(parse_window_state(format_window_state(speaking)), speaking);
  EXPECT_NE(format_window_state(speaking).find("\nspeak yes\n"), std::string::npos);
  EXPECT_EQ(format_window_state(wide).find("speak"), std::string::npos);
  EXPECT_EQ(parse_window_state("size 960x720\nfullscreen no\nspeak no\n"),
            (WindowState{{960, 720}, false, false}));
  // The volume: as kept, and full where a file from before it has none.
  EXPECT_EQ(parse_window_state("size 960x720\nfullscreen no\nvolume 35\n"),
            (WindowState{{960, 720}, false, false, 35}));
  EXPECT_EQ(parse_window_state("size 960x720\nfullscreen no\n")->volume, 100);
  EXPECT_EQ(parse_window_state(format_window_state({{960, 720}, false, false, 0})),
            (WindowState{{960, 720}, false, false, 0}));
}

TEST(WindowStateText, AnythingElseIsIgnoredWhole) {
  for (const char* text : {
           "",                                               // empty
           "size 960x720\n",                                 // no full-screen line
           "fullscreen no\n",                                // no size
           "size 960x720\nfullscreen maybe\n",               // not yes or no
           "size 960x720\nfullscreen no\nfullscreen yes\n",  // twice
           "size 960x720\nsize 640x480\nfullscreen no\n",
           "size 319x240\nfullscreen no\n",  // smaller than the window may be
           "size 320x239\nfullscreen no\n",
           "size 16385x720\nfullscreen no\n",  // larger than any screen
           "size 960 720\nfullscreen no\n",    // not WxH
           "size 960x\nfullscreen no\n",
           "size x720\nfullscreen no\n",
           "size -960x720\nfullscreen no\n",
           "size 960x720x3\nfullscreen no\n",
           "size 99999999999x720\nfullscreen no\n",      // beyond int
           "size  960x720\nfullscreen no\n",             // two spaces
           "size 960x720\nfullscreen no\nloudness 3\n",  // an unknown line
           "size 960x720\nfullscreen no\nspeak loudly\n",
           "size 960x720\nfullscreen no\nspeak yes\nspeak no\n",
           "size 960x720\nfullscreen no\nvolume 101\n",  // louder than full
           "size 960x720\nfullscreen no\nvolume -1\n",
           "size 960x720\nfullscreen no\nvolume 50\nvolume 60\n",  // twice
           "size 960x720\nfullscreen no\nvolume\n",
           "size\nfullscreen no\n",
           "\x88\x13\x02\x00\x1c\x00",  // a CONFIG.BOT
       }) {
    EXPECT_EQ(parse_window_state(text), std::nullopt) << "text: " << text;
  }
}

class WindowStateFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/botnim-window-state-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir_ = name;
  }
  void TearDown() override { fs::remove_all(dir_); }
  void write_text(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
  }
  fs::path dir_;
};

TEST_F(WindowStateFileTest, WrittenThenReadBackMakingItsDirectory) {
  const fs::path file = dir_ / "config" / "botling-nim" / "window";
  EXPECT_EQ(read_window_state(file), std::nullopt);  // none yet
  std::string error;
  ASSERT_TRUE(write_window_state(file, {{960, 720}, true}, &error)) << error;
  EXPECT_EQ(read_window_state(file), (WindowState{{960, 720}, true}));
  // A second write replaces the first, leaving no scratch file behind.
  ASSERT_TRUE(write_window_state(file, {{640, 480}, false}, &error)) << error;
  EXPECT_EQ(read_window_state(file), (WindowState{{640, 480}, false}));
  EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator{}), 1);
}

TEST_F(WindowStateFileTest, BadFilesAreIgnored) {
  const fs::path file = dir_ / "window";
  write_text(file, "size 960x720\nfullscreen sometimes\n");
  EXPECT_EQ(read_window_state(file), std::nullopt);
  // A good state followed by a lot of anything is not one.
  write_text(file, "size 960x720\nfullscreen no\n" + std::string(8000, '#'));
  EXPECT_EQ(read_window_state(file), std::nullopt);
  fs::create_directories(dir_ / "a-directory");
  EXPECT_EQ(read_window_state(dir_ / "a-directory"), std::nullopt);
}

TEST_F(WindowStateFileTest, AWriteThatCannotBeDoneSaysWhy) {
  // The directory it should go in is a file.
  write_text(dir_ / "config", "not a directory");
  std::string error;
  EXPECT_FALSE(
      write_window_state(dir_ / "config" / "botling-nim" / "window", {{960, 720}, false}, &error));
  EXPECT_NE(error.find("config"), std::string::npos) << error;
}

// What may stand where the file goes: each is left exactly as it was, read
// as no state and never written through. A pipe once blocked start-up; a
// window.new link was once followed and its target overwritten.
TEST_F(WindowStateFileTest, OnlyARegularFileIsReadOrReplaced) {
  const fs::path victim = dir_ / "victim";
  write_text(victim, "someone else's file");
  const struct {
    const char* what;
    std::function<void(const fs::path&)> make;
  } cases[] = {
      {"a named pipe", [](const fs::path& f) { ::mkfifo(f.c_str(), 0600); }},
      {"a link to /dev/zero", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); }},
      {"a link to another file", [&](const fs::path& f) { fs::create_symlink(victim, f); }},
  };
  for (const auto& c : cases) {
    const fs::path file = dir_ / "state" / "window";
    fs::remove_all(dir_ / "state");
    fs::create_directories(file.parent_path());
    c.make(file);
    const auto type_before = fs::symlink_status(file).type();
    EXPECT_EQ(read_window_state(file), std::nullopt) << c.what;
    std::string error;
    EXPECT_FALSE(write_window_state(file, {{960, 720}, false}, &error)) << c.what;
    EXPECT_NE(error.find(file.string()), std::string::npos) << error;
    EXPECT_EQ(fs::symlink_status(file).type(), type_before) << c.what;
    EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator{}),
              1)
        << c.what << ": no other file made";
  }
  // The name the writer once used for its new file, left as a link.
  const fs::path file = dir_ / "window";
  fs::create_symlink(victim, dir_ / "window.new");
  std::string error;
  ASSERT_TRUE(write_window_state(file, {{960, 720}, false}, &error)) << error;
  EXPECT_EQ(read_window_state(file), (WindowState{{960, 720}, false}));
  std::ifstream in(victim);
  std::string victim_text;
  std::getline(in, victim_text);
  EXPECT_EQ(victim_text, "someone else's file");
  EXPECT_TRUE(fs::is_symlink(dir_ / "window.new"));
}

TEST(WindowStateFits, OnlyOnADesktopWithRoomForIt) {
  EXPECT_TRUE(fits_desktop({1280, 960}, 1920, 1050));
  EXPECT_TRUE(fits_desktop({1920, 1050}, 1920, 1050));
  EXPECT_FALSE(fits_desktop({1280, 960}, 1280, 900));  // left on a taller monitor
  EXPECT_FALSE(fits_desktop({2560, 960}, 1920, 1050));
}

// The backend on SDL's dummy video driver reports the window as it closed:
// the remembered size it opened with, and the size out of full screen when
// it closed in full screen.
class WindowStateBackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1), setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
  void TearDown() override { SDL_Quit(); }
  // The window the backend opened: the newest one.
  static SDL_Window* open_window() {
    SDL_Window* newest = nullptr;
    for (Uint32 id = 1; id < 1000; ++id)
      if (SDL_Window* window = SDL_GetWindowFromID(id)) newest = window;
    return newest;
  }
  std::optional<WindowState> run_window(const WindowExtras& extras, bool toggle,
                                        std::optional<WindowSize> resize = std::nullopt) {
    SdlBackend backend(extras);
    Machine machine(backend);
    MachineScope scope(machine);
    if (enter_graphics_mode() != 1) return std::nullopt;
    if (resize) {
      // The player drags the window's edge.
      SDL_Window* window = open_window();
      if (!window) return std::nullopt;
      SDL_SetWindowSize(window, resize->w, resize->h);
    }
    if (toggle) {
      // Alt+Enter, as a player gives it.
      SDL_Event e{};
      e.type = SDL_KEYDOWN;
      e.key.state = SDL_PRESSED;
      e.key.keysym.scancode = SDL_SCANCODE_RETURN;
      e.key.keysym.sym = SDLK_RETURN;
      e.key.keysym.mod = KMOD_LALT;
      SDL_PushEvent(&e);
      // Virtual time enough that the window naps and takes its events in,
      // however far behind a slow (sanitizer) build runs.
      machine.spend(100'000'000);
    }
    EXPECT_EQ(backend.window_state_at_close(), std::nullopt);  // still open
    restore_start_mode();
    return backend.window_state_at_close();
  }
};

TEST_F(WindowStateBackendTest, ReportsTheWindowAsItClosed) {
  WindowExtras remembered;
  remembered.size = WindowSize{640, 480};
  EXPECT_EQ(run_window(remembered, false), (WindowState{{640, 480}, false}));
  EXPECT_EQ(run_window(remembered, true), (WindowState{{640, 480}, true}));
  // Resized, then full screen: the size it had before full screen.
  EXPECT_EQ(run_window(remembered, false, WindowSize{800, 600}), (WindowState{{800, 600}, false}));
  EXPECT_EQ(run_window(remembered, true, WindowSize{800, 600}), (WindowState{{800, 600}, true}));
  remembered.full_screen = true;
  EXPECT_EQ(run_window(remembered, false), (WindowState{{640, 480}, true}));
  // --scale wins over the remembered size.
  remembered.full_screen = false;
  remembered.scale = 2;
  EXPECT_EQ(run_window(remembered, false), (WindowState{{640, 480}, false}));
  remembered.scale = 1;
  EXPECT_EQ(run_window(remembered, false), (WindowState{{320, 240}, false}));
}

}  // namespace
}  // namespace botnim::sdl
