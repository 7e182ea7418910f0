#pragma once
// The text the program has on the screen, for the page's read-aloud region.
// The machine's trace tells of every printed string (`text ROW COL "..."`),
// of every cleared screen and of every picture; this keeps a 25 x 40 grid of
// the characters printed, wiped when the screen is cleared or a picture
// covers it whole, and tells which lines changed since they were last read.
#include <array>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace botnim::web {

class ScreenText {
 public:
  static constexpr int rows = 25;
  static constexpr int columns = 40;

  ScreenText();
  // One trace line, without its line break.
  void take_trace_line(std::string_view line);
  // The lines whose characters changed since the last call (however often)
  // and that hold a letter or digit now, top to bottom: row and text, trimmed.
  std::vector<std::pair<int, std::string>> changed_lines();
  // Row `row` (1-based) as it stands, trimmed.
  std::string line(int row) const;
  // Whether the program has opened CONFIG.BOT to read it: from then on its
  // live settings are the ones a quit would save.
  bool settings_read() const { return settings_read_; }

 private:
  void wipe();
  std::array<std::string, rows> grid_;
  std::array<bool, rows> changed_{};
  bool settings_read_ = false;
};

// A stream buffer for the machine's trace: hands every line to a ScreenText
// and, when given one, copies everything to another stream (the scripted
// run's trace).
class TraceTap : public std::streambuf {
 public:
  TraceTap(ScreenText& text, std::ostream* copy) : text_(text), copy_(copy) {}

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;

 private:
  void put(char c);
  ScreenText& text_;
  std::ostream* copy_;
  std::string line_;
};

}  // namespace botnim::web
