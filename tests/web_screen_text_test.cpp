// The page's read-aloud text: the screen's printed lines rebuilt from the
// trace, as the browser host feeds it, here from the two-player golden run.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "hosts/web/screen_text.h"

namespace botnim::web {
namespace {

std::vector<std::string> golden_trace(const char* name) {
  std::ifstream in(std::string(BOTNIM_SOURCE_DIR) + "/tests/golden/" + name + ".trace");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(WebScreenText, AWholeGameEndsWithTheWinnersLinesOnTheScreen) {
  const auto trace = golden_trace("two_players");
  ASSERT_FALSE(trace.empty());
  ScreenText text;
  // The trace ends with the menu again: stop at the end screen's key.
  std::size_t end = 0;
  for (std::size_t i = 0; i < trace.size(); ++i)
    if (trace[i].find(" text 14 14 ") != std::string::npos) end = i;
  ASSERT_NE(end, 0u);
  for (std::size_t i = 0; i <= end; ++i) text.take_trace_line(trace[i]);
  EXPECT_TRUE(text.settings_read());
  EXPECT_EQ(text.line(11), "Player 1 Wins!");
  EXPECT_EQ(text.line(13), "Press Any Key");
  EXPECT_EQ(text.line(14), "To Continue");
  // The prompt rows were blanked when the last turn closed.
  EXPECT_EQ(text.line(23), "");
}

TEST(WebScreenText, ChangedLinesAreToldOnceAndAWholeScreenPictureWipesThem) {
  ScreenText text;
  text.take_trace_line("10 text 2 6 \"Row 1\"");
  text.take_trace_line("20 text 2 30 \"Take 7\"");
  text.take_trace_line("30 text 23 7 \"   Which Row:  1, 2, or 3?\"");
  text.take_trace_line("40 text 19 6 \" ____ \"");  // no letter or digit: not read out
  const auto first = text.changed_lines();
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0], (std::pair<int, std::string>{2, "Row 1, Take 7"}));
  EXPECT_EQ(first[1], (std::pair<int, std::string>{23, "Which Row:  1, 2, or 3?"}));
  EXPECT_TRUE(text.changed_lines().empty());

  // Printing what already stands changes nothing.
  text.take_trace_line("50 text 2 6 \"Row 1\"");
  EXPECT_TRUE(text.changed_lines().empty());

  // Escapes as the trace writes them; a code outside plain ASCII reads as
  // a space.
  text.take_trace_line("60 text 5 30 \"a\\\"b\\\\\\x18xyz\"");
  EXPECT_EQ(text.line(5), "a\"b\\ xyz");

  text.take_trace_line("70 image SCREEN.BIN 0 0 copy drawn");
  EXPECT_EQ(text.line(2), "");
  EXPECT_EQ(text.line(23), "");
  text.take_trace_line("80 image HEAD_C.BIN 80 20 copy drawn");  // a figure wipes nothing
  text.take_trace_line("90 text 11 14 \"    Player 2 Wins!\"");
  text.take_trace_line("95 image HEAD_C.BIN 80 20 copy drawn");
  EXPECT_EQ(text.line(11), "Player 2 Wins!");
}

}  // namespace
}  // namespace botnim::web
