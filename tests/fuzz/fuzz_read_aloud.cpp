// The page's read-aloud line builder: any sequence of prints, copied
// pictures and clears on the text grid. Every line told is a row of the
// grid, holds a letter or digit, is printable text without blanks at either
// end and no longer than a row with its gaps read as commas; nothing is told
// twice without a change in between; the whole read-aloud (screen lines,
// moves, speed) says nothing empty.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>

#include "hosts/web/read_aloud.h"
#include "hosts/web/screen_text.h"
#include "machine/text_cells.h"
#include "shell/program_state.h"
#include "tests/fuzz/fuzz_support.h"

using namespace botnim;
using botnim::web::ReadAloud;
using botnim::web::ScreenText;
using botnim::web::Spoken;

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput in(data, size);
  TextCells cells;
  ScreenText screen(cells);
  ProgramState program;
  ReadAloud aloud(cells, program);
  while (!in.empty()) {
    switch (in.byte() % 5) {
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
      default:
        for (const Spoken& said : aloud.news())
          fuzz::check(!said.text.empty(), "an empty news line");
        fuzz::check(!aloud.board().empty(), "the board read as nothing");
        break;
    }
  }
  return 0;
}
