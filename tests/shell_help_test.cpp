// The help page opened from the menu: its text, its plain wait, and what
// closes it.
#include <gtest/gtest.h>

#include <algorithm>

#include "shell_run_fixture.h"

namespace botnim {
namespace {

using Lines = std::vector<std::string>;
using Ending = ReplayResult::Ending;

class HelpPageTest : public testing::ShellRunTest {
 protected:
  // The lines from the key that opened the page up to the menu pass after it.
  static Lines from(const Lines& lines, const std::string& first) {
    const auto it = std::find(lines.begin(), lines.end(), first);
    return {it, lines.end()};
  }
  static void expect_help_page(const ReplayResult& result);
  static Lines menu_pass_texts(const Lines& lines, std::size_t from_index) {
    Lines texts;
    for (std::size_t i = from_index; i < lines.size() && lines[i].rfind("key", 0) != 0; ++i)
      if (lines[i].rfind("text", 0) == 0) texts.push_back(lines[i]);
    return texts;
  }
};

TEST_F(HelpPageTest, PageCoversTheMenuWithItsTwentyOneLines) {
  // F1 comes with either prefix.
  for (const char* f1 : {"F1", "extE0:59"}) {
    SCOPED_TRACE(f1);
    expect_help_page(run(f1));
  }
}

void HelpPageTest::expect_help_page(const ReplayResult& result) {
  EXPECT_EQ(result.ending, Ending::script_ended);
  const Lines page = from(events(result), "key 59");
  ASSERT_GE(page.size(), 23u);
  EXPECT_EQ(page[1], "image SCREEN.BIN 0 0 copy drawn");
  const Lines texts(page.begin() + 2, page.begin() + 23);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const std::string cell = "text " + std::to_string(i + 3) + " 2 \"";
    ASSERT_EQ(texts[i].rfind(cell, 0), 0u) << texts[i];
    // Each line fills columns 2 to 39, its trailing blanks included.
    EXPECT_EQ(texts[i].size(), cell.size() + 38 + 1) << texts[i];
  }
  EXPECT_EQ(texts[0], "text 3 2 \"Menu Screen:                          \"");
  EXPECT_EQ(texts[1], "text 4 2 \"Press <1> or <ENTER> to start the game\"");
  EXPECT_EQ(texts[5], "text 8 2 \"Use <5> to pick the computer's ability\"");
  EXPECT_EQ(texts[8], "text 11 2 \"<+> and <-> effect the animation speed\"");
  EXPECT_EQ(texts[9], "text 12 2 \"Play Screen:                          \"");
  EXPECT_EQ(texts[16], "text 19 2 \"Rules for Nim:                        \"");
  EXPECT_EQ(texts[19], "text 22 2 \"You win if you remove the last botling\"");
  EXPECT_EQ(texts[20], "text 23 2 \"-Press <ESC> to return to Menu Screen-\"");
  // The page is printed whole before its first key is read, and nothing
  // follows it while it waits.
  EXPECT_EQ(page.size(), 23u);
}

TEST_F(HelpPageTest, OnlyACodeOf27ClosesThePageAndTheMenuComesBackAsItWas) {
  for (const char* close : {"ESC", "ext:27", "extE0:27"}) {
    const ReplayResult result =
        run(std::string("4 6 F1 ENTER 1 2 F1 UP a wait:500 ext:50 ") + close);
    // The keys on the page neither start a game nor quit.
    EXPECT_EQ(result.ending, Ending::script_ended) << close;
    EXPECT_FALSE(config_exists()) << close;
    const Lines lines = events(result);
    const auto opened = std::find(lines.begin(), lines.end(), "key 59");
    ASSERT_NE(opened, lines.end());
    const auto closed = std::find(opened, lines.end(), "key 27");
    ASSERT_NE(closed, lines.end()) << close;
    // While the page is up: only the keys and no drawing, no pause, no game.
    const Lines waiting(opened + 23, closed);
    for (const auto& line : waiting) EXPECT_EQ(line.rfind("key ", 0), 0u) << close << ": " << line;
    EXPECT_EQ(std::count(waiting.begin(), waiting.end(), "key 13"), 1) << close;
    ASSERT_NE(closed + 1, lines.end());
    EXPECT_EQ(*(closed + 1), "image SCREEN.BIN 0 0 copy drawn") << close;

    // The menu after the page shows what it showed before F1.
    const auto before = static_cast<std::size_t>(
        std::find(lines.rbegin() + static_cast<std::ptrdiff_t>(lines.end() - opened), lines.rend(),
                  "key 54")
            .base() -
        lines.begin());
    const Lines menu_before = menu_pass_texts(lines, before);
    const Lines menu_after =
        menu_pass_texts(lines, static_cast<std::size_t>(closed - lines.begin()) + 1);
    EXPECT_EQ(menu_after, menu_before) << close;
    EXPECT_NE(std::find(menu_after.begin(), menu_after.end(), "text 12 26 \"Computer\""),
              menu_after.end());
    EXPECT_EQ(result.final_screen.palette(), 3);
  }
}

TEST_F(HelpPageTest, EscapeRightAwayClosesThePageAfterItWasDrawnWhole) {
  const ReplayResult result = run("F1 ESC 2");
  EXPECT_EQ(result.ending, Ending::program_ended);
  const Lines page = from(events(result), "key 59");
  ASSERT_GE(page.size(), 25u);
  EXPECT_EQ(page[22], "text 23 2 \"-Press <ESC> to return to Menu Screen-\"");
  EXPECT_EQ(page[23], "key 27");
  EXPECT_EQ(page[24], "image SCREEN.BIN 0 0 copy drawn");
}

}  // namespace
}  // namespace botnim
