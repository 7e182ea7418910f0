// The key-script writer against its parser: whatever a host records must
// parse back to the same keys, waits, seed and settings, however long the
// player left the game waiting.
#include "hosts/common/key_script_writer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "hosts/common/key_script.h"
#include "random_recordings.h"

namespace botnim {
namespace {

using host::KeyCodes;

std::vector<std::uint8_t> codes_of(const KeyCodes& key) {
  return {key.codes, key.codes + key.length};
}

TEST(KeyScriptWriter, EveryKeysTokenParsesBackToItsCodes) {
  std::vector<KeyCodes> all;
  for (int c = 0; c < 256; ++c) all.push_back(KeyCodes::character(static_cast<std::uint8_t>(c)));
  for (int s = 0; s < 256; ++s) {
    all.push_back(KeyCodes::extended(0, static_cast<std::uint8_t>(s)));
    all.push_back(KeyCodes::extended(0xE0, static_cast<std::uint8_t>(s)));
  }
  std::string text;
  for (const KeyCodes& codes : all) text += key_token(codes) + "\n";
  KeyScriptError error;
  const auto script = parse_key_script(text, &error);
  ASSERT_TRUE(script) << error.message();
  ASSERT_EQ(script->keys.size(), all.size());
  for (std::size_t i = 0; i < all.size(); ++i)
    EXPECT_EQ(script->keys[i].codes, codes_of(all[i])) << key_token(all[i]);
}

TEST(KeyScriptWriter, LongWaitsAreSplitIntoTokensTheParserTakes) {
  constexpr std::int64_t day = longest_wait_token_ms;
  const struct {
    std::int64_t ms;
    const char* tokens;
  } cases[] = {
      {0, ""},
      {1, "wait:1"},
      {day, "wait:86400000"},
      {day + 1, "wait:86400000 wait:1"},
      // A window left idle for a day and an hour.
      {90'000'000, "wait:86400000 wait:3600000"},
      {3 * day, "wait:86400000 wait:86400000 wait:86400000"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(wait_tokens(c.ms), c.tokens) << c.ms;
    // Before a key and as the run's last wait.
    for (const std::string& text :
         {wait_tokens(c.ms) + " ESC", recording_trailing_wait_line(c.ms)}) {
      KeyScriptError error;
      const auto script = parse_key_script(text, &error);
      ASSERT_TRUE(script) << text << ": " << error.message();
      const std::int64_t parsed =
          script->keys.empty() ? script->trailing_wait_ms : script->keys[0].delay_ms;
      EXPECT_EQ(parsed, c.ms) << text;
    }
  }
}

TEST(KeyScriptWriter, SettingsTokensRoundTripAndBadOnesAreRefused) {
  const ScriptSettings settings[] = {
      {.file_found = false, .bytes = {}},
      {.file_found = true, .bytes = {}},
      {.file_found = true, .bytes = {0x00, 0x7d, 0x03, 0x00, 0x01, 0x00}},
      {.file_found = true, .bytes = {0xff}},
  };
  for (const ScriptSettings& s : settings) {
    const std::string text = recording_settings_line(s) + "ESC";
    KeyScriptError error;
    const auto script = parse_key_script(text, &error);
    ASSERT_TRUE(script) << text << ": " << error.message();
    ASSERT_TRUE(script->settings) << text;
    EXPECT_EQ(*script->settings, s) << text;
    EXPECT_EQ(script->keys.size(), 1u) << "the settings token is not a key";
  }
  for (const char* bad :
       {"settings:", "settings:0", "settings:zz", "settings:00 settings:01", "settings:nothing"}) {
    KeyScriptError error;
    EXPECT_FALSE(parse_key_script(bad, &error)) << bad;
  }
  KeyScriptError error;
  EXPECT_FALSE(parse_key_script("ESC", &error)->settings) << "a script without the token";
}

// Random recordings, as a host writes them, parse back to what was written.
TEST(KeyScriptWriter, RandomRecordingsParseBackToTheSameRun) {
  std::mt19937_64 random(20261221);
  for (int run = 0; run < 400; ++run) {
    const KeyRecording recording = testing::random_recording(random, {});
    const std::string text = key_recording_text(recording);
    KeyScriptError error;
    const auto script = parse_key_script(text, &error);
    ASSERT_TRUE(script) << error.message() << "\n" << text;
    EXPECT_EQ(script->seed, recording.seed) << text;
    EXPECT_EQ(script->settings, recording.settings) << text;
    ASSERT_EQ(script->keys.size(), recording.keys.size()) << text;
    for (std::size_t i = 0; i < recording.keys.size(); ++i) {
      EXPECT_EQ(script->keys[i].codes, codes_of(recording.keys[i].codes)) << text;
      EXPECT_EQ(script->keys[i].delay_ms, recording.keys[i].wait_ms) << text;
    }
    EXPECT_EQ(script->trailing_wait_ms, recording.trailing_wait_ms) << text;
  }
}

}  // namespace
}  // namespace botnim
