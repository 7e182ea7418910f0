#pragma once
// One game of Nim, from the first turn to the end screen, and its parts.
#include <cstdint>

namespace botnim {

// Runs one game on a board that set_up_board has just prepared; returns once
// the closing key on the end screen has been read.
void play_game();

// Asks the person whose turn it is for a row and a count (or ESC).
void enter_human_move();

// The computer's move into turn.chosen_row and turn.take_count.
void choose_computer_move();
void split_rows();
void find_balancing_move();

// Judges the move in turn.chosen_row / turn.take_count and plays it out.
void run_firing_sequence();

}  // namespace botnim
