#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "game/game.h"
#include "game_fixture.h"
#include "machine/services.h"
#include "shell/program_state.h"

namespace botnim {
namespace {

using testing::first_draws;
using testing::MachineTest;

using Counts = std::array<int, 3>;
using Order = std::array<std::int16_t, 3>;

// The order each draw modulo 7 puts into row_order (6 keeps the last one).
const std::array<Order, 6> order_for_draw = {
    {{1, 2, 3}, {1, 3, 2}, {2, 3, 1}, {2, 1, 3}, {3, 1, 2}, {3, 2, 1}}};

class ComputerPlayerTest : public MachineTest {
 protected:
  void set_rows(const Counts& counts) {
    for (std::size_t r = 0; r < 3; ++r)
      program.game.rows[r + 1].count = static_cast<std::int16_t>(counts[r]);
  }
  Counts rows() const {
    return {program.game.rows[1].count, program.game.rows[2].count, program.game.rows[3].count};
  }
  // Seeds the generator so that its first draw gives `remainder` modulo 7.
  void seed_for_order_draw(int remainder) {
    for (std::uint32_t seed = 0;; ++seed)
      if (first_draws(seed, 1)[0] % 7 == remainder) {
        m().random().seed(seed);
        return;
      }
  }
  void choose(const Counts& counts, int skill, int move_number) {
    set_rows(counts);
    program.options.skill = static_cast<std::int16_t>(skill);
    program.game.turn.move_number = static_cast<std::int16_t>(move_number);
    balancing_ = choose_computer_move();
  }
  bool balancing_ = false;  // whether the last choice was the balancing move
  std::pair<int, int> move() const {
    return {program.game.turn.chosen_row, program.game.turn.take_count};
  }
};

int nim_sum(const Counts& c) { return c[0] ^ c[1] ^ c[2]; }

// Every position of the board, at every ability and at turn numbers around
// each gate, against the rule: an unbalanced position past the gate gets the
// balancing move from the first row of the drawn order that has one; any
// other position gets a random take of 1 or 2 that fits. The counts are
// always put back.
TEST_F(ComputerPlayerTest, EveryPositionFollowsTheNimSumRuleAtEveryAbilityAndTurn) {
  std::uint32_t seed = 1;
  for (int a = 0; a <= 7; ++a)
    for (int b = 0; b <= 5; ++b)
      for (int c = 0; c <= 3; ++c) {
        const Counts counts = {a, b, c};
        if (a + b + c == 0) continue;
        for (int skill = 1; skill <= 3; ++skill)
          for (int turn : {1, 2, 4, 5, 6, 8, 9, 10, 15}) {
            SCOPED_TRACE(::testing::Message()
                         << a << "," << b << "," << c << " skill " << skill << " turn " << turn);
            m().random().seed(++seed);
            const Order before = program.game.turn.row_order;
            const int first_draw = first_draws(seed, 1)[0];
            choose(counts, skill, turn);
            EXPECT_EQ(rows(), counts);
            const auto [row, take] = move();
            ASSERT_GE(row, 1);
            ASSERT_LE(row, 3);
            ASSERT_GE(take, 1);
            ASSERT_LE(take, counts[static_cast<std::size_t>(row - 1)]);

            const bool searches = nim_sum(counts) != 0 && turn > 4 * (skill - 1);
            Order order = before;
            if (searches && first_draw % 7 != 6)
              order = order_for_draw[static_cast<std::size_t>(first_draw % 7)];
            EXPECT_EQ(program.game.turn.row_order, order);

            int expected_row = 0;
            if (searches)
              for (const auto r : order) {
                if (r == 0) continue;
                const int rest = nim_sum(counts) ^ counts[static_cast<std::size_t>(r - 1)];
                if (rest < counts[static_cast<std::size_t>(r - 1)]) {
                  expected_row = r;
                  break;
                }
              }
            if (expected_row != 0) {
              Counts after = counts;
              after[static_cast<std::size_t>(row - 1)] -= take;
              EXPECT_EQ(row, expected_row);
              EXPECT_EQ(nim_sum(after), 0);
              EXPECT_TRUE(balancing_);
            } else {
              EXPECT_LE(take, 2);
              EXPECT_FALSE(balancing_);
            }
          }
      }
}

TEST_F(ComputerPlayerTest, ExamplePositionsWithEachRowOrder) {
  struct Case {
    Counts counts;
    int order_draw;
    std::pair<int, int> move;
  };
  const Case cases[] = {
      {{7, 5, 3}, 0, {1, 1}},  // leaves 6, 5, 3
      {{7, 5, 3}, 2, {2, 1}},  // leaves 7, 4, 3
      {{7, 5, 3}, 4, {3, 1}},  // leaves 7, 5, 2
      {{2, 2, 3}, 0, {1, 1}}, {{2, 2, 3}, 3, {2, 1}}, {{2, 2, 3}, 5, {3, 3}},
      {{0, 0, 5}, 0, {3, 5}}, {{0, 0, 5}, 5, {3, 5}}, {{4, 1, 0}, 0, {1, 3}},
      {{4, 1, 0}, 3, {1, 3}}, {{4, 1, 0}, 5, {1, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.order_draw);
    seed_for_order_draw(c.order_draw);
    choose(c.counts, 1, 1);
    EXPECT_EQ(move(), c.move);
    EXPECT_TRUE(balancing_);
  }
}

TEST_F(ComputerPlayerTest, ADrawOfSixKeepsTheLastOrderAndTheAllZeroOrderFindsNothing) {
  // First draw of the run gives 6: the order is still all zero, the search
  // examines nothing and the random move follows.
  seed_for_order_draw(6);
  choose({0, 0, 5}, 1, 1);
  EXPECT_EQ(program.game.turn.row_order, (Order{0, 0, 0}));
  EXPECT_FALSE(balancing_);
  EXPECT_EQ(program.game.turn.chosen_row, 3);
  EXPECT_LE(program.game.turn.take_count, 2);

  // Once an order has been drawn, a 6 uses it again.
  seed_for_order_draw(4);
  choose({2, 2, 3}, 1, 1);
  EXPECT_EQ(program.game.turn.row_order, (Order{3, 1, 2}));
  seed_for_order_draw(6);
  choose({2, 2, 3}, 1, 1);
  EXPECT_EQ(program.game.turn.row_order, (Order{3, 1, 2}));
  EXPECT_EQ(move(), (std::pair{3, 3}));
}

TEST_F(ComputerPlayerTest, TheGateAtStupidStaysClosedUntilTurnTen) {
  for (int turn : {2, 4, 6, 8}) {
    m().random().seed(static_cast<std::uint32_t>(turn));
    clear_trace();
    choose({7, 5, 3}, 3, turn);
    // No order is drawn: every draw belongs to the random move, two a try.
    EXPECT_EQ(program.game.turn.row_order, (Order{0, 0, 0})) << turn;
    EXPECT_EQ(events_starting("rand").size() % 2, 0u) << turn;
    EXPECT_FALSE(balancing_) << turn;
    EXPECT_LE(program.game.turn.take_count, 2) << turn;
  }
  seed_for_order_draw(0);
  choose({7, 5, 3}, 3, 10);
  EXPECT_EQ(move(), (std::pair{1, 1}));
  EXPECT_TRUE(balancing_);
}

TEST_F(ComputerPlayerTest, TheRandomMoveIsDrawnAgainUntilItFits) {
  m().random().seed(7);
  clear_trace();
  choose({0, 0, 1}, 3, 1);
  EXPECT_EQ(move(), (std::pair{3, 1}));
  // Replay the draws: every pair but the last is a move that does not fit.
  const auto draws = events_starting("rand");
  ASSERT_EQ(draws.size() % 2, 0u);
  ASSERT_GT(draws.size(), 2u) << "the seed should need more than one try";
  const auto values = first_draws(7, static_cast<int>(draws.size()));
  for (std::size_t i = 0; i + 2 < values.size(); i += 2)
    EXPECT_FALSE(values[i] % 3 == 2 && values[i + 1] % 2 == 0) << i;
}

TEST_F(ComputerPlayerTest, AnEmptyBoardGetsNoMoveInsteadOfAnEndlessDraw) {
  program.game.turn.chosen_row = 2;
  program.game.turn.take_count = 4;
  clear_trace();
  choose({0, 0, 0}, 1, 3);
  EXPECT_EQ(move(), (std::pair{2, 4}));
  EXPECT_TRUE(events_starting("rand").empty());
}

TEST_F(ComputerPlayerTest, SplitRowsSetsBitsAndColumnSumsAndSkipsCountsOutOfRange) {
  program.game.rows[1] = {.count = 6, .bit4 = 0, .bit2 = 0, .bit1 = 1, .trial = 0};
  program.game.rows[2] = {.count = 9, .bit4 = 0, .bit2 = 1, .bit1 = 1, .trial = 0};
  program.game.rows[3] = {.count = -1, .bit4 = 1, .bit2 = 0, .bit1 = 0, .trial = 0};
  split_rows();
  EXPECT_EQ(program.game.rows[1].bit4, 1);
  EXPECT_EQ(program.game.rows[1].bit2, 1);
  EXPECT_EQ(program.game.rows[1].bit1, 0);
  // The rows out of range keep the bits they had, and count in the sums.
  EXPECT_EQ(program.game.rows[2].bit2, 1);
  EXPECT_EQ(program.game.rows[3].bit4, 1);
  EXPECT_EQ(program.game.column_sums.sum4, 2);
  EXPECT_EQ(program.game.column_sums.sum2, 2);
  EXPECT_EQ(program.game.column_sums.sum1, 1);
}

}  // namespace
}  // namespace botnim
