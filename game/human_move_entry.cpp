// The person's move: a row, then how many to take from it, while the whole
// board keeps moving.
#include "figures/figures.h"
#include "game/game.h"
#include "game/key_input.h"
#include "machine/pc_keys.h"
#include "machine/services.h"

namespace botnim {

namespace {

constexpr int prompt_row = 23;
constexpr int status_row = 22;
constexpr int prompt_column = 7;
constexpr const char* blank_line = "                             ";  // 29 blanks

constexpr int escape_key = pc_key::escape;
constexpr int space_key = pc_key::space;

int read_entry_key(FigureStage& figures) {
  return read_whole_key([&figures] { animation_tick(figures, 1, slot_count, 0); });
}

}  // namespace

MoveEntry enter_human_move(GameTable& table) {
  TurnState& turn = table.records.turn;
  while (true) {
    turn.chosen_row = 0;
    print_at(prompt_row, prompt_column, "   Which Row:  1, 2, or 3?");
    while (turn.chosen_row == 0) {
      const int key = read_entry_key(table.figures);
      if (key == escape_key) return MoveEntry::cancelled;
      if (key >= '1' && key <= '0' + row_count)
        turn.chosen_row = static_cast<std::int16_t>(key - '0');
    }

    turn.take_count = 0;
    set_text_position(prompt_row, prompt_column);
    print_text(" Take how many from row %d?  ", turn.chosen_row);
    bool back_to_row = false;
    while (turn.take_count == 0 && !back_to_row) {
      const int key = read_entry_key(table.figures);
      if (key == escape_key) return MoveEntry::cancelled;
      if (key == space_key) back_to_row = true;
      if (key >= '1' && key <= '0' + largest_row)
        turn.take_count = static_cast<std::int16_t>(key - '0');
    }
    if (!back_to_row) break;
  }
  print_at(status_row, prompt_column, blank_line);
  print_at(prompt_row, prompt_column, blank_line);
  return MoveEntry::chosen;
}

}  // namespace botnim
