#pragma once
// What is printed where: the characters of the 25 x 40 text grid as the
// print services placed them, for hosts that read the screen out (a screen
// reader cannot see the pixels). A cell holds the last character printed
// into it until a clear or a picture copied over the whole cell takes it
// away; lines and XOR pictures leave it be. Every change to a row is
// stamped with a serial number, so a reader can tell which rows changed
// since it last looked, and in which order.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace botnim {

class TextCells {
 public:
  static constexpr int rows = 25;
  static constexpr int columns = 40;

  TextCells();

  // `text` placed from (row, column), both 1-based; what passes column 40
  // is dropped.
  void print(int row, int column, std::string_view text);
  // The pixel rectangle (x, y, w, h) was covered by a copied picture: the
  // cells it covers whole are blank now.
  void cover(int x, int y, int width, int height);
  void clear();

  // Row `row` (1-based), all 40 characters; blank outside the grid.
  const std::string& row(int row) const;
  // The serial of the latest change to a row (0: never changed), and of the
  // latest change anywhere.
  std::uint64_t changed_at(int row) const;
  // The serial of the latest change that left a row blank (0: never): a
  // reader that finds a row as it last read it can tell whether it was
  // erased and printed again in between (the same move echoed twice).
  std::uint64_t blank_at(int row) const;
  std::uint64_t last_change() const { return serial_; }
  // The serial of the latest change that left the whole grid blank (a
  // clear, a picture over the whole screen): where the current screen began.
  std::uint64_t screen_began_at() const { return screen_began_at_; }

 private:
  void set_row(std::size_t index, const std::string& text);
  std::array<std::string, rows> cells_;
  std::array<std::uint64_t, rows> changed_at_{};
  std::array<std::uint64_t, rows> blank_at_{};
  void stamp(std::size_t index);
  void note_if_blank();
  std::uint64_t serial_ = 0;
  std::uint64_t screen_began_at_ = 0;
};

}  // namespace botnim
