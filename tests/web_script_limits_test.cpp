// What a page's address may ask of a scripted run: its waits, its sound
// file, and no control characters in its parameters.
#include <gtest/gtest.h>

#include <string>

#include "hosts/web/script_limits.h"

namespace botnim::web {
namespace {

TEST(WebScriptLimits, ScriptsAreRefusedPastHalfAnHourOfWaits) {
  struct Case {
    const char* script;
    bool refused;
  };
  const Case cases[] = {
      {"ENTER 1 7 wait:1000", false},
      {"wait:1800000", false},  // exactly 30 minutes
      {"wait:1800001", true},
      {"wait:900000 1 wait:900000 2 wait:1", true},  // waits between keys add up
      {"wait:86400000 2", true},
      {"wait:9223372036854775807 wait:9223372036854775807", true},  // no overflow to a small sum
  };
  for (const Case& c : cases) {
    KeyScriptError error;
    const auto script = parse_key_script(c.script, &error);
    if (!script) {
      // A wait too large to parse is refused by the parser already.
      EXPECT_TRUE(c.refused) << c.script << ": " << error.message();
      continue;
    }
    const auto refusal = script_refusal(*script);
    EXPECT_EQ(refusal.has_value(), c.refused) << c.script;
    if (refusal) {
      EXPECT_NE(refusal->find("at most 30 minutes"), std::string::npos) << *refusal;
    }
  }
}

TEST(WebScriptLimits, ControlCharactersInAParameterAreRefused) {
  using namespace std::string_literals;
  EXPECT_FALSE(control_character_refusal("keys", "ENTER 1 7"));
  const std::string bad[] = {"ENTER\0 2"s, "ENTER\n2", "\t", "x\x7f", "\x1b"};
  for (const std::string& value : bad) {
    const auto refusal = control_character_refusal("keys", value);
    ASSERT_TRUE(refusal) << value.size();
    EXPECT_EQ(refusal->rfind("keys holds a control character", 0), 0u) << *refusal;
  }
  EXPECT_NE(control_character_refusal("keys", "ENTER\0 2"s)->find("code 0, character 6"),
            std::string::npos);
}

}  // namespace
}  // namespace botnim::web
