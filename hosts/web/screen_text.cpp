#include "hosts/web/screen_text.h"

#include <algorithm>
#include <charconv>

namespace botnim::web {

namespace {

// Reads a decimal number at `at`, moving past it and one following space.
bool read_number(std::string_view line, std::size_t& at, int& value) {
  const auto [end, error] = std::from_chars(line.data() + at, line.data() + line.size(), value);
  if (error != std::errc{}) return false;
  at = static_cast<std::size_t>(end - line.data());
  if (at < line.size() && line[at] == ' ') ++at;
  return true;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The characters of a quoted trace string (`"`, `\` and `\xNN` escaped);
// codes outside printable ASCII read as a space.
std::string unquote(std::string_view quoted) {
  std::string out;
  if (quoted.size() < 2 || quoted.front() != '"') return out;
  for (std::size_t i = 1; i + 1 < quoted.size(); ++i) {
    char c = quoted[i];
    if (c == '\\' && i + 2 < quoted.size()) {
      if (quoted[i + 1] == 'x' && i + 3 < quoted.size()) {
        const int hi = hex_digit(quoted[i + 2]);
        const int lo = hex_digit(quoted[i + 3]);
        i += 3;
        c = (hi >= 0 && lo >= 0 && hi * 16 + lo >= 32 && hi * 16 + lo < 127)
                ? static_cast<char>(hi * 16 + lo)
                : ' ';
      } else {
        c = quoted[++i];
      }
    }
    out.push_back(c);
  }
  return out;
}

// Without the spaces at either end; a wide gap between two texts on one row
// (the move's "Row 1" and "Take 7") reads as a comma.
std::string trimmed(const std::string& s) {
  const auto first = s.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  const std::string inner = s.substr(first, s.find_last_not_of(' ') - first + 1);
  std::string out;
  std::size_t i = 0;
  while (i < inner.size()) {
    const std::size_t run_end = inner.find_first_not_of(' ', i);
    const std::size_t run = (inner[i] == ' ') ? run_end - i : 0;
    if (run >= 3) {
      out += ", ";
      i = run_end;
    } else {
      out.push_back(inner[i++]);
    }
  }
  return out;
}

}  // namespace

ScreenText::ScreenText() { wipe(); }

void ScreenText::wipe() {
  for (std::size_t r = 0; r < grid_.size(); ++r) {
    if (grid_[r].find_first_not_of(' ') != std::string::npos) changed_[r] = true;
    grid_[r].assign(columns, ' ');
  }
}

void ScreenText::take_trace_line(std::string_view line) {
  // "TIME EVENT ..."
  const auto space = line.find(' ');
  if (space == std::string_view::npos) return;
  const std::string_view event = line.substr(space + 1);
  if (event.starts_with("open CONFIG.BOT rb ")) {
    settings_read_ = true;
  } else if (event == "clear") {
    wipe();
  } else if (event.starts_with("image ")) {
    // A picture placed at the top left corner covers the whole screen (the
    // backgrounds are the only pictures of the screen's size).
    const auto name_end = event.find(' ', 6);
    if (name_end != std::string_view::npos && event.substr(name_end).starts_with(" 0 0 ")) wipe();
  } else if (event.starts_with("text ")) {
    std::size_t at = 5;
    int row = 0;
    int column = 0;
    if (!read_number(event, at, row) || !read_number(event, at, column)) return;
    if (row < 1 || row > rows || column < 1) return;
    const std::string chars = unquote(event.substr(at));
    std::string& cells = grid_[static_cast<std::size_t>(row - 1)];
    const std::string before = cells;
    for (std::size_t i = 0; i < chars.size(); ++i) {
      const std::size_t cell = static_cast<std::size_t>(column - 1) + i;
      if (cell >= cells.size()) break;
      cells[cell] = chars[i];
    }
    if (cells != before) changed_[static_cast<std::size_t>(row - 1)] = true;
  }
}

std::string ScreenText::line(int row) const {
  if (row < 1 || row > rows) return {};
  return trimmed(grid_[static_cast<std::size_t>(row - 1)]);
}

std::vector<std::pair<int, std::string>> ScreenText::changed_lines() {
  std::vector<std::pair<int, std::string>> out;
  for (std::size_t r = 0; r < grid_.size(); ++r) {
    if (!changed_[r]) continue;
    changed_[r] = false;
    std::string text = trimmed(grid_[r]);
    const bool words = std::any_of(text.begin(), text.end(), [](char c) {
      return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    });
    if (words) out.emplace_back(static_cast<int>(r) + 1, std::move(text));
  }
  return out;
}

void TraceTap::put(char c) {
  if (c == '\n') {
    text_.take_trace_line(line_);
    line_.clear();
  } else {
    line_.push_back(c);
  }
}

TraceTap::int_type TraceTap::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  const char ch = traits_type::to_char_type(c);
  if (copy_) copy_->put(ch);
  put(ch);
  return c;
}

std::streamsize TraceTap::xsputn(const char* s, std::streamsize n) {
  if (copy_) copy_->write(s, n);
  for (std::streamsize i = 0; i < n; ++i) put(s[i]);
  return n;
}

}  // namespace botnim::web
