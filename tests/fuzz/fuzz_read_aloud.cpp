// The read-aloud's line builder: any sequence of prints, copied pictures
// and clears on the text grid, and any game values beside them. Every line told is a row of the
// grid, holds a letter or digit, is printable text without blanks at either
// end and no longer than a row with its gaps read as commas; nothing is told
// twice without a change in between; the whole read-aloud (screen lines,
// moves, speed) and the feed that hands its lines over say nothing empty.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>

#include "hosts/common/read_aloud.h"
#include "hosts/common/read_aloud_feed.h"
#include "hosts/common/screen_text.h"
#include "machine/text_cells.h"
#include "tests/fuzz/fuzz_support.h"

using namespace botnim;
using botnim::host::ReadAloud;
using botnim::host::ReadAloudFacts;
using botnim::host::ReadAloudFeed;
using botnim::host::ScreenText;
using botnim::host::Spoken;
using botnim::host::SpokenLine;

namespace {

void check_line(const std::string& text) {
  fuzz::check(!text.empty(), "a line told is empty");
  fuzz::check(text.front() != ' ' && text.back() != ' ', "a line told has blanks at an end");
  // Forty cells, each gap of three or more read as ", " (two characters for
  // at least three): never longer than the row.
  fuzz::check(text.size() <= static_cast<std::size_t>(TextCells::columns),
              "a line told is longer than a row");
  bool has_word = false;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    fuzz::check(byte >= 32 && byte < 127, "a line told holds a character that is not plain text");
    has_word = has_word || std::isalnum(byte) != 0;
  }
  fuzz::check(has_word, "a line told holds no letter or digit");
}

class CheckedSink : public botnim::host::SpeechSink {
 public:
  void speak(const SpokenLine& line) override {
    fuzz::check(!line.text.empty(), "the feed handed over an empty line");
    fuzz::check(line.at >= last_at_, "the feed handed over a line out of time order");
    last_at_ = line.at;
  }

 private:
  virtual_time::Nanoseconds last_at_ = 0;
};

std::int16_t small(fuzz::FuzzInput& in) {
  return static_cast<std::int16_t>(static_cast<int>(in.byte() % 12) - 2);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput in(data, size);
  TextCells cells;
  ScreenText screen(cells);
  ReadAloudFacts facts;
  ReadAloud aloud(cells, facts);
  CheckedSink sink;
  ReadAloudFeed feed(
      cells, [&facts] { return facts; }, sink);
  virtual_time::Nanoseconds now = 0;
  while (!in.empty()) {
    switch (in.byte() % 7) {
      case 0: {
        const int row = in.byte() % 27;  // 0 and 26 lie outside the grid
        const int column = in.byte() % 42;
        const auto text = in.take(in.byte() % 48);
        cells.print(row, column, std::string(text.begin(), text.end()));
        break;
      }
      case 1: {
        const int x = static_cast<int>(in.word() % 340) - 10;
        const int y = static_cast<int>(in.word() % 220) - 10;
        cells.cover(x, y, in.word() % 330, in.word() % 210);
        break;
      }
      case 2:
        cells.clear();
        break;
      case 3: {
        for (const auto& [row, text] : screen.changed_lines()) {
          fuzz::check(row >= 1 && row <= TextCells::rows, "a line told names no row of the grid");
          check_line(text);
          fuzz::check(screen.line(row).size() <= static_cast<std::size_t>(TextCells::columns),
                      "a row read back is longer than a row");
        }
        fuzz::check(screen.changed_lines().empty(), "a line was told twice without a change");
        break;
      }
      case 4: {
        // Game values, also ones the game never holds.
        for (auto& count : facts.row_counts) count = small(in);
        facts.judged_serial += in.byte() % 2;
        facts.judged_row = small(in);
        facts.judged_take = small(in);
        facts.judged_standing = small(in);
        facts.judged_carried_out = static_cast<std::int16_t>(in.byte() % 3);
        facts.first_player = static_cast<std::int16_t>(in.byte() % 4);
        facts.second_player = static_cast<std::int16_t>(in.byte() % 4);
        facts.move_number = small(in);
        facts.settings_taken = in.byte() % 2 == 1;
        facts.delay_count = static_cast<std::int16_t>(in.word());
        facts.speed_mark = small(in);
        break;
      }
      case 5:
        now += static_cast<virtual_time::Nanoseconds>(in.word()) * 10'000;
        if (in.byte() % 8 == 0)
          feed.read_board(now);
        else
          feed.look(now);
        break;
      default:
        for (const Spoken& said : aloud.news(facts))
          fuzz::check(!said.text.empty(), "an empty news line");
        fuzz::check(!ReadAloud::board(facts).empty(), "the board read as nothing");
        break;
    }
  }
  feed.finish(now);
  return 0;
}
