#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "machine/cp437_font.h"
#include "machine/services.h"
#include "machine/text_format.h"
#include "machine_fixture.h"

namespace botnim {
namespace {

using testing::MachineTest;

TEST(TextFormat, PrintfSubset) {
  struct Case {
    const char* format;
    std::vector<int> args;
    const char* expected;
  } cases[] = {
      {"Row %d", {2}, "Row 2"},
      {"Number%2d", {3}, "Number 3"},
      {"Number%2d", {12}, "Number12"},
      {"Number%2d", {-7}, "Number-7"},
      {"%d", {-32768}, "-32768"},
      {"%c", {24}, "\x18"},
      {"100%%", {}, "100%"},
      {"%d and %d", {1}, "1 and 0"},  // a missing argument reads as 0
      {"%s %x %", {5}, "%s %x %"},    // not used by the program: printed as it stands
      {"plain text  ", {}, "plain text  "},
  };
  for (const auto& c : cases) EXPECT_EQ(format_text(c.format, c.args), c.expected) << c.format;
}

TEST(TextFormat, TraceQuoting) {
  EXPECT_EQ(quote_for_trace("a\"b\\c\x18"), "\"a\\\"b\\\\c\\x18\"");
}

TEST(TextFormat, WholeNumbersAreAllOfTheTextAndInRange) {
  struct Case {
    const char* text;
    std::optional<int> expected;
  } cases[] = {
      {"0", 0},
      {"16", 16},
      {"-3", -3},
      {"17", std::nullopt},
      {"-4", std::nullopt},
      {"", std::nullopt},
      {"+5", std::nullopt},
      {" 5", std::nullopt},
      {"5 ", std::nullopt},
      {"5x", std::nullopt},
      {"0x10", std::nullopt},
      {"99999999999999999999", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(whole_number(c.text, -3, 16), c.expected) << c.text;
  // Without bounds, the type's own range.
  EXPECT_EQ(whole_number<std::int16_t>("-32768"), std::int16_t{-32768});
  EXPECT_EQ(whole_number<std::int16_t>("32768"), std::nullopt);
  EXPECT_EQ(whole_number<std::uint32_t>("4294967295"), 4294967295u);
  EXPECT_EQ(whole_number<std::uint32_t>("-1"), std::nullopt);
}

TEST(TextFormat, ShownTextIsOnePrintableLineOfBoundedLength) {
  EXPECT_EQ(shown_text("plain --opt=1"), "plain --opt=1");
  EXPECT_EQ(shown_text("a\\b\n\x1b[2J\xe9"), "a\\x5cb\\x0a\\x1b[2J\\xe9");
  EXPECT_EQ(shown_text(std::string(40, 'x')), std::string(40, 'x'));
  EXPECT_EQ(shown_text(std::string(41, 'x')), std::string(40, 'x') + "... (41 characters)");
  // Written-out bytes count as what they show: forty of them are cut to ten.
  std::string ten_shown;
  for (int i = 0; i < 10; ++i) ten_shown += "\\x9b";
  EXPECT_EQ(shown_text(std::string(40, '\x9b')), ten_shown + "... (40 characters)");
  EXPECT_EQ(shown_text(std::string(39, 'x') + "\x1b"),
            std::string(39, 'x') + "... (40 characters)");
}

TEST(TextFormat, NamesCompareWithoutRegardToAsciiCase) {
  EXPECT_TRUE(same_ignoring_case("config.bot", "CONFIG.BOT"));
  EXPECT_TRUE(same_ignoring_case("Head_A.bin", "HEAD_A.BIN"));
  EXPECT_FALSE(same_ignoring_case("CONFIG.BOT", "CONFIG.BO"));
  EXPECT_FALSE(same_ignoring_case("CONFIG.BOT", "CONFIG_BOT"));
  // Only ASCII letters fold: a byte of another script stays itself.
  EXPECT_FALSE(same_ignoring_case("\xe9", "\xc9"));
  EXPECT_EQ(upper_case("head_a.bin 1"), "HEAD_A.BIN 1");
}

TEST(Font, IsThePcFontWithItsArrow) {
  // Character 24 is the upward arrow, 'A' the IBM PC's 8x8 letter (the VGA BIOS form).
  const std::array<std::uint8_t, 8> arrow = {0x18, 0x3C, 0x7E, 0x18, 0x18, 0x18, 0x18, 0x00};
  EXPECT_EQ(cp437_font[24], arrow);
  const std::array<std::uint8_t, 8> a = {0x38, 0x6C, 0xC6, 0xFE, 0xC6, 0xC6, 0xC6, 0x00};
  EXPECT_EQ(cp437_font['A'], a);
  EXPECT_EQ(cp437_font[' '], (std::array<std::uint8_t, 8>{}));
}

class PrintTextTest : public MachineTest {
 protected:
  void SetUp() override { ASSERT_EQ(enter_graphics_mode(), 1); }
  // The cell's pixels as a glyph bitmap (colour 3 as a set bit).
  std::array<std::uint8_t, 8> cell(int row, int column) {
    std::array<std::uint8_t, 8> out{};
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x)
        if (screen().pixel(8 * (column - 1) + x, 8 * (row - 1) + y) == 3)
          out[static_cast<std::size_t>(y)] |= static_cast<std::uint8_t>(0x80 >> x);
    return out;
  }
};

TEST_F(PrintTextTest, EachCharacterReplacesItsWholeCell) {
  screen().pixels_unmarked().fill(1);
  set_text_position(3, 5);
  print_text("A ");
  EXPECT_EQ(cell(3, 5), cp437_font['A']);
  for (int y = 16; y < 24; ++y)
    for (int x = 32; x < 48; ++x) EXPECT_NE(screen().pixel(x, y), 1) << "blank cells erase";
  EXPECT_EQ(screen().pixel(48, 16), 1);  // the next cell is untouched
  EXPECT_EQ(events_starting("text").back(), "text 3 5 \"A \"");
}

TEST_F(PrintTextTest, PositionsAreClampedAndTextStopsAtColumn40) {
  struct Case {
    int row, column;
    const char* text;
    const char* trace;
  } cases[] = {
      {0, 0, "x", "text 1 1 \"x\""},
      {26, 41, "x", "text 25 40 \"x\""},
      {-5, 38, "abcdef", "text 1 38 \"abc\""},
      {19, 35, "%c", "text 19 35 \"\\x18\""},
  };
  for (const auto& c : cases) {
    clear_trace();
    set_text_position(c.row, c.column);
    print_text(c.text, 24);
    EXPECT_EQ(events_starting("text").back(), c.trace);
  }
  EXPECT_EQ(cell(1, 40), cp437_font['c']);
  EXPECT_EQ(cell(19, 35), cp437_font[24]);
}

TEST_F(PrintTextTest, PositionMovesRightAcrossCalls) {
  set_text_position(11, 8);
  print_text("ab");
  print_text("%d", 7);
  EXPECT_EQ(cell(11, 10), cp437_font['7']);
  EXPECT_EQ(events_starting("text").back(), "text 11 10 \"7\"");
}

TEST_F(PrintTextTest, AfterRestoringTheStartModeTextGoesToTheTerminal) {
  restore_start_mode();
  clear_screen();
  print_text("Program Requires CGA Graphics.");
  EXPECT_EQ(backend().terminal_output(), "Program Requires CGA Graphics.");
}

}  // namespace
}  // namespace botnim
