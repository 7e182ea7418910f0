#include "hosts/web/read_aloud.h"

namespace botnim::web {

namespace {

constexpr int highest_speed_mark = 59;

std::string player_name(std::int16_t player) {
  if (player == player_one) return "Player 1";
  if (player == player_two) return "Player 2";
  return "The computer";
}

// Whose turn move_number is: the first player on odd turns, the other one
// on even turns (after Player 1 comes the second player, after anyone else
// Player 1).
std::int16_t player_of_turn(const GameOptions& options, std::int16_t move_number) {
  const std::int16_t first = options.first_player;
  const std::int16_t other = first == player_one ? options.second_player : player_one;
  return move_number % 2 == 1 ? first : other;
}

}  // namespace

ReadAloud::ReadAloud(const TextCells& cells, const ProgramState& program)
    : screen_(cells), program_(program), moves_judged_(program.game.judged.serial) {}

std::string ReadAloud::board() const {
  const RowTally& rows = program_.game.rows;
  if (rows[1].count == 0 && rows[2].count == 0 && rows[3].count == 0) return "The board is empty.";
  return "Row 1: " + std::to_string(rows[1].count) + ", Row 2: " + std::to_string(rows[2].count) +
         ", Row 3: " + std::to_string(rows[3].count);
}

std::string ReadAloud::judgement() const {
  const JudgedMove& judged = program_.game.judged;
  if (judged.carried_out == 1) return board();
  const std::string row = "row " + std::to_string(judged.row);
  std::string why;
  if (judged.row < 1 || judged.row > 3)
    why = row + " is not on the board";
  else if (judged.standing == 0)
    why = row + " is empty";
  else
    why =
        row + " holds " + std::to_string(judged.standing) + ", not " + std::to_string(judged.take);
  // A refused attempt is the same turn's: the same player is asked again.
  return "Refused: " + why + ". " +
         player_name(player_of_turn(program_.options, program_.game.turn.move_number)) + " again.";
}

std::vector<Spoken> ReadAloud::news() {
  std::vector<Spoken> out;
  if (program_.game.judged.serial != moves_judged_) {
    moves_judged_ = program_.game.judged.serial;
    out.push_back({"move", judgement()});
  }
  // The speed is the menu's once the settings are in; their reading is no
  // change of speed.
  if (program_.settings_taken) {
    const bool changed = program_.delay_count != delay_count_ || program_.speed_mark != speed_mark_;
    if (speed_known_ && changed) {
      const bool faster = program_.delay_count != delay_count_ ? program_.delay_count < delay_count_
                                                               : program_.speed_mark > speed_mark_;
      out.push_back({"speed", std::string(faster ? "Faster" : "Slower") + ": speed " +
                                  std::to_string(program_.speed_mark) + " of " +
                                  std::to_string(highest_speed_mark)});
    }
    speed_known_ = true;
    delay_count_ = program_.delay_count;
    speed_mark_ = program_.speed_mark;
  }
  for (auto& [row, text] : screen_.changed_lines())
    out.push_back({"row " + std::to_string(row), std::move(text)});
  return out;
}

}  // namespace botnim::web
