#pragma once
// The records of the game, and the options the menu sets for it.
#include <array>
#include <cstdint>

namespace botnim {

// Player numbers.
constexpr std::int16_t player_one = 1;
constexpr std::int16_t player_two = 2;
constexpr std::int16_t computer_player = 3;

// Each run's start values, which the menu changes.
struct GameOptions {
  std::int16_t first_player = player_one;   // 1, 2 or 3
  std::int16_t second_player = player_two;  // 2 or 3
  std::int16_t skill = 2;                   // 1 [Bright], 2 [Normal], 3 [Stupid]
  std::int16_t palette = 2;                 // 0-3
  std::int16_t sound_on = 1;                // 1 or 0
};

// One row of the board; records 1-3 are the rows from top to bottom, record 0
// is never a row and its count stays 0.
struct RowRecord {
  std::int16_t count = 0;
  std::int16_t bit4 = 0;
  std::int16_t bit2 = 0;
  std::int16_t bit1 = 0;
  std::int16_t trial = 0;
};
using RowTally = std::array<RowRecord, 4>;

struct ColumnSums {
  std::int16_t sum4 = 0;
  std::int16_t sum2 = 0;
  std::int16_t sum1 = 0;
};

struct TurnState {
  std::int16_t chosen_row = 0;              // 1-3
  std::int16_t take_count = 0;              // 1-7
  std::int16_t move_number = 0;             // turn of the current game, from 1
  std::array<std::int16_t, 3> row_order{};  // all 0 until the computer's first draw
};

// The game's own records: the board's rows, the computer's column sums and
// the turn.
struct GameRecords {
  RowTally rows;
  ColumnSums column_sums;
  TurnState turn;
};

}  // namespace botnim
