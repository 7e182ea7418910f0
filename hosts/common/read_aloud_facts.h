#pragma once
// The plain values of the game the read-aloud needs besides the screen's
// text: the board, the latest judged move, whose turn it is and the speed.
// A host's main, which alone knows the program's state, copies them out
// with read_aloud_facts(state) whenever the read-aloud looks; nothing here
// knows where they come from.
#include <array>
#include <cstdint>

namespace botnim::host {

struct ReadAloudFacts {
  std::array<std::int16_t, 3> row_counts{};  // rows 1-3, top to bottom
  // The latest move the firing sequence judged: how many were judged in the
  // run, and the last one's row, take, the row's count then, and whether it
  // was carried out (1) or refused (0).
  std::uint32_t judged_serial = 0;
  std::int16_t judged_row = 0;
  std::int16_t judged_take = 0;
  std::int16_t judged_standing = 0;
  std::int16_t judged_carried_out = 0;
  // Players by number: 1 Player 1, 2 Player 2, 3 the computer.
  std::int16_t first_player = 1;
  std::int16_t second_player = 2;
  std::int16_t move_number = 0;
  // The speed, valid once the settings were taken.
  bool settings_taken = false;
  std::int16_t delay_count = 0;
  std::int16_t speed_mark = 0;
};

// The facts from a program state, read by name (the program's state as its
// mains hold it): only a main, which may see the program, calls this.
template <class ProgramStateType>
ReadAloudFacts read_aloud_facts(const ProgramStateType& program) {
  ReadAloudFacts facts;
  for (std::size_t row = 1; row <= 3; ++row)
    facts.row_counts[row - 1] = program.game.rows[row].count;
  facts.judged_serial = program.game.judged.serial;
  facts.judged_row = program.game.judged.row;
  facts.judged_take = program.game.judged.take;
  facts.judged_standing = program.game.judged.standing;
  facts.judged_carried_out = program.game.judged.carried_out;
  facts.first_player = program.options.first_player;
  facts.second_player = program.options.second_player;
  facts.move_number = program.game.turn.move_number;
  facts.settings_taken = program.settings_taken;
  facts.delay_count = program.delay_count;
  facts.speed_mark = program.speed_mark;
  return facts;
}

}  // namespace botnim::host
