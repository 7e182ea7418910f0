// A recording names what its run's settings read returned; the replay
// serves exactly that from memory and keeps the program's writes there, so
// it draws the same wherever it runs and leaves the game directory as it
// was. And the program's start-up outcome, as a value.
#include <gtest/gtest.h>

#include <cstdio>

#include "hosts/common/key_script_writer.h"
#include "hosts/headless/headless_backend.h"
#include "machine/machine.h"
#include "shell/program.h"
#include "shell/settings_file.h"
#include "whole_run_fixture.h"

namespace botnim::testing {
namespace {

std::vector<std::uint8_t> settings_of(std::int16_t delay, std::int16_t palette,
                                      std::int16_t speed_mark) {
  const auto bytes =
      settings_bytes({.delay_count = delay, .palette = palette, .speed_mark = speed_mark});
  return {bytes.begin(), bytes.end()};
}

class RecordedSettingsTest : public WholeRunFixture {
 protected:
  // A run from the given text with the fixture's directory and clock.
  ReplayResult replay(const std::string& text, std::optional<std::filesystem::path> out = {}) {
    KeyScriptError error;
    auto script = parse_key_script(text, &error);
    EXPECT_TRUE(script) << error.message();
    ReplayOptions options;
    options.directory = files_.path();
    options.keys = script ? *script : KeyScript{};
    options.clock_seconds = 5;
    options.capture_trace = true;
    options.max_ms = max_ms_;
    options.settings_out_file = std::move(out);
    return run_replay(options);
  }
};

TEST_F(RecordedSettingsTest, ARecordingUnderPaletteZeroReplaysTheSameOverPaletteThree) {
  // "Recorded": the player's directory had palette 0; the game changed it
  // with "6" and quit from the menu.
  const std::string keys = "wait:300 6 wait:300 6 wait:500";
  write_config(settings_of(1, 0, 1));
  const ReplayResult recorded = replay(keys);
  const std::vector<std::uint8_t> written = config();

  ScriptSettings seen{.file_found = true, .bytes = settings_of(1, 0, 1)};
  const std::string recording = recording_settings_line(seen) + keys;
  // Replayed in another directory whose CONFIG.BOT says palette 3.
  const std::vector<std::uint8_t> theirs = settings_of(7, 3, 2);
  write_config(theirs);
  const auto out = files_.path() / "end-settings";
  const ReplayResult replayed = replay(recording, out);
  EXPECT_TRUE(replayed.errors.empty()) << replayed.errors.front();
  EXPECT_EQ(replayed.final_screen.pixels(), recorded.final_screen.pixels());
  EXPECT_EQ(replayed.final_screen.palette(), recorded.final_screen.palette());
  EXPECT_EQ(replayed.trace, recorded.trace) << "the trace is the recorded run's";
  EXPECT_EQ(config(), theirs) << "the directory's CONFIG.BOT was written";
  ASSERT_TRUE(replayed.settings_at_end && *replayed.settings_at_end);
  EXPECT_EQ(**replayed.settings_at_end, written);
  std::vector<std::uint8_t> copy(64);
  std::FILE* in = std::fopen(out.c_str(), "rb");
  ASSERT_TRUE(in);
  copy.resize(std::fread(copy.data(), 1, copy.size(), in));
  std::fclose(in);
  EXPECT_EQ(copy, written);
}

TEST_F(RecordedSettingsTest, NoFileAndShortFilesAreServedAsTheyWereRead) {
  const struct {
    const char* token;
    std::optional<std::vector<std::uint8_t>> real;  // what the first run reads
  } cases[] = {
      {"settings:none", std::nullopt},
      {"settings:empty", std::vector<std::uint8_t>{}},
      {"settings:0100", std::vector<std::uint8_t>{1, 0}},  // short: the rest as loaded
  };
  for (const auto& c : cases) {
    const std::string keys = " wait:400 ESC";
    files_.remove("CONFIG.BOT");
    if (c.real) write_config(*c.real);
    const ReplayResult real = replay(keys);
    write_config(settings_of(9, 1, 3));
    const ReplayResult served = replay(c.token + keys);
    EXPECT_EQ(served.trace, real.trace) << c.token;
    EXPECT_EQ(config(), settings_of(9, 1, 3)) << c.token;
  }
}

TEST_F(RecordedSettingsTest, AScriptWithoutSettingsStillReadsAndWritesTheDirectory) {
  write_config(settings_of(1, 0, 1));
  const ReplayResult result = replay("wait:300 6 wait:300 ESC");
  EXPECT_FALSE(result.settings_at_end);
  EXPECT_EQ(config(), settings_of(1, 1, 1));
  const ReplayResult asked = replay("ESC", files_.path() / "out");
  ASSERT_EQ(asked.errors.size(), 1u);
  EXPECT_NE(asked.errors[0].find("names no settings"), std::string::npos);
}

TEST(ProgramOutcome, TheStartUpSaysHowItWent) {
  GameFilesDirectory files;
  // The first missing one in load order is named.
  files.remove("BLOW_C.BIN");
  files.remove("BODY.BIN");
  const struct {
    bool cga;
    bool all_files;
    ProgramOutcome::Startup startup;
    const char* failed_file;
  } cases[] = {
      {false, true, ProgramOutcome::Startup::no_cga, ""},
      {true, false, ProgramOutcome::Startup::files_missing, "BODY.BIN"},
      {true, true, ProgramOutcome::Startup::ran, ""},
  };
  GameFilesDirectory complete;
  for (const auto& c : cases) {
    KeyScriptError error;
    HeadlessBackend backend(*parse_key_script("wait:100 ESC", &error), c.cga, 0);
    Machine machine(backend);
    machine.set_game_directory(c.all_files ? complete.path() : files.path());
    MachineScope scope(machine);
    ProgramState program;
    const ProgramOutcome outcome = run_botling_nim(program);
    EXPECT_EQ(outcome.startup, c.startup);
    EXPECT_EQ(outcome.failed_file, c.failed_file);
    EXPECT_EQ(outcome.exit_status, 0);
  }
}

}  // namespace
}  // namespace botnim::testing
