// Key scripts that try to push the virtual clock past what 64 bits of
// nanoseconds hold: the waits of a script are bounded in total, and the
// token that would pass the bound is the one reported.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "hosts/common/key_script.h"
#include "machine/virtual_time.h"

namespace botnim {
namespace {

TEST(HardeningKeyScriptTest, WaitsThatWouldOverflowTheClockAreRefusedAtTheirToken) {
  // 110000 waits of a day each are 301 years: more than the clock can take.
  const std::string day = "wait:86400000 ";
  std::string text;
  for (int i = 0; i < 110'000; ++i) text += day;
  text += "ESC";
  KeyScriptError error;
  ASSERT_FALSE(parse_key_script(text, &error).has_value());
  EXPECT_EQ(error.token, "wait:86400000");
  // The century is passed by day 36501.
  EXPECT_EQ(error.token_number, 36'501u);
  EXPECT_EQ(error.offset, 36'500u * day.size());
}

TEST(HardeningKeyScriptTest, TheLongestAcceptedScriptStillFitsTheClock) {
  std::string text;
  for (int i = 0; i < 36'499; ++i) text += "wait:86400000 ";
  text += "ESC wait:86400000";  // the last day of the century
  KeyScriptError error;
  const auto script = parse_key_script(text, &error);
  ASSERT_TRUE(script.has_value()) << error.message();
  const std::int64_t total = script->keys.at(0).delay_ms + script->trailing_wait_ms;
  // Even after that wait the clock has room for centuries of play.
  EXPECT_LT(total, std::numeric_limits<virtual_time::Nanoseconds>::max() / 1'000'000 / 2);
}

}  // namespace
}  // namespace botnim
