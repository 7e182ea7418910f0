#pragma once
// The text the program has on the screen, for a player who hears it,
// taken from the machine's text cells: the lines that changed since they
// were last read, in the order they changed, each told once.
//
// A long screen seen before (the menu, the help page: six lines or more) is
// not read whole again when the program returns to it: only its first line,
// so the player knows where they are, and the lines that differ from when
// it was last left.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "machine/text_cells.h"

namespace botnim::host {

class ScreenText {
 public:
  explicit ScreenText(const TextCells& cells) : cells_(cells) {}

  // The lines changed since the last call that hold a letter or digit now,
  // in the order of their latest change: row and text, trimmed, a wide gap
  // within the row read as a comma. A row that holds only part of what was
  // read there (being blanked, or printed again, in pieces) is not told.
  std::vector<std::pair<int, std::string>> changed_lines();
  // Row `row` (1-based) as it stands, trimmed.
  std::string line(int row) const;

 private:
  using Grid = std::array<std::string, TextCells::rows>;
  static constexpr std::size_t long_screen = 6;

  void leave_screen();
  const TextCells& cells_;
  Grid told_{};  // each row as last read (or passed over)
  std::array<std::uint64_t, TextCells::rows> seen_at_{};
  std::uint64_t screen_seen_ = 0;
  std::uint64_t last_looked_at_ = 0;  // the cells' latest change at the last look
  // The current screen: its first line printed (row, text) once known, and
  // the long screens as they were left, by their first line.
  std::pair<int, std::string> first_line_{0, {}};
  std::map<std::pair<int, std::string>, Grid> left_screens_;
};

// Without the spaces at either end; a wide gap between two texts on one row
// (the move's "Row 1" and "Take 7") reads as a comma.
std::string spoken_line(const std::string& cells);

}  // namespace botnim::host
