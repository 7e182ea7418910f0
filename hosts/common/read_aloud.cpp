#include "hosts/common/read_aloud.h"

namespace botnim::host {

namespace {

constexpr int highest_speed_mark = 59;
constexpr std::int16_t player_one = 1;
constexpr std::int16_t player_two = 2;

std::string player_name(std::int16_t player) {
  if (player == player_one) return "Player 1";
  if (player == player_two) return "Player 2";
  return "The computer";
}

// Whose turn move_number is: the first player on odd turns, the other one
// on even turns (after Player 1 comes the second player, after anyone else
// Player 1).
std::int16_t player_of_turn(const ReadAloudFacts& facts) {
  const std::int16_t first = facts.first_player;
  const std::int16_t other = first == player_one ? facts.second_player : player_one;
  return facts.move_number % 2 == 1 ? first : other;
}

}  // namespace

ReadAloud::ReadAloud(const TextCells& cells, const ReadAloudFacts& facts)
    : screen_(cells), moves_judged_(facts.judged_serial) {}

std::string ReadAloud::board(const ReadAloudFacts& facts) {
  const auto& rows = facts.row_counts;
  if (rows[0] == 0 && rows[1] == 0 && rows[2] == 0) return "The board is empty.";
  return "Row 1: " + std::to_string(rows[0]) + ", Row 2: " + std::to_string(rows[1]) +
         ", Row 3: " + std::to_string(rows[2]);
}

std::string ReadAloud::judgement(const ReadAloudFacts& facts) {
  if (facts.judged_carried_out == 1) return board(facts);
  const std::string row = "row " + std::to_string(facts.judged_row);
  std::string why;
  if (facts.judged_row < 1 || facts.judged_row > 3)
    why = row + " is not on the board";
  else if (facts.judged_standing == 0)
    why = row + " is empty";
  else
    why = row + " holds " + std::to_string(facts.judged_standing) + ", not " +
          std::to_string(facts.judged_take);
  // A refused attempt is the same turn's: the same player is asked again.
  return "Refused: " + why + ". " + player_name(player_of_turn(facts)) + " again.";
}

std::vector<Spoken> ReadAloud::news(const ReadAloudFacts& facts) {
  std::vector<Spoken> out;
  if (facts.judged_serial != moves_judged_) {
    moves_judged_ = facts.judged_serial;
    out.push_back({"move", judgement(facts),
                   facts.judged_carried_out == 1 ? Urgency::board : Urgency::refusal});
  }
  // The speed is the menu's once the settings are in; their reading is no
  // change of speed.
  if (facts.settings_taken) {
    const bool changed = facts.delay_count != delay_count_ || facts.speed_mark != speed_mark_;
    if (speed_known_ && changed) {
      const bool faster = facts.delay_count != delay_count_ ? facts.delay_count < delay_count_
                                                            : facts.speed_mark > speed_mark_;
      out.push_back({"speed", std::string(faster ? "Faster" : "Slower") + ": speed " +
                                  std::to_string(facts.speed_mark) + " of " +
                                  std::to_string(highest_speed_mark)});
    }
    speed_known_ = true;
    delay_count_ = facts.delay_count;
    speed_mark_ = facts.speed_mark;
  }
  for (auto& [row, text] : screen_.changed_lines())
    out.push_back({"row " + std::to_string(row), std::move(text)});
  return out;
}

}  // namespace botnim::host
