#pragma once
// What a player who cannot see the screen is told, from the machine's text
// cells and the game's plain values (read_aloud_facts.h): the screen's
// changed lines, every move as the firing sequence judged it (the board
// after a move carried out; a refused move, why, and who is asked again)
// and the menu's speed changes. Each is told once, in the order it
// happened. The window and the page speak these same lines.
#include <cstdint>
#include <string>
#include <vector>

#include "hosts/common/read_aloud_facts.h"
#include "hosts/common/screen_text.h"
#include "machine/text_cells.h"

namespace botnim::host {

// How a line may treat what is still being spoken: chatter (the screen's
// lines, the speed) waits its turn; the board and a refusal, which the
// player needs before the next key, cut chatter short.
enum class Urgency { chatter, board, refusal };

struct Spoken {
  std::string key;  // what it is about: "row N", "move", "speed"; a later
                    // line of the same key, soon after, replaces it
  std::string text;
  Urgency urgency = Urgency::chatter;
};

class ReadAloud {
 public:
  ReadAloud(const TextCells& cells, const ReadAloudFacts& facts);

  // What happened since the last call, with the game's values as they are
  // now. A move's judgement comes before the text of the same moment: the
  // game prints nothing while the gunner acts, so whatever text follows
  // belongs to the next attempt.
  std::vector<Spoken> news(const ReadAloudFacts& facts);
  // "Row 1: 7, Row 2: 5, Row 3: 3", or that the board is empty (the menu,
  // the end screen).
  static std::string board(const ReadAloudFacts& facts);

 private:
  static std::string judgement(const ReadAloudFacts& facts);
  ScreenText screen_;
  std::uint32_t moves_judged_ = 0;
  bool speed_known_ = false;
  std::int16_t delay_count_ = 0;
  std::int16_t speed_mark_ = 0;
};

}  // namespace botnim::host
