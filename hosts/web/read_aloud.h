#pragma once
// What the page's read-aloud region tells a player who cannot see the
// screen, from the program's own values: the screen's changed lines (its
// text cells), every move as the firing sequence judged it (the board after
// a move carried out; a refused move, why, and who is asked again) and the
// menu's speed changes. Each is told once, in the order it happened.
#include <cstdint>
#include <string>
#include <vector>

#include "hosts/web/screen_text.h"
#include "machine/text_cells.h"
#include "shell/program_state.h"

namespace botnim::web {

struct Spoken {
  std::string key;  // what it is about: "row N", "move", "speed"; a later
                    // line of the same key before it is read replaces it
  std::string text;
};

class ReadAloud {
 public:
  ReadAloud(const TextCells& cells, const ProgramState& program);

  // What happened since the last call. A move's judgement comes before the
  // text of the same moment: the game prints nothing while the gunner acts,
  // so whatever text follows belongs to the next attempt.
  std::vector<Spoken> news();
  // "Row 1: 7, Row 2: 5, Row 3: 3", or that the board is empty (the menu,
  // the end screen).
  std::string board() const;

 private:
  std::string judgement() const;
  ScreenText screen_;
  const ProgramState& program_;
  std::uint32_t moves_judged_ = 0;
  bool speed_known_ = false;
  std::int16_t delay_count_ = 0;
  std::int16_t speed_mark_ = 0;
};

}  // namespace botnim::web
