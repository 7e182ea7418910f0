#include <gtest/gtest.h>

#include <vector>

#include "shell/program_state.h"
#include "shell/speed_setting.h"

namespace botnim {
namespace {

class SpeedSettingTest : public ::testing::Test {
 protected:
  void speed_up() { botnim::speed_up(program.delay_count, program.speed_mark); }
  void slow_down() { botnim::slow_down(program.delay_count, program.speed_mark); }
  void set(int delay, int mark) {
    program.delay_count = static_cast<std::int16_t>(delay);
    program.speed_mark = static_cast<std::int16_t>(mark);
  }
  ProgramState program;
};

// The 59 rungs from the slowest delay to the fastest, built from their
// description rather than from the stepping rules.
std::vector<int> ladder() {
  std::vector<int> rungs;
  for (int d = 32000; d >= 1000; d -= 1000) rungs.push_back(d);
  for (int d = 900; d >= 100; d -= 100) rungs.push_back(d);
  for (int d = 90; d >= 10; d -= 10) rungs.push_back(d);
  for (int d = 9; d >= 1; --d) rungs.push_back(d);
  return rungs;
}

TEST_F(SpeedSettingTest, FasterWalksDownTheLadderAndSlowerWalksBackUp) {
  const std::vector<int> rungs = ladder();
  ASSERT_EQ(rungs.size(), 59u);
  set(32000, 1);
  for (std::size_t press = 1; press < rungs.size(); ++press) {
    speed_up();
    ASSERT_EQ(program.delay_count, rungs[press]) << "after " << press << " presses of +";
    ASSERT_EQ(program.speed_mark, static_cast<int>(press) + 1);
  }
  speed_up();  // at the fastest end nothing moves
  EXPECT_EQ(program.delay_count, 1);
  EXPECT_EQ(program.speed_mark, 59);

  for (std::size_t press = 1; press < rungs.size(); ++press) {
    slow_down();
    const std::size_t rung = rungs.size() - 1 - press;
    ASSERT_EQ(program.delay_count, rungs[rung]) << "after " << press << " presses of -";
    ASSERT_EQ(program.speed_mark, static_cast<int>(rung) + 1);
  }
  slow_down();  // at the slowest end nothing moves
  EXPECT_EQ(program.delay_count, 32000);
  EXPECT_EQ(program.speed_mark, 1);
}

struct SpeedCase {
  int delay, mark;
  char key;
  int expected_delay, expected_mark;
};

TEST_F(SpeedSettingTest, StepsAtTheEdgesOfEachDecadeAndOffTheLadder) {
  const SpeedCase cases[] = {
      // Faster takes its step with greater-than, slower with greater-or-equal.
      {1000, 30, '+', 900, 31},
      {900, 31, '-', 1000, 30},
      {1000, 30, '-', 2000, 29},
      {100, 40, '+', 90, 41},
      {100, 40, '-', 200, 39},
      {10, 50, '+', 9, 51},
      {10, 50, '-', 20, 49},
      // Off the ladder a value moves by the same rules and stays off it.
      {1500, 5, '+', 500, 6},
      {500, 6, '+', 400, 7},
      {1001, 5, '+', 1, 6},
      {31500, 2, '-', 32000, 1},
      {32767, 1, '-', 32000, 1},
      {32767, 1, '+', 31767, 2},
      // A delay of 0 or below (from the file) becomes 1 on "+" and creeps up on "-".
      {0, 1, '+', 1, 2},
      {-5, 1, '+', 1, 2},
      {-5, 2, '-', -4, 1},
      {-32768, 2, '-', -32767, 1},
      // A mark outside 1..59 stays above on "+" and steps down on "-".
      {5000, 200, '+', 4000, 200},
      {5000, 200, '-', 6000, 199},
      {5000, 0, '+', 4000, 1},
      {5000, 0, '-', 6000, 0},
      {5000, -32768, '-', 6000, -32768},
  };
  for (const auto& c : cases) {
    set(c.delay, c.mark);
    if (c.key == '+')
      speed_up();
    else
      slow_down();
    EXPECT_EQ(program.delay_count, c.expected_delay) << c.delay << " " << c.key;
    EXPECT_EQ(program.speed_mark, c.expected_mark) << c.mark << " " << c.key;
  }
}

}  // namespace
}  // namespace botnim
