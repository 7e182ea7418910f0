// One game of Nim on a freshly set-up board: turns in the order the options
// set, refused moves asked again, ESC cancelling, and the end screen.
#include "figures/figures.h"
#include "game/game.h"
#include "game/key_input.h"
#include "machine/services.h"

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

void echo_move(const TurnState& turn) {
  set_text_position(echo_row, echo_row_column);
  print_text("Row %d", turn.chosen_row);
  set_text_position(echo_row, echo_take_column);
  print_text("Take %d", turn.take_count);
}

// A person's turn: attempts until the gunner carries a move out, or the
// person cancels (false).
bool human_turn(GameTable& table, std::int16_t player) {
  bool carried_out = false;
  do {
    print_at(status_row, status_column,
             player == player_one ? "   Player 1              " : "   Player 2              ");
    if (enter_human_move(table) == MoveEntry::cancelled) return false;
    echo_move(table.records.turn);
    carried_out = run_firing_sequence(table);
  } while (!carried_out);
  return true;
}

void computer_turn(GameTable& table) {
  print_at(status_row, status_column, "   Computer's Turn       ");
  choose_computer_move(table.records, table.options.skill);
  echo_move(table.records.turn);
  run_firing_sequence(table);
}

void close_turn(TurnState& turn) {
  ++turn.move_number;
  print_at(echo_row, echo_row_column, blank_echo);
  print_at(echo_row, echo_take_column, blank_echo);
  print_at(status_row, status_column, blank_line);
  print_at(prompt_row, status_column, blank_line);
}

// Every botling still standing blows up, one after the other, and the last
// one gets enough ticks to reach its final frame.
void blow_up_board(GameTable& table) {
  print_at(status_row, status_column, "        Game Is Canceled    ");
  for (int r = 1; r <= row_count; ++r) table.records.rows[static_cast<std::size_t>(r)].count = 0;
  for (std::size_t k = 1; k <= botling_count; ++k) {
    table.figures.slots[k].state = slot_state::blowing_up;
    animation_tick(table.figures, 1, slot_count, 0);
  }
  for (int i = 0; i < 6; ++i) animation_tick(table.figures, 1, slot_count, 0);
}

std::int16_t player_after(const GameOptions& options, std::int16_t player) {
  return player == player_one ? options.second_player : player_one;
}

int botlings_left(const RowTally& rows) { return rows[1].count + rows[2].count + rows[3].count; }

void end_screen(FigureStage& figures, std::int16_t winner) {
  if (winner == player_one) print_at(11, 14, "    Player 1 Wins!");
  if (winner == player_two) print_at(11, 14, "    Player 2 Wins!");
  if (winner == computer_player) print_at(11, 14, "The Computer Wins!");
  print_at(13, 14, "    Press Any Key ");
  print_at(14, 14, "     To Continue  ");
  // Only the gunners move while the screen waits; the key itself is dropped.
  read_whole_key([&figures] { animation_tick(figures, first_gunner_slot, slot_count, 0); });
}

}  // namespace

void reset_game_records(GameRecords& records) {
  records.turn.move_number = 1;
  for (std::size_t r = 1; r <= row_count; ++r) records.rows[r].count = row_size[r];
}

void play_game(GameTable& table) {
  std::int16_t current = table.options.first_player;
  std::int16_t winner = current;
  bool playing = true;
  while (playing) {
    bool cancelled = false;
    if (current == player_one || current == player_two)
      cancelled = !human_turn(table, current);
    else if (current == computer_player)
      computer_turn(table);
    close_turn(table.records.turn);

    if (cancelled) blow_up_board(table);
    const std::int16_t next = player_after(table.options, current);
    winner = cancelled ? next : current;
    current = next;
    playing = botlings_left(table.records.rows) != 0;
  }
  end_screen(table.figures, winner);
}

}  // namespace botnim
