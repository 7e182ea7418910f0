#pragma once
// One game of Nim, from the first turn to the end screen, and its parts.
#include <cstdint>

#include "figures/figures.h"
#include "game/game_records.h"

namespace botnim {

// Everything a game works on: its own records, the figures on the board and
// the options the menu set.
struct GameTable {
  GameRecords& records;
  FigureStage& figures;
  const GameOptions& options;
};

// A new game's counts: move_number 1, rows 7, 5, 3 (the figures are set up
// by set_up_board).
void reset_game_records(GameRecords& records);

// Runs one game on a board that has just been set up; returns once the
// closing key on the end screen has been read.
void play_game(GameTable& table);

// Asks the person whose turn it is for a row and a count into
// turn.chosen_row and turn.take_count; or the person cancels with ESC.
enum class MoveEntry { chosen, cancelled };
MoveEntry enter_human_move(GameTable& table);

// The computer's move into turn.chosen_row and turn.take_count; true when it
// is the balancing move, false when it is a random take.
bool choose_computer_move(GameRecords& records, std::int16_t skill);
// Each row's count into its bits, and the column sums of the bits.
void split_rows(RowTally& rows, ColumnSums& sums);
// Searches the rows in turn.row_order for the take that balances the board;
// true when one was found and put into the turn.
bool find_balancing_move(GameRecords& records);

// Judges the move in turn.chosen_row / turn.take_count and plays it out;
// true when the gunner carried it out, false when it was refused.
bool run_firing_sequence(GameTable& table);

}  // namespace botnim
