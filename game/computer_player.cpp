// The computer's move: the balancing (Nim-sum zero) move once its ability
// allows it, otherwise a random take of 1 or 2.
#include <array>

#include "game/game.h"
#include "machine/services.h"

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

RowRecord& row(RowTally& rows, int number) { return rows[static_cast<std::size_t>(number)]; }

bool balanced(const ColumnSums& sums) {
  return sums.sum4 % 2 == 0 && sums.sum2 % 2 == 0 && sums.sum1 % 2 == 0;
}

bool board_empty(RowTally& rows) {
  for (int r = first_row; r <= last_row; ++r)
    if (row(rows, r).count > 0) return false;
  return true;
}

void draw_row_order(TurnState& turn) {
  const int draw = random_number() % 7;
  if (draw < 6) turn.row_order = row_orders[static_cast<std::size_t>(draw)];
}

}  // namespace

void split_rows(RowTally& rows, ColumnSums& sums) {
  for (int r = first_row; r <= last_row; ++r) {
    RowRecord& record = row(rows, r);
    // A count outside 0..7 keeps the bits it had; play never makes one.
    if (record.count < 0 || record.count > 7) continue;
    record.bit4 = static_cast<std::int16_t>((record.count >> 2) & 1);
    record.bit2 = static_cast<std::int16_t>((record.count >> 1) & 1);
    record.bit1 = static_cast<std::int16_t>(record.count & 1);
  }
  sums = {};
  for (int r = first_row; r <= last_row; ++r) {
    sums.sum4 = static_cast<std::int16_t>(sums.sum4 + row(rows, r).bit4);
    sums.sum2 = static_cast<std::int16_t>(sums.sum2 + row(rows, r).bit2);
    sums.sum1 = static_cast<std::int16_t>(sums.sum1 + row(rows, r).bit1);
  }
}

bool find_balancing_move(GameRecords& records) {
  TurnState& turn = records.turn;
  for (const std::int16_t entry : turn.row_order) {
    // An entry of 0 names record 0, which never holds a botling; anything
    // else outside the rows is treated the same way.
    const std::int16_t r = (entry >= first_row && entry <= last_row) ? entry : 0;
    turn.chosen_row = entry;
    RowRecord& record = row(records.rows, r);
    record.trial = record.count;
    if (record.trial <= 0) {
      record.count = record.trial;
      continue;
    }
    // Try every smaller count, largest take first; only one can balance.
    for (std::int16_t candidate = 0; candidate < record.trial; ++candidate) {
      record.count = candidate;
      split_rows(records.rows, records.column_sums);
      if (balanced(records.column_sums)) {
        turn.take_count = static_cast<std::int16_t>(record.trial - candidate);
        record.count = record.trial;
        return true;
      }
    }
    record.count = record.trial;
  }
  return false;
}

bool choose_computer_move(GameRecords& records, std::int16_t skill) {
  TurnState& turn = records.turn;
  // With every row empty no move fits and the random draw below would never
  // end; the game never asks then, and the move is left as it was.
  if (board_empty(records.rows)) return false;
  split_rows(records.rows, records.column_sums);
  const bool search_allowed = turn.move_number > 4 * (skill - 1);
  if (!balanced(records.column_sums) && search_allowed) {
    draw_row_order(turn);
    if (find_balancing_move(records)) return true;
  }
  do {
    turn.chosen_row = static_cast<std::int16_t>(random_number() % 3 + 1);
    turn.take_count = static_cast<std::int16_t>(random_number() % 2 + 1);
  } while (turn.take_count > row(records.rows, turn.chosen_row).count);
  return false;
}

}  // namespace botnim
