#pragma once
// The read-aloud as every host runs it: it looks at the screen's text and
// the game's values whenever virtual time moves on, and hands a sink each
// line once it has stood still a moment, so a line printed in pieces is
// said whole. Everything is timed by virtual time alone, so the window, the
// page and the headless runner say the same lines in the same order for the
// same keys.
#include <functional>
#include <vector>

#include "hosts/common/read_aloud.h"
#include "hosts/common/speech_sink.h"
#include "machine/text_cells.h"
#include "machine/virtual_time.h"

namespace botnim::host {

class ReadAloudFeed {
 public:
  // How long a line waits for a later one of the same key to replace it.
  static constexpr virtual_time::Nanoseconds read_after = 120'000'000;

  using Facts = std::function<ReadAloudFacts()>;
  ReadAloudFeed(const TextCells& cells, Facts facts, SpeechSink& sink);

  // Virtual time is `now`: take what happened, and hand over the lines
  // that waited long enough.
  void look(virtual_time::Nanoseconds now);
  // The player asked for the board (a key of the host's own): what waits
  // is said first, then the board.
  void read_board(virtual_time::Nanoseconds now);
  // The run is over: everything still waiting is said.
  void finish(virtual_time::Nanoseconds now);
  // The board as it stands.
  std::string board() const { return ReadAloud::board(facts_()); }

 private:
  void hand_over();
  Facts facts_;
  SpeechSink& sink_;
  ReadAloud read_aloud_;
  struct Waiting {
    std::string key;
    SpokenLine line;
  };
  std::vector<Waiting> waiting_;
  virtual_time::Nanoseconds last_told_ = 0;
};

}  // namespace botnim::host
