// The window, recorded: each piece of the recording is in its file as soon
// as the run has done it (the seed at the first clock read, the settings
// read as it happens, a key once read), so a run killed at any moment leaves
// a script that replays what was read so far.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "hosts/common/key_script.h"
#include "hosts/common/stop_signals.h"
#include "hosts/sdl/recording_backend.h"
#include "hosts/sdl/sdl_backend.h"
#include "machine/game_files.h"
#include "machine/machine.h"
#include "machine/services.h"

namespace botnim::sdl {
namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path& path) {
  std::string text;
  if (std::FILE* in = std::fopen(path.c_str(), "rb")) {
    char buffer[512];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) text.append(buffer, n);
    std::fclose(in);
  }
  return text;
}

std::optional<KeyScript> parsed(const std::string& text) {
  KeyScriptError error;
  auto script = parse_key_script(text, &error);
  EXPECT_TRUE(script) << error.message() << "\n" << text;
  return script;
}

class RecordingBackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    host::clear_stop_signal();
    dir_ = fs::temp_directory_path() / ("botnim_recording_backend_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    file_ = std::make_unique<host::RecordingFile>(dir_ / "game.keys");
    window_ = std::make_unique<SdlBackend>();
    recorder_ = std::make_unique<RecordingBackend>(*window_, *file_, "CONFIG.BOT");
    machine_ = std::make_unique<Machine>(*recorder_);
    machine_->set_game_directory(dir_);
    machine_->set_file_overlay(recorder_.get());
    scope_ = std::make_unique<MachineScope>(*machine_);
    ASSERT_EQ(enter_graphics_mode(), 1);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
  void TearDown() override {
    restore_start_mode();
    scope_.reset();
    machine_.reset();
    recorder_.reset();
    window_.reset();
    file_.reset();
    SDL_Quit();
    fs::remove_all(dir_);
  }
  std::string recorded() const { return contents(dir_ / "game.keys"); }
  static void type(SDL_Scancode scancode, SDL_Keycode key, const char* text) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.scancode = scancode;
    e.key.keysym.sym = key;
    SDL_PushEvent(&e);
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    SDL_PushEvent(&e);
    if (!text) return;
    SDL_Event t{};
    t.type = SDL_TEXTINPUT;
    SDL_strlcpy(t.text.text, text, sizeof t.text.text);
    SDL_PushEvent(&t);
  }

  fs::path dir_;
  std::unique_ptr<host::RecordingFile> file_;
  std::unique_ptr<SdlBackend> window_;
  std::unique_ptr<RecordingBackend> recorder_;
  std::unique_ptr<Machine> machine_;
  std::unique_ptr<MachineScope> scope_;
};

TEST_F(RecordingBackendTest, EachPieceIsInTheFileAsSoonAsItHappened) {
  const std::uint32_t seed = clock_seconds();
  EXPECT_FALSE(fs::exists(dir_ / "game.keys")) << "opened before the program looked at the keys";
  // The program's first look at the keyboard: its files are loaded.
  key_waiting();
  auto script = parsed(recorded());
  ASSERT_TRUE(script);
  EXPECT_EQ(script->seed, seed) << "the seed is written at the first clock read";
  EXPECT_FALSE(script->settings);

  // The settings read as the program does it, regardless of case.
  FILE* config = std::fopen((dir_ / "CONFIG.BOT").c_str(), "wb");
  ASSERT_TRUE(config);
  std::fwrite("\x01\x00\x03\x00\x3b\x00\x99", 1, 7, config);
  std::fclose(config);
  std::uint8_t record[6] = {};
  ASSERT_TRUE(read_file_block("config.bot", record));
  script = parsed(recorded());
  ASSERT_TRUE(script && script->settings);
  EXPECT_EQ(*script->settings,
            (ScriptSettings{.file_found = true, .bytes = {0x01, 0x00, 0x03, 0x00, 0x3b, 0x00}}))
      << "what the read returned, not the whole file";

  type(SDL_SCANCODE_6, SDLK_6, "6");
  type(SDL_SCANCODE_F1, SDLK_F1, nullptr);
  EXPECT_EQ(read_key(), '6');
  script = parsed(recorded());
  ASSERT_TRUE(script);
  ASSERT_EQ(script->keys.size(), 1u) << "a key is written once read:\n" << recorded();
  EXPECT_EQ(script->keys[0].codes, std::vector<std::uint8_t>{'6'});
  EXPECT_EQ(read_key(), 0);
  EXPECT_EQ(read_key(), 59);
  script = parsed(recorded());
  ASSERT_TRUE(script);
  ASSERT_EQ(script->keys.size(), 2u);
  EXPECT_EQ(script->keys[1].codes, (std::vector<std::uint8_t>{0, 59}));
  EXPECT_EQ(script->trailing_wait_ms, 0);

  // Later reads of the settings file add nothing.
  ASSERT_TRUE(read_file_block("CONFIG.BOT", record));
  // Cut off 0.25 s after a look at the keyboard: the recording ends there.
  key_waiting();
  machine_->spend(250'000'000);
  key_waiting();
  machine_->spend(30'000'000);
  recorder_->finish_cut(*machine_);
  script = parsed(recorded());
  ASSERT_TRUE(script);
  EXPECT_EQ(script->keys.size(), 2u);
  EXPECT_EQ(script->trailing_wait_ms, 250);
  EXPECT_TRUE(recorder_->complete());
}

TEST_F(RecordingBackendTest, NoSettingsFileIsRecordedAsNone) {
  std::uint8_t record[6] = {};
  EXPECT_FALSE(read_file_block("CONFIG.BOT", record));
  key_waiting();
  const auto script = parsed(recorded());
  ASSERT_TRUE(script && script->settings);
  EXPECT_FALSE(script->settings->file_found);
}

}  // namespace
}  // namespace botnim::sdl
