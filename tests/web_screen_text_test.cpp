// The page's read-aloud, from the program's values: the text cells the
// print services fill, and what ReadAloud makes of them and of the game's
// records in whole runs on the headless machine.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game_files_fixture.h"
#include "hosts/headless/headless_backend.h"
#include "hosts/web/read_aloud.h"
#include "hosts/web/screen_text.h"
#include "machine/machine.h"
#include "machine/services.h"
#include "shell/program.h"

namespace botnim::web {
namespace {

TEST(TextCells, PrintsClearsAndPicturesOverWholeCells) {
  TextCells cells;
  cells.print(2, 6, "Row 1");
  cells.print(2, 30, "Take 7");
  cells.print(23, 38, "abcdef");  // past column 40: dropped
  EXPECT_EQ(cells.row(2).substr(5, 5), "Row 1");
  EXPECT_EQ(cells.row(23).substr(37), "abc");
  EXPECT_GT(cells.changed_at(23), cells.changed_at(2));

  // Printing what already stands is no change.
  const auto before = cells.last_change();
  cells.print(2, 6, "Row 1");
  EXPECT_EQ(cells.last_change(), before);

  // A picture takes the cells it covers whole, not those it only touches.
  cells.cover(41, 8, 16, 8);  // x 41..56: column 7 (x 48..55) only
  EXPECT_EQ(cells.row(2).substr(5, 5), "R w 1");
  EXPECT_EQ(cells.screen_began_at(), 0u);

  cells.cover(0, 0, 320, 200);
  EXPECT_EQ(cells.row(2), std::string(40, ' '));
  EXPECT_EQ(cells.screen_began_at(), cells.last_change());
  cells.print(5, 1, "x");
  cells.clear();
  EXPECT_EQ(cells.screen_began_at(), cells.last_change());
}

TEST(ScreenText, ChangedLinesInTheOrderTheyChangedEachOnce) {
  TextCells cells;
  ScreenText text(cells);
  cells.print(22, 7, "   Computer's Turn       ");
  cells.print(2, 6, "Row 1");
  cells.print(2, 30, "Take 7");
  cells.print(19, 6, " ____ ");  // no letter or digit: not read
  const auto first = text.changed_lines();
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0], (std::pair<int, std::string>{22, "Computer's Turn"}));
  EXPECT_EQ(first[1], (std::pair<int, std::string>{2, "Row 1, Take 7"}));
  EXPECT_TRUE(text.changed_lines().empty());

  // Blanked and printed again as it was: told again, it is news.
  cells.print(2, 1, std::string(40, ' '));
  EXPECT_TRUE(text.changed_lines().empty());
  cells.print(2, 6, "Row 1");
  EXPECT_EQ(text.changed_lines().size(), 1u);
  // Blanked in pieces: what is left of the row is no news.
  cells.print(2, 30, "Take 7");
  EXPECT_EQ(text.changed_lines().size(), 1u);
  cells.print(2, 6, "        ");
  EXPECT_TRUE(text.changed_lines().empty());
  cells.print(2, 30, "Take 3");
  ASSERT_EQ(text.changed_lines().size(), 1u);
  // A code outside plain ASCII reads as a space.
  cells.print(5, 30, "a\x18z");
  EXPECT_EQ(text.line(5), "a z");
}

// The shell draws the same long screen a second time: only its first line
// and what differs are told.
TEST(ScreenText, ALongScreenSeenBeforeIsNotReadWholeAgain) {
  TextCells cells;
  ScreenText text(cells);
  auto draw_menu = [&cells](const char* who) {
    cells.cover(0, 0, 320, 200);
    cells.print(6, 8, "<1> Play");
    cells.print(7, 8, "<2> Quit");
    cells.print(9, 8, "<F1> Help");
    cells.print(11, 8, who);
    cells.print(15, 8, "<6> Palette");
    cells.print(16, 8, "<7> Sound");
  };
  draw_menu("<3> Player 1");
  EXPECT_EQ(text.changed_lines().size(), 6u);
  cells.cover(0, 0, 320, 200);
  cells.print(22, 7, "Player 1");  // a short screen in between
  EXPECT_EQ(text.changed_lines().size(), 1u);
  draw_menu("<3> Player 2");
  const auto again = text.changed_lines();
  ASSERT_EQ(again.size(), 2u);
  EXPECT_EQ(again[0].second, "<1> Play");
  EXPECT_EQ(again[1].second, "<3> Player 2");
  // A short screen seen before is read whole.
  cells.cover(0, 0, 320, 200);
  cells.print(22, 7, "Player 1");
  EXPECT_EQ(text.changed_lines().size(), 1u);
}

