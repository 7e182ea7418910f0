#include "machine/text_cells.h"

#include <algorithm>

namespace botnim {

namespace {

constexpr int cell_pixels = 8;
const std::string blank_row(TextCells::columns, ' ');

}  // namespace

TextCells::TextCells() { cells_.fill(blank_row); }

void TextCells::stamp(std::size_t index) {
  changed_at_[index] = ++serial_;
  if (cells_[index] == blank_row) blank_at_[index] = serial_;
}

void TextCells::set_row(std::size_t index, const std::string& text) {
  if (cells_[index] == text) return;
  cells_[index] = text;
  stamp(index);
}

void TextCells::print(int row, int column, std::string_view text) {
  if (row < 1 || row > rows || column < 1 || column > columns) return;
  // In place: this runs for every text the program prints, so it makes no
  // copies of the row.
  std::string& line = cells_[static_cast<std::size_t>(row - 1)];
  const auto first = static_cast<std::size_t>(column - 1);
  const std::size_t count = std::min(text.size(), line.size() - first);
  const std::string_view placed = text.substr(0, count);
  if (std::string_view(line).substr(first, count) == placed) return;
  line.replace(first, count, placed);
  stamp(static_cast<std::size_t>(row - 1));
}

void TextCells::cover(int x, int y, int width, int height) {
  // Only cells lying wholly inside the rectangle.
  const int first_row = (y + cell_pixels - 1) / cell_pixels;
  const int end_row = std::min(rows, (y + height) / cell_pixels);
  const int first_column = (x + cell_pixels - 1) / cell_pixels;
  const int end_column = std::min(columns, (x + width) / cell_pixels);
  if (x < 0 || y < 0 || first_column >= end_column) return;
  // In place, as every copied picture of every animation frame comes here.
  for (int r = first_row; r < end_row; ++r) {
    const auto index = static_cast<std::size_t>(r);
    std::string& line = cells_[index];
    const auto begin = line.begin() + first_column;
    const auto end = line.begin() + end_column;
    if (std::all_of(begin, end, [](char c) { return c == ' '; })) continue;
    std::fill(begin, end, ' ');
    stamp(index);
  }
  note_if_blank();
}

void TextCells::clear() {
  for (std::size_t r = 0; r < cells_.size(); ++r) set_row(r, blank_row);
  note_if_blank();
}

void TextCells::note_if_blank() {
  if (std::all_of(cells_.begin(), cells_.end(),
                  [](const std::string& r) { return r == blank_row; }))
    screen_began_at_ = serial_;
}

const std::string& TextCells::row(int row) const {
  if (row < 1 || row > rows) return blank_row;
  return cells_[static_cast<std::size_t>(row - 1)];
}

std::uint64_t TextCells::changed_at(int row) const {
  if (row < 1 || row > rows) return 0;
  return changed_at_[static_cast<std::size_t>(row - 1)];
}

std::uint64_t TextCells::blank_at(int row) const {
  if (row < 1 || row > rows) return 0;
  return blank_at_[static_cast<std::size_t>(row - 1)];
}

}  // namespace botnim
