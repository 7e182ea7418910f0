#include "hosts/common/read_aloud_feed.h"

#include <utility>

namespace botnim::host {

ReadAloudFeed::ReadAloudFeed(const TextCells& cells, Facts facts, SpeechSink& sink)
    : facts_(std::move(facts)), sink_(sink), read_aloud_(cells, facts_()) {}

void ReadAloudFeed::look(virtual_time::Nanoseconds now) {
  for (auto& spoken : read_aloud_.news(facts_())) {
    SpokenLine line{now, spoken.urgency, std::move(spoken.text)};
    // A row printed again in pieces, or a move judged again at once: the
    // later text is what the row or the move says now.
    if (!waiting_.empty() && waiting_.back().key == spoken.key)
      waiting_.back().line = std::move(line);
    else
      waiting_.push_back({std::move(spoken.key), std::move(line)});
    last_told_ = now;
  }
  if (!waiting_.empty() && now - last_told_ >= read_after) hand_over();
}

void ReadAloudFeed::read_board(virtual_time::Nanoseconds now) {
  look(now);
  hand_over();
  sink_.speak({now, Urgency::board, board()});
}

void ReadAloudFeed::finish(virtual_time::Nanoseconds now) {
  look(now);
  hand_over();
}

void ReadAloudFeed::hand_over() {
  for (const Waiting& waiting : waiting_) sink_.speak(waiting.line);
  waiting_.clear();
}

}  // namespace botnim::host
