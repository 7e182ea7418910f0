// A recording cut short at any byte (a full disk, a killed run) reads as a
// recording of fewer keys: never a key nobody typed, never a parse error.
// Every offset of random recordings is tried.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "hosts/common/key_script.h"
#include "hosts/common/key_script_writer.h"
#include "random_recordings.h"

namespace botnim {
namespace {

std::vector<std::uint8_t> codes_of(const host::KeyCodes& codes) {
  return {codes.codes, codes.codes + codes.length};
}

TEST(RecordingCut, EveryCutReadsAsTheWholeLinesBeforeIt) {
  std::mt19937_64 random(20270103);
  std::size_t cuts = 0;
  for (int run = 0; run < 40; ++run) {
    const KeyRecording recording =
        testing::random_recording(random, {.long_waits = run % 4 == 0, .mostly_game_keys = true});
    const std::string text = key_recording_text(recording);
    for (std::size_t n = 0; n <= text.size(); ++n, ++cuts) {
      const std::string_view cut_text = std::string_view(text).substr(0, n);
      bool cut = false;
      const std::string_view whole = whole_recorded_lines(cut_text, &cut);
      const bool mid_line = n > 0 && text[n - 1] != '\n';
      ASSERT_EQ(cut, mid_line && n >= recording_first_line.size()) << "at " << n << "\n" << text;
      KeyScriptError error;
      const auto script = parse_key_script(whole, &error);
      ASSERT_TRUE(script) << "cut at " << n << ": " << error.message() << "\n" << cut_text;
      ASSERT_LE(script->keys.size(), recording.keys.size());
      for (std::size_t i = 0; i < script->keys.size(); ++i) {
        ASSERT_EQ(script->keys[i].codes, codes_of(recording.keys[i].codes)) << "cut at " << n;
        ASSERT_EQ(script->keys[i].delay_ms, recording.keys[i].wait_ms) << "cut at " << n;
      }
      if (script->trailing_wait_ms != 0) {
        EXPECT_EQ(script->keys.size(), recording.keys.size()) << "cut at " << n;
        EXPECT_EQ(script->trailing_wait_ms, recording.trailing_wait_ms) << "cut at " << n;
      }
      if (script->seed) {
        EXPECT_EQ(script->seed, recording.seed) << "cut at " << n;
      }
      if (script->settings) {
        EXPECT_EQ(script->settings, recording.settings) << "cut at " << n;
      }
    }
  }
  EXPECT_GT(cuts, 10'000u);
}

// Only a recording is taken to be cut: a script written by hand, or given
// on a command line, often has no line break at its end.
TEST(RecordingCut, OtherScriptsAreTakenWhole) {
  for (const char* text : {"ENTER 1 7", "# my test\nwait:500 ESC", "wait:5 2"}) {
    bool cut = true;
    EXPECT_EQ(whole_recorded_lines(text, &cut), text);
    EXPECT_FALSE(cut);
  }
  bool cut = false;
  const std::string recording = recording_header_lines() + "wait:120 6\nwait:5";
  EXPECT_EQ(whole_recorded_lines(recording, &cut), recording_header_lines() + "wait:120 6\n");
  EXPECT_TRUE(cut);
}

}  // namespace
}  // namespace botnim
