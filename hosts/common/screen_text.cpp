#include "hosts/common/screen_text.h"

#include <algorithm>

namespace botnim::host {

namespace {

bool has_words(const std::string& text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  });
}

// Codes outside printable ASCII (the speed ruler's arrow, box corners) read
// as a space.
std::string plain(const std::string& cells) {
  std::string out = cells;
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) >= 127) c = ' ';
  return out;
}

// Whether `now` only lacks some of what `before` had: a row being blanked
// in pieces (the move's echo, "Row 1" first, then "Take 7") is no news.
bool partly_erased(const std::string& now, const std::string& before) {
  for (std::size_t i = 0; i < now.size(); ++i)
    if (now[i] != ' ' && (i >= before.size() || before[i] != now[i])) return false;
  return true;
}

}  // namespace

std::string spoken_line(const std::string& cells) {
  const std::string text = plain(cells);
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  const std::string inner = text.substr(first, text.find_last_not_of(' ') - first + 1);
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

std::string ScreenText::line(int row) const { return spoken_line(cells_.row(row)); }

void ScreenText::leave_screen() {
  const auto lines = static_cast<std::size_t>(std::count_if(
      told_.begin(), told_.end(), [](const std::string& r) { return has_words(plain(r)); }));
  if (first_line_.first != 0 && lines >= long_screen) left_screens_[first_line_] = told_;
  first_line_ = {0, {}};
  told_.fill(std::string(TextCells::columns, ' '));
}

std::vector<std::pair<int, std::string>> ScreenText::changed_lines() {
  // Nothing printed since the last look: the usual case, as the hosts look
  // whenever virtual time moves.
  if (cells_.last_change() == last_looked_at_) return {};
  last_looked_at_ = cells_.last_change();
  if (cells_.screen_began_at() != screen_seen_) {
    screen_seen_ = cells_.screen_began_at();
    leave_screen();
  }
  // Rows changed since the last look, oldest change first.
  std::vector<int> rows;
  for (int r = 1; r <= TextCells::rows; ++r)
    if (cells_.changed_at(r) > seen_at_[static_cast<std::size_t>(r - 1)]) rows.push_back(r);
  std::sort(rows.begin(), rows.end(),
            [this](int a, int b) { return cells_.changed_at(a) < cells_.changed_at(b); });

  std::vector<std::pair<int, std::string>> out;
  for (const int r : rows) {
    const auto index = static_cast<std::size_t>(r - 1);
    const std::uint64_t previous_look = seen_at_[index];
    seen_at_[index] = cells_.changed_at(r);
    const std::string& now = cells_.row(r);
    // Erased and printed again since the last look (the same move echoed
    // twice in a row): what was read there is gone, so the row is news
    // even when it holds the same text again.
    const std::uint64_t blanked = cells_.blank_at(r);
    if (blanked > previous_look && blanked > cells_.screen_began_at())
      told_[index] = std::string(TextCells::columns, ' ');
    bool first_of_screen = false;
    if (first_line_.first == 0 && has_words(plain(now))) {
      first_line_ = {r, now};
      first_of_screen = true;
      // Back on a long screen: what stands as it was is not read again.
      if (const auto left = left_screens_.find(first_line_); left != left_screens_.end())
        told_ = left->second;
    }
    if (now == told_[index] && !first_of_screen) continue;
    // Part of what was read, the rest blanked: the row is being erased or
    // printed again in pieces. The fuller text stays what the row is
    // compared with until the row is blank or holds something new.
    const bool blank = now.find_first_not_of(' ') == std::string::npos;
    if (!first_of_screen && !blank && partly_erased(now, told_[index])) continue;
    told_[index] = now;
    std::string text = spoken_line(now);
    if (has_words(text)) out.emplace_back(r, std::move(text));
  }
  return out;
}

}  // namespace botnim::host