// A backend that plays a key script and hands what the read-aloud tells to
// the test whenever virtual time moves on: the most often the page could
// look, so a line caught half printed or half blanked shows.
class ListeningBackend : public Backend {
 public:
  ListeningBackend(const std::string& keys, std::uint32_t clock)
      : script_(*parse_key_script(keys, nullptr), true, clock) {}
  void listen(ReadAloud* read_aloud) { read_aloud_ = read_aloud; }
  std::vector<Spoken> told;

  bool open_display(Machine& m) override { return script_.open_display(m); }
  void close_display(Machine& m) override { script_.close_display(m); }
  void print_to_terminal(std::string_view text) override { script_.print_to_terminal(text); }
  std::uint32_t clock_seconds() override { return script_.clock_seconds(); }
  void poll_keys(Machine& m) override { script_.poll_keys(m); }
  void wait_for_key(Machine& m) override {
    take(m);
    script_.wait_for_key(m);
  }
  void key_read(Machine& m) override { script_.key_read(m); }
  void time_advanced(Machine& m) override {
    if (m.now() - last_frame_ >= frame_) take(m);
    script_.time_advanced(m);
  }

 private:
  // The page looks at every frame, or more often: at every service.
  virtual_time::Nanoseconds frame_ = 0;
  static constexpr virtual_time::Nanoseconds read_after = 120'000'000;
  virtual_time::Nanoseconds last_told_ = -read_after;
  void take(Machine& m) {
    last_frame_ = m.now();
    if (!read_aloud_) return;
    // As the page merges them: a line of the same key as the one just
    // before it, while that one waits to be read, replaces it.
    for (auto& spoken : read_aloud_->news()) {
      if (!told.empty() && told.back().key == spoken.key && m.now() - last_told_ < read_after)
        told.back() = std::move(spoken);
      else
        told.push_back(std::move(spoken));
      last_told_ = m.now();
    }
  }
  HeadlessBackend script_;
  ReadAloud* read_aloud_ = nullptr;
  virtual_time::Nanoseconds last_frame_ = 0;
};

struct Told {
  std::vector<std::string> texts;  // what was told, in order
  std::string board_at_end;
};

Told run_told(const std::string& keys, std::uint32_t clock = 1) {
  testing::GameFilesDirectory files;
  ListeningBackend backend(keys, clock);
  Machine machine(backend);
  machine.set_game_directory(files.path());
  ProgramState program;
  ReadAloud read_aloud(machine.text_cells(), program);
  backend.listen(&read_aloud);
  {
    MachineScope scope(machine);
    try {
      run_botling_nim(program);
    } catch (const MachineStop&) {
      // the script was used up
    }
  }
  for (auto& spoken : read_aloud.news()) backend.told.push_back(std::move(spoken));
  Told run;
  for (const auto& spoken : backend.told) run.texts.push_back(spoken.text);
  run.board_at_end = read_aloud.board();
  return run;
}

std::ptrdiff_t position(const std::vector<std::string>& texts, const std::string& text,
                        std::ptrdiff_t from = 0) {
  const auto at = std::find(texts.begin() + from, texts.end(), text);
  return at == texts.end() ? -1 : at - texts.begin();
}

std::string joined(const std::vector<std::string>& texts) {
  std::string out;
  for (const auto& t : texts) out += t + " | ";
  return out;
}

TEST(ReadAloud, AMoveIsToldThenTheBoardThenTheNextTurn) {
  // Player 1 takes 3 from row 2.
  const Told run = run_told("ENTER 2 3 wait:8000");
  const auto& t = run.texts;
  const auto echo = position(t, "Row 2, Take 3");
  const auto board = position(t, "Row 1: 7, Row 2: 2, Row 3: 3");
  const auto next = position(t, "Player 2");
  ASSERT_GE(echo, 0) << joined(t);
  EXPECT_EQ(board, echo + 1) << joined(t);
  EXPECT_GT(next, board) << joined(t);
  EXPECT_EQ(std::count(t.begin(), t.end(), "Row 1: 7, Row 2: 2, Row 3: 3"), 1);
  EXPECT_EQ(run.board_at_end, "Row 1: 7, Row 2: 2, Row 3: 3");
}

