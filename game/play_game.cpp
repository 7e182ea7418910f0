// One game of Nim on a freshly set-up board: turns in the order the options
// set, refused moves asked again, ESC cancelling, and the end screen.
#include "figures/figures.h"
#include "game/game.h"
#include "game/key_input.h"
#include "platform/services.h"
#include "shell/program_state.h"

namespace botnim {

namespace {

constexpr int status_row = 22;
constexpr int prompt_row = 23;
constexpr int status_column = 7;
constexpr int echo_row = 2;
constexpr int echo_row_column = 6;
constexpr int echo_take_column = 30;
constexpr const char* blank_echo = "        ";                       // 8 blanks
constexpr const char* blank_line = "                             ";  // 29 blanks

void print_at(int row, int column, const char* text) {
  set_text_position(row, column);
  print_text(text);
}

void echo_move() {
  const TurnState& turn = program.turn;
  set_text_position(echo_row, echo_row_column);
  print_text("Row %d", turn.chosen_row);
  set_text_position(echo_row, echo_take_column);
  print_text("Take %d", turn.take_count);
}

// A person's turn: attempts until the gunner carries a move out or the
// person cancels.
void human_turn(std::int16_t player) {
  TurnState& turn = program.turn;
  do {
    print_at(status_row, status_column,
             player == player_one ? "   Player 1              " : "   Player 2              ");
    turn.move_done = 0;
    enter_human_move();
    if (turn.game_live == 0) return;
    echo_move();
    run_firing_sequence();
  } while (turn.move_done == 0);
}

void computer_turn() {
  print_at(status_row, status_column, "   Computer's Turn       ");
  program.turn.move_done = 0;
  choose_computer_move();
  echo_move();
  run_firing_sequence();
}

void close_turn() {
  ++program.turn.move_number;
  print_at(echo_row, echo_row_column, blank_echo);
  print_at(echo_row, echo_take_column, blank_echo);
  print_at(status_row, status_column, blank_line);
  print_at(prompt_row, status_column, blank_line);
}

// Every botling still standing blows up, one after the other, and the last
// one gets enough ticks to reach its final frame.
void blow_up_board() {
  print_at(status_row, status_column, "        Game Is Canceled    ");
  for (int r = 1; r <= 3; ++r) program.rows[static_cast<std::size_t>(r)].count = 0;
  for (std::size_t k = 1; k <= 15; ++k) {
    program.slots[k].state = 0;
    animation_tick(1, 18, 0);
  }
  for (int i = 0; i < 6; ++i) animation_tick(1, 18, 0);
}

std::int16_t player_after(std::int16_t player) {
  return player == player_one ? program.options.second_player : player_one;
}

int botlings_left() {
  return program.rows[1].count + program.rows[2].count + program.rows[3].count;
}

void end_screen(std::int16_t winner) {
  if (winner == player_one) print_at(11, 14, "    Player 1 Wins!");
  if (winner == player_two) print_at(11, 14, "    Player 2 Wins!");
  if (winner == computer_player) print_at(11, 14, "The Computer Wins!");
  print_at(13, 14, "    Press Any Key ");
  print_at(14, 14, "     To Continue  ");
  // Only the gunners move while the screen waits; the key itself is dropped.
  read_whole_key([] { animation_tick(16, 18, 0); });
}

}  // namespace

void play_game() {
  TurnState& turn = program.turn;
  turn.game_live = 1;
  std::int16_t current = program.options.first_player;
  std::int16_t winner = current;
  bool playing = true;
  while (playing) {
    if (current == player_one || current == player_two)
      human_turn(current);
    else if (current == computer_player)
      computer_turn();
    close_turn();

    const bool cancelled = turn.game_live == 0;
    if (cancelled) {
      turn.game_live = 1;
      blow_up_board();
    }
    const std::int16_t next = player_after(current);
    winner = cancelled ? next : current;
    current = next;
    playing = botlings_left() != 0;
  }
  end_screen(winner);
}

}  // namespace botnim
