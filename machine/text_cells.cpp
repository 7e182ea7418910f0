#include "machine/text_cells.h"

#include <algorithm>

namespace botnim {

namespace {

constexpr int cell_pixels = 8;
const std::string blank_row(TextCells::columns, ' ');

}  // namespace

TextCells::TextCells() { cells_.fill(blank_row); }

void TextCells::set_row(std::size_t index, const std::string& text) {
  if (cells_[index] == text) return;
  cells_[index] = text;
  changed_at_[index] = ++serial_;
}

void TextCells::print(int row, int column, std::string_view text) {
  if (row < 1 || row > rows || column < 1 || column > columns) return;
  const auto index = static_cast<std::size_t>(row - 1);
  std::string line = cells_[index];
  const auto first = static_cast<std::size_t>(column - 1);
  const std::size_t count = std::min(text.size(), line.size() - first);
  line.replace(first, count, text.substr(0, count));
  set_row(index, line);
}

void TextCells::cover(int x, int y, int width, int height) {
  // Only cells lying wholly inside the rectangle.
  const int first_row = (y + cell_pixels - 1) / cell_pixels;
  const int end_row = std::min(rows, (y + height) / cell_pixels);
  const int first_column = (x + cell_pixels - 1) / cell_pixels;
  const int end_column = std::min(columns, (x + width) / cell_pixels);
  if (x < 0 || y < 0 || first_column >= end_column) return;
  for (int r = first_row; r < end_row; ++r) {
    // In place: the figures are drawn over and over where no text is, and a
    // copy of the row for each would be an allocation per image.
    const auto index = static_cast<std::size_t>(r);
    const auto begin = cells_[index].begin() + first_column;
    const auto end = cells_[index].begin() + end_column;
    if (std::all_of(begin, end, [](char c) { return c == ' '; })) continue;
    std::fill(begin, end, ' ');
    changed_at_[index] = ++serial_;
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

}  // namespace botnim
