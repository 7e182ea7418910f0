#include "hosts/common/key_script.h"

#include <gtest/gtest.h>

namespace botnim {
namespace {

TEST(KeyScript, TokensGiveThePcCodes) {
  KeyScriptError error;
  const auto script = parse_key_script(
      "1 + - a ENTER ESC SPACE TAB BACKSPACE F1 F10 F11 F12 UP DOWN LEFT RIGHT HOME END PGUP "
      "PGDN INS DEL ALT-A ALT-Z code:200 ext:27 extE0:59 esc",
      &error);
  ASSERT_TRUE(script) << error.message();
  const std::vector<std::vector<std::uint8_t>> expected = {
      {'1'},      {'+'},      {'-'},      {'a'},      {13},       {27},
      {32},       {9},        {8},        {0, 59},    {0, 68},    {0, 133},
      {0, 134},   {0xE0, 72}, {0xE0, 80}, {0xE0, 75}, {0xE0, 77}, {0xE0, 71},
      {0xE0, 79}, {0xE0, 73}, {0xE0, 81}, {0xE0, 82}, {0xE0, 83}, {0, 30},
      {0, 44},    {200},      {0, 27},    {0xE0, 59}, {27}};
  ASSERT_EQ(script->keys.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(script->keys[i].codes, expected[i]) << i;
}

TEST(KeyScript, WaitsDelayTheNextKeyAndMayTrail) {
  KeyScriptError error;
  const auto script = parse_key_script("wait:100 1\n\twait:20 wait:5 2 wait:3000", &error);
  ASSERT_TRUE(script) << error.message();
  ASSERT_EQ(script->keys.size(), 2u);
  EXPECT_EQ(script->keys[0].delay_ms, 100);
  EXPECT_EQ(script->keys[1].delay_ms, 25);
  EXPECT_EQ(script->trailing_wait_ms, 3000);
}

TEST(KeyScript, AWaitTokenHoldsADayAtMost) {
  KeyScriptError error;
  const auto day = parse_key_script("wait:86400000 1", &error);
  ASSERT_TRUE(day) << error.message();
  EXPECT_FALSE(parse_key_script("wait:86400001 1", &error));
}

TEST(KeyScript, BadTokensAreNamedWithTheirPosition) {
  struct Case {
    const char* script;
    const char* token;
    std::size_t number, offset;
  } cases[] = {
      {"1 2 ENTR", "ENTR", 3, 4},
      {"code:256", "code:256", 1, 0},
      {"ext:-1", "ext:-1", 1, 0},
      {"  wait:abc", "wait:abc", 1, 2},
      {"F13", "F13", 1, 0},
      {"ALT-1", "ALT-1", 1, 0},
      {"1 \xe9", "\\xe9", 2, 2},
      {"wait:", "wait:", 1, 0},
      // A day is the longest wait a token holds (wait:86400000 is one).
      {"wait:86400001", "wait:86400001", 1, 0},
      // A terminal's control sequence is shown, not sent to the terminal.
      {"\x1b[2J", "\\x1b[2J", 1, 0},
      {"a\\b", "a\\x5cb", 1, 0},
  };
  for (const auto& c : cases) {
    KeyScriptError error;
    EXPECT_FALSE(parse_key_script(c.script, &error)) << c.script;
    EXPECT_EQ(error.token, c.token);
    EXPECT_EQ(error.token_number, c.number) << c.script;
    EXPECT_EQ(error.offset, c.offset) << c.script;
  }
  KeyScriptError error;
  parse_key_script("1 ENTR", &error);
  EXPECT_EQ(error.message(), "bad key token \"ENTR\" (token 2, character 3)");
}

TEST(KeyScript, AHugeBadTokenIsCutInTheMessage) {
  // Once echoed whole: ten million characters on the terminal.
  const std::string huge = "1 " + std::string(10'000'000, 'x');
  KeyScriptError error;
  EXPECT_FALSE(parse_key_script(huge, &error));
  EXPECT_EQ(error.message(), "bad key token \"" + std::string(40, 'x') +
                                 "... (10000000 characters)\" (token 2, character 3)");
}

TEST(KeyScript, CommentLinesAreSkippedAndMayNameTheSeed) {
  struct Case {
    const char* text;
    std::vector<std::vector<std::uint8_t>> keys;
    std::optional<std::uint32_t> seed;
  } cases[] = {
      {"# seed 4242\nwait:5 1 # 2\n  # not a key: 3\n4", {{'1'}, {'#'}, {'2'}, {'4'}}, 4242},
      {"#seed 7\n1", {{'1'}}, 7},
      {"# seed 4294967295\n1", {{'1'}}, 4294967295u},
      {"# seed 4294967296\n1", {{'1'}}, std::nullopt},  // out of range: only a comment
      {"# seed 12 and more\n1", {{'1'}}, std::nullopt},
      {"# no seed here\n# seed 9", {}, 9},
      {"1 #\n#", {{'1'}, {'#'}}, std::nullopt},  // '#' is a key but at a line's start
  };
  for (const Case& c : cases) {
    KeyScriptError error;
    const auto script = parse_key_script(c.text, &error);
    ASSERT_TRUE(script) << c.text << ": " << error.message();
    std::vector<std::vector<std::uint8_t>> keys;
    for (const auto& key : script->keys) keys.push_back(key.codes);
    EXPECT_EQ(keys, c.keys) << c.text;
    EXPECT_EQ(script->seed, c.seed) << c.text;
  }
  // A bad token after a comment is still found at its place.
  KeyScriptError error;
  EXPECT_FALSE(parse_key_script("# seed 1\n1 bogus", &error));
  EXPECT_EQ(error.token, "bogus");
  EXPECT_EQ(error.token_number, 2u);
}

}  // namespace
}  // namespace botnim
