#include <gtest/gtest.h>

#include "machine/services.h"
#include "machine_fixture.h"

namespace botnim {
namespace {

using testing::MachineTest;

class ServicesTest : public MachineTest {};

TEST_F(ServicesTest, LinesIncludeBothEndsAndReplacePixels) {
  ASSERT_EQ(enter_graphics_mode(), 1);
  screen().pixels_unmarked().fill(1);
  set_draw_colour(3);
  move_to(65, 39);
  line_to(62, 39);  // a dash, drawn right to left
  for (int x = 61; x <= 66; ++x) EXPECT_EQ(screen().pixel(x, 39), (x >= 62 && x <= 65) ? 3 : 1);
  set_draw_colour(0);
  line_to(62, 45);  // from the end point of the last line
  for (int y = 39; y <= 45; ++y) EXPECT_EQ(screen().pixel(62, y), 0);
  move_to(10, 10);
  line_to(10, 10);
  EXPECT_EQ(screen().pixel(10, 10), 0);
  EXPECT_EQ(
      events_starting("line"),
      (std::vector<std::string>{"line 3 65 39 62 39", "line 0 62 39 62 45", "line 0 10 10 10 10"}));
}

TEST_F(ServicesTest, PalettesAndModes) {
  ASSERT_EQ(enter_graphics_mode(), 1);
  EXPECT_EQ(screen().palette(), 1);
  struct Case {
    int select;
    int palette;
    Rgb colour3;
  } cases[] = {{2, 2, {0xFF, 0xFF, 0x55}},  {0, 0, {0xAA, 0x55, 0x00}}, {9, 0, {0xAA, 0x55, 0x00}},
               {-1, 0, {0xAA, 0x55, 0x00}}, {3, 3, {0xFF, 0xFF, 0xFF}}, {1, 1, {0xAA, 0xAA, 0xAA}}};
  for (const auto& c : cases) {
    select_palette(c.select);
    EXPECT_EQ(screen().palette(), c.palette) << c.select;
    EXPECT_EQ(screen().colours()[3], c.colour3) << c.select;
  }
  select_palette(2);
  EXPECT_EQ(screen().colours()[1], (Rgb{0x55, 0xFF, 0x55}));
  EXPECT_EQ(screen().colours()[2], (Rgb{0xFF, 0x55, 0x55}));
  set_background_colour(0);
  EXPECT_EQ(screen().colours()[0], (Rgb{0, 0, 0}));

  screen().pixels_unmarked().fill(2);
  set_text_position(9, 9);
  clear_screen();
  for (auto p : screen().pixels()) ASSERT_EQ(p, 0);
  print_text("x");
  EXPECT_EQ(events_starting("text").back(), "text 1 1 \"x\"");
}

TEST_F(ServicesTest, NoFourColourModeIsReported) {
  start_machine(KeyScript{}, /*cga=*/false);
  EXPECT_EQ(enter_graphics_mode(), 0);
  EXPECT_EQ(events_starting("mode"), std::vector<std::string>{"mode none"});
}

TEST_F(ServicesTest, RandomGeneratorFirstValues) {
  seed_random(1);
  const int expected_seed_1[] = {41, 18467, 6334, 26500, 19169};
  for (int value : expected_seed_1) EXPECT_EQ(random_number(), value);
  seed_random(0);
  EXPECT_EQ(random_number(), 38);  // (2531011 >> 16) & 0x7FFF
  EXPECT_EQ(m().random().state(), 2531011u);
  EXPECT_EQ(events_starting("seed"), (std::vector<std::string>{"seed 1", "seed 0"}));
}

TEST_F(ServicesTest, KeysExtendedAndTheSixteenthDropped) {
  KeyQueue queue;
  for (int i = 0; i < 14; ++i)
    EXPECT_TRUE(queue.push(KeyCodes::character(static_cast<std::uint8_t>('a' + i))));
  EXPECT_TRUE(queue.push(KeyCodes::extended(0, 59)));  // the 15th key, two codes
  EXPECT_FALSE(queue.push(KeyCodes::character('z')));  // the 16th is dropped
  EXPECT_FALSE(queue.push(KeyCodes::extended(0xE0, 72)));
  EXPECT_EQ(queue.keys(), 15u);
  for (int i = 0; i < 14; ++i) EXPECT_EQ(queue.pop_code(), 'a' + i);
  EXPECT_EQ(queue.pop_code(), 0);
  EXPECT_EQ(queue.keys(), 1u);  // the scan code still belongs to the 15th key
  EXPECT_EQ(queue.pop_code(), 59);
  EXPECT_TRUE(queue.empty());
}

TEST_F(ServicesTest, ReadKeyGivesOneCodeAtATime) {
  start_machine_with_keys("F1 UP ALT-X 1");
  const int expected[] = {0, 59, 0xE0, 72, 0, 45, '1'};
  for (int code : expected) {
    EXPECT_EQ(key_waiting(), 1);
    EXPECT_EQ(read_key(), code);
  }
  EXPECT_THROW(key_waiting(), MachineStop);
}

TEST_F(ServicesTest, KeyWaitingNeverBlocksAndTimePassesWhilePolling) {
  start_machine_with_keys("wait:5 x");
  int polls = 0;
  while (!key_waiting()) ++polls;
  EXPECT_GE(m().now(), virtual_time::from_milliseconds(5));
  EXPECT_EQ(polls, 5'000'000 / static_cast<int>(virtual_time::key_poll) - 1);
  EXPECT_EQ(read_key(), 'x');
}

TEST_F(ServicesTest, WaitsBecomeVirtualTime) {
  const auto start = m().now();
  wait_empty_steps(7 * 5000);
  EXPECT_EQ(m().now() - start, 35'000'000);
  wait_empty_steps(0);
  wait_empty_steps(-3);
  EXPECT_EQ(m().now() - start, 35'000'000);
  wait_burst_passes(625);
  EXPECT_EQ(m().now() - start, 35'000'000 + 625 * virtual_time::burst_pass);
  EXPECT_EQ(events(), (std::vector<std::string>{"steps 35000", "passes 625"}));
}

}  // namespace
}  // namespace botnim