TEST(ReadAloud, TheComputersTurnComesBeforeItsMoveAndNothingStray) {
  // Player 2 is the computer: Player 1 empties row 1, the computer answers.
  const Told run = run_told("4 ENTER 1 7 wait:20000", 77);
  const auto& t = run.texts;
  const auto turn = position(t, "Computer's Turn");
  ASSERT_GE(turn, 0) << joined(t);
  // The computer's echo is the next line, whole, and the board follows it.
  ASSERT_LT(turn + 2, static_cast<std::ptrdiff_t>(t.size())) << joined(t);
  EXPECT_EQ(t[static_cast<std::size_t>(turn + 1)].rfind("Row ", 0), 0u) << joined(t);
  EXPECT_NE(t[static_cast<std::size_t>(turn + 1)].find(", Take "), std::string::npos) << joined(t);
  EXPECT_EQ(t[static_cast<std::size_t>(turn + 2)].rfind("Row 1: 0, Row 2: ", 0), 0u) << joined(t);
  // Nothing of the echo told in pieces, nor half blanked ("Take 1").
  for (const auto& line : t) {
    EXPECT_FALSE(line.size() == 6 && line.rfind("Take ", 0) == 0) << joined(t);
    EXPECT_FALSE(line.size() == 5 && line.rfind("Row ", 0) == 0) << joined(t);
  }
}

TEST(ReadAloud, ARefusedMoveIsToldAsRefusedAndWhoIsAskedAgain) {
  // Row 3 holds 3: taking 7 is refused, and Player 1 is asked again.
  const Told run = run_told("ENTER 3 7 wait:8000");
  const auto& t = run.texts;
  const auto echo = position(t, "Row 3, Take 7");
  ASSERT_GE(echo, 0) << joined(t);
  EXPECT_EQ(position(t, "Refused: row 3 holds 3, not 7. Player 1 again."), echo + 1) << joined(t);
  EXPECT_GT(position(t, "Which Row:  1, 2, or 3?", echo), echo) << joined(t);
  EXPECT_EQ(run.board_at_end, "Row 1: 7, Row 2: 5, Row 3: 3");

  // An emptied row, refused to Player 2.
  const Told empty = run_told("ENTER 3 3 3 1 wait:8000");
  EXPECT_GE(position(empty.texts, "Refused: row 3 is empty. Player 2 again."), 0)
      << joined(empty.texts);
}

TEST(ReadAloud, SpeedChangesAreToldTheSettingsReadIsNot) {
  const Told run = run_told("+ wait:300 + wait:300 - wait:500");
  const auto& t = run.texts;
  EXPECT_EQ(std::count_if(t.begin(), t.end(),
                          [](const std::string& s) { return s.rfind("Faster: speed ", 0) == 0; }),
            2)
      << joined(t);
  EXPECT_EQ(std::count_if(t.begin(), t.end(),
                          [](const std::string& s) { return s.rfind("Slower: speed ", 0) == 0; }),
            1)
      << joined(t);
  // The shipped settings' reading at start (5000 after 32000) is no change:
  // the menu's first line comes before any speed.
  EXPECT_LT(position(t, "<1> Play Botling Nim"), position(t, "Faster: speed 2 of 59")) << joined(t);
}

TEST(ReadAloud, TheMenuIsReadWholeOnceThenOnlyWhatChanged) {
  // The help page and back, then option 4.
  const Told run = run_told("F1 wait:500 ESC wait:500 4 wait:500");
  const auto& t = run.texts;
  EXPECT_EQ(std::count(t.begin(), t.end(), "<2> Quit Botling Nim"), 1) << joined(t);
  EXPECT_EQ(std::count(t.begin(), t.end(), "<1> Play Botling Nim"), 2) << joined(t);
  EXPECT_EQ(std::count(t.begin(), t.end(), "<4> Player Two?:  Computer"), 1) << joined(t);
  EXPECT_EQ(std::count(t.begin(), t.end(), "<5> Computer is:  [Normal]"), 1) << joined(t);
  EXPECT_EQ(std::count(t.begin(), t.end(), "<3> Who starts?:  Player 1"), 1) << joined(t);
  // The help page's lines are all read.
  EXPECT_GE(position(t, "You win if you remove the last botling"), 0) << joined(t);
}

}  // namespace
}  // namespace botnim::web
