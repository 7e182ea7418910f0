// The computer's move: the balancing (Nim-sum zero) move once its ability
// allows it, otherwise a random take of 1 or 2.
#include <array>

#include "game/game.h"
#include "platform/services.h"
#include "shell/program_state.h"

namespace botnim {

namespace {

constexpr int first_row = 1;
constexpr int last_row = 3;

// The orders in which the search may examine the rows; a draw of 6 keeps the
// order of the last draw (all zero before the first one).
constexpr std::array<std::array<std::int16_t, 3>, 6> row_orders = {{
    {1, 2, 3},
    {1, 3, 2},
    {2, 3, 1},
    {2, 1, 3},
    {3, 1, 2},
    {3, 2, 1},
}};

RowRecord& row(int number) { return program.rows[static_cast<std::size_t>(number)]; }

bool balanced() {
  const ColumnSums& sums = program.column_sums;
  return sums.sum4 % 2 == 0 && sums.sum2 % 2 == 0 && sums.sum1 % 2 == 0;
}

bool board_empty() {
  for (int r = first_row; r <= last_row; ++r)
    if (row(r).count > 0) return false;
  return true;
}

void draw_row_order() {
  const int draw = random_number() % 7;
  if (draw < 6) program.turn.row_order = row_orders[static_cast<std::size_t>(draw)];
}

}  // namespace

void split_rows() {
  for (int r = first_row; r <= last_row; ++r) {
    RowRecord& record = row(r);
    // A count outside 0..7 keeps the bits it had; play never makes one.
    if (record.count < 0 || record.count > 7) continue;
    record.bit4 = static_cast<std::int16_t>((record.count >> 2) & 1);
    record.bit2 = static_cast<std::int16_t>((record.count >> 1) & 1);
    record.bit1 = static_cast<std::int16_t>(record.count & 1);
  }
  ColumnSums& sums = program.column_sums;
  sums = {};
  for (int r = first_row; r <= last_row; ++r) {
    sums.sum4 = static_cast<std::int16_t>(sums.sum4 + row(r).bit4);
    sums.sum2 = static_cast<std::int16_t>(sums.sum2 + row(r).bit2);
    sums.sum1 = static_cast<std::int16_t>(sums.sum1 + row(r).bit1);
  }
}

void find_balancing_move() {
  TurnState& turn = program.turn;
  for (const std::int16_t entry : turn.row_order) {
    // An entry of 0 names record 0, which never holds a botling; anything
    // else outside the rows is treated the same way.
    const std::int16_t r = (entry >= first_row && entry <= last_row) ? entry : 0;
    turn.chosen_row = entry;
    RowRecord& record = row(r);
    record.trial = record.count;
    if (record.trial <= 0) {
      record.count = record.trial;
      continue;
    }
    // Try every smaller count, largest take first; only one can balance.
    for (std::int16_t candidate = 0; candidate < record.trial; ++candidate) {
      record.count = candidate;
      split_rows();
      if (balanced()) {
        turn.take_count = static_cast<std::int16_t>(record.trial - candidate);
        record.count = record.trial;
        turn.move_done = 1;
        return;
      }
    }
    record.count = record.trial;
  }
  turn.move_done = 0;
}

void choose_computer_move() {
  TurnState& turn = program.turn;
  // With every row empty no move fits and the random draw below would never
  // end; the game never asks then, and the move is left as it was.
  if (board_empty()) return;
  split_rows();
  const bool search_allowed = turn.move_number > 4 * (program.options.skill - 1);
  if (!balanced() && search_allowed) {
    draw_row_order();
    find_balancing_move();
    if (turn.move_done == 1) return;
  }
  do {
    turn.chosen_row = static_cast<std::int16_t>(random_number() % 3 + 1);
    turn.take_count = static_cast<std::int16_t>(random_number() % 2 + 1);
  } while (turn.take_count > row(turn.chosen_row).count);
}

}  // namespace botnim
