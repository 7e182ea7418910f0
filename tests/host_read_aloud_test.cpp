// The read-aloud every host speaks: the text cells the print services fill,
// the lines ReadAloud makes of them and of the game's values, how the feed
// hands them over, and what whole runs on the headless machine say.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "game_files_fixture.h"
#include "hosts/common/read_aloud.h"
#include "hosts/common/read_aloud_feed.h"
#include "hosts/common/screen_text.h"
#include "machine/text_cells.h"
#include "tools/replay/replay.h"

namespace botnim::host {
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

  // The latest change that left a row blank, whichever way it was blanked.
  cells.print(3, 1, "abc");
  EXPECT_EQ(cells.blank_at(3), 0u);  // never blanked after holding text
  cells.print(3, 1, "   ");
  EXPECT_EQ(cells.blank_at(3), cells.last_change());
  cells.print(3, 5, "d");
  cells.print(4, 5, "e");
  cells.cover(32, 16, 8, 16);  // column 5 of rows 3 and 4
  EXPECT_EQ(cells.blank_at(4), cells.last_change());
  EXPECT_EQ(cells.blank_at(3), cells.last_change() - 1);
  EXPECT_EQ(cells.blank_at(0), 0u);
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
  // Blanked and printed again as it was between two looks (the same move
  // twice in a row): still news. Printed again without being blanked: not.
  cells.print(2, 1, std::string(40, ' '));
  cells.print(2, 30, "Take 3");
  EXPECT_EQ(text.changed_lines(), (std::vector<std::pair<int, std::string>>{{2, "Take 3"}}));
  cells.print(2, 30, "Take 4");
  cells.print(2, 30, "Take 3");
  EXPECT_TRUE(text.changed_lines().empty());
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

// What a judged move is told as: the board when carried out, else why it
// was refused and who is asked again.
TEST(ReadAloud, EveryKindOfJudgedMove) {
  struct Case {
    const char* what;
    ReadAloudFacts facts;
    const char* told;
    Urgency urgency;
  };
  auto judged = [](std::int16_t row, std::int16_t take, std::int16_t standing, bool done,
                   std::array<std::int16_t, 3> rows, std::int16_t first, std::int16_t second,
                   std::int16_t move_number) {
    ReadAloudFacts facts;
    facts.row_counts = rows;
    facts.judged_serial = 1;
    facts.judged_row = row;
    facts.judged_take = take;
    facts.judged_standing = standing;
    facts.judged_carried_out = done ? 1 : 0;
    facts.first_player = first;
    facts.second_player = second;
    facts.move_number = move_number;
    return facts;
  };
  const Case cases[] = {
      {"carried out", judged(2, 3, 5, true, {7, 2, 3}, 1, 2, 1), "Row 1: 7, Row 2: 2, Row 3: 3",
       Urgency::board},
      {"the last one taken", judged(3, 3, 3, true, {0, 0, 0}, 1, 3, 5), "The board is empty.",
       Urgency::board},
      {"more than the row holds", judged(3, 7, 3, false, {7, 5, 3}, 1, 2, 1),
       "Refused: row 3 holds 3, not 7. Player 1 again.", Urgency::refusal},
      {"an empty row, Player 2's turn", judged(3, 1, 0, false, {7, 5, 0}, 1, 2, 2),
       "Refused: row 3 is empty. Player 2 again.", Urgency::refusal},
      {"no such row", judged(4, 1, 0, false, {7, 5, 3}, 1, 2, 1),
       "Refused: row 4 is not on the board. Player 1 again.", Urgency::refusal},
      {"the computer started: Player 1 on even turns", judged(1, 9, 7, false, {7, 5, 3}, 3, 2, 2),
       "Refused: row 1 holds 7, not 9. Player 1 again.", Urgency::refusal},
      {"Player 2 started", judged(2, 6, 5, false, {7, 5, 3}, 2, 2, 1),
       "Refused: row 2 holds 5, not 6. Player 2 again.", Urgency::refusal},
  };
  for (const Case& c : cases) {
    TextCells cells;
    ReadAloud read_aloud(cells, ReadAloudFacts{});
    const auto told = read_aloud.news(c.facts);
    ASSERT_EQ(told.size(), 1u) << c.what;
    EXPECT_EQ(told[0].key, "move") << c.what;
    EXPECT_EQ(told[0].text, c.told) << c.what;
    EXPECT_EQ(told[0].urgency, c.urgency) << c.what;
    // Told once: the same judgement again is no news.
    EXPECT_TRUE(read_aloud.news(c.facts).empty()) << c.what;
  }
}

// What a sink is handed: each line once it stood still, in order.
class Collected : public SpeechSink {
 public:
  void speak(const SpokenLine& line) override { lines.push_back(line); }
  std::vector<SpokenLine> lines;
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const auto& line : lines) out.push_back(line.text);
    return out;
  }
};

TEST(ReadAloudFeed, ALineIsSaidOnceItStoodStillAndALaterOneOfItsRowReplacesIt) {
  constexpr virtual_time::Nanoseconds ms = 1'000'000;
  TextCells cells;
  ReadAloudFacts facts;
  Collected sink;
  ReadAloudFeed feed(
      cells, [&facts] { return facts; }, sink);
  cells.print(2, 6, "Row 1");
  feed.look(10 * ms);
  cells.print(2, 30, "Take 7");  // the same row, before the first was said
  feed.look(20 * ms);
  EXPECT_TRUE(sink.lines.empty());
  feed.look(20 * ms + ReadAloudFeed::read_after - 1);
  EXPECT_TRUE(sink.lines.empty());
  feed.look(20 * ms + ReadAloudFeed::read_after);
  ASSERT_EQ(sink.texts(), std::vector<std::string>{"Row 1, Take 7"});
  EXPECT_EQ(sink.lines[0].at, 20 * ms);
  EXPECT_EQ(sink.lines[0].urgency, Urgency::chatter);

  // Another row and then the move's judgement: both kept, in order; the
  // board asked for comes after what waits.
  cells.print(22, 7, "Player 2");
  feed.look(500 * ms);
  facts.judged_serial = 1;
  facts.judged_carried_out = 1;
  facts.row_counts = {0, 5, 3};
  feed.look(510 * ms);
  feed.read_board(520 * ms);
  EXPECT_EQ(sink.texts(),
            (std::vector<std::string>{"Row 1, Take 7", "Player 2", "Row 1: 0, Row 2: 5, Row 3: 3",
                                      "Row 1: 0, Row 2: 5, Row 3: 3"}));
  EXPECT_EQ(sink.lines[2].urgency, Urgency::board);
  EXPECT_EQ(sink.lines[3].at, 520 * ms);

  // The run's end says what still waits.
  cells.print(11, 14, "Player 1 Wins!");
  feed.look(600 * ms);
  feed.finish(601 * ms);
  EXPECT_EQ(sink.texts().back(), "Player 1 Wins!");
}

// Whole runs on the headless machine, as botnim-replay --speech says them.
std::vector<std::string> spoken(const std::string& keys, std::uint32_t seed) {
  testing::GameFilesDirectory files;
  ReplayOptions options;
  options.directory = files.path();
  options.keys = *parse_key_script(keys, nullptr);
  options.clock_seconds = seed;
  options.capture_speech = true;
  const ReplayResult result = run_replay(options);
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < result.speech.size()) {
    const std::size_t end = result.speech.find('\n', at);
    const std::string line = result.speech.substr(at, end - at);
    lines.push_back(line.substr(line.find(' ') + 1));  // without the time
    at = end + 1;
  }
  return lines;
}

std::string joined(const std::vector<std::string>& texts) {
  std::string out;
  for (const auto& t : texts) out += t + " | ";
  return out;
}

// Where `wanted` appear in `lines` one after another (others may lie
// between), or the first that does not.
std::optional<std::string> missing_in_order(const std::vector<std::string>& lines,
                                            const std::vector<std::string>& wanted) {
  auto from = lines.begin();
  for (const auto& line : wanted) {
    from = std::find(from, lines.end(), line);
    if (from == lines.end()) return line;
    ++from;
  }
  return std::nullopt;
}

TEST(ReadAloud, WholeRunsSayWhatThePlayerNeedsInOrder) {
  struct Case {
    const char* what;
    const char* keys;
    std::uint32_t seed;
    std::vector<std::string> in_order;
    std::vector<std::string> never;  // not one line, whole or in pieces
  };
  const Case cases[] = {
      {"the menu, read once",
       "wait:500",
       1,
       {"<1> Play Botling Nim", "<2> Quit Botling Nim", "<3> Who starts?:  Player 1",
        "<4> Player Two?:  Player 2"},
       {}},
      {"the help page and back: the menu's first line again, the rest not",
       "F1 wait:500 ESC wait:500",
       1,
       {"<2> Quit Botling Nim", "You win if you remove the last botling", "<1> Play Botling Nim"},
       {}},
      {"a move: its echo, the board, the next player",
       "ENTER 2 3 wait:8000",
       1,
       {"Player 1", "Take how many from row 2?", "Row 2, Take 3", "Row 1: 7, Row 2: 2, Row 3: 3",
        "Player 2", "Which Row:  1, 2, or 3?"},
       {"Row 2", "Take 3"}},
      {"a move too big for its row, refused, the same player asked again",
       "ENTER 3 7 wait:8000",
       1,
       {"Row 3, Take 7", "Refused: row 3 holds 3, not 7. Player 1 again.",
        "Which Row:  1, 2, or 3?"},
       {}},
      {"a move from an emptied row",
       "ENTER 3 3 wait:8000 3 1 wait:8000",
       1,
       {"Row 1: 7, Row 2: 5, Row 3: 0", "Player 2", "Row 3, Take 1",
        "Refused: row 3 is empty. Player 2 again."},
       {}},
      {"the computer's turn, then its move and the board",
       "4 ENTER 1 7 wait:20000",
       77,
       {"<4> Player Two?:  Computer", "Row 1, Take 7", "Row 1: 0, Row 2: 5, Row 3: 3",
        "Computer's Turn"},
       {"Take 1", "Row 1"}},
      {"a game cancelled on Player 2's turn names Player 1 the winner",
       "ENTER 1 2 wait:8000 ESC wait:6000",
       1,
       {"Row 1: 5, Row 2: 5, Row 3: 3", "Player 2", "Game Is Canceled", "Player 1 Wins!",
        "Press Any Key"},
       {}},
      {"a won game",
       "ENTER 1 7 wait:8000 2 5 wait:8000 3 3 wait:9000",
       1,
       {"Row 1: 0, Row 2: 5, Row 3: 3", "Row 1: 0, Row 2: 0, Row 3: 3", "The board is empty.",
        "Player 1 Wins!"},
       {}},
  };
  for (const Case& c : cases) {
    const auto lines = spoken(c.keys, c.seed);
    EXPECT_EQ(missing_in_order(lines, c.in_order), std::nullopt) << c.what << ": " << joined(lines);
    for (const auto& line : c.never)
      EXPECT_EQ(std::count(lines.begin(), lines.end(), line), 0)
          << c.what << ": \"" << line << "\" in " << joined(lines);
    // Nothing is said twice in a row: a line said again has news between.
    for (std::size_t i = 1; i < lines.size(); ++i)
      EXPECT_NE(lines[i], lines[i - 1]) << c.what << ": " << joined(lines);
  }
}

// The computer answering with the very move it answered before still has
// its move said: the echo of the same row and take, printed again.
TEST(ReadAloud, AComputerMoveThatRepeatsTheOneBeforeIsStillSaid) {
  const auto lines = spoken("4 ENTER 2 1 wait:6000", 3);
  std::vector<std::size_t> turns;
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i] == "Computer's Turn") turns.push_back(i);
  ASSERT_FALSE(turns.empty()) << joined(lines);
  for (const std::size_t turn : turns) {
    ASSERT_LT(turn + 2, lines.size()) << joined(lines);
    EXPECT_EQ(lines[turn + 1].rfind("Row ", 0), 0u) << joined(lines);
    EXPECT_NE(lines[turn + 1].find(", Take "), std::string::npos) << joined(lines);
    EXPECT_EQ(lines[turn + 2].rfind("Row 1: ", 0), 0u) << joined(lines);
  }
}

TEST(ReadAloud, SpeedChangesAreToldTheSettingsReadIsNot) {
  const auto t = spoken("+ wait:300 + wait:300 - wait:500", 1);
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
  EXPECT_EQ(missing_in_order(t, {"<1> Play Botling Nim", "Faster: speed 2 of 59"}), std::nullopt)
      << joined(t);
}

TEST(ReadAloud, TheMenuIsReadWholeOnceThenOnlyWhatChanged) {
  // The help page and back, then option 4.
  const auto t = spoken("F1 wait:500 ESC wait:500 4 wait:500", 1);
  EXPECT_EQ(std::count(t.begin(), t.end(), "<2> Quit Botling Nim"), 1) << joined(t);
  EXPECT_EQ(std::count(t.begin(), t.end(), "<1> Play Botling Nim"), 2) << joined(t);
  EXPECT_EQ(std::count(t.begin(), t.end(), "<4> Player Two?:  Computer"), 1) << joined(t);
  EXPECT_EQ(std::count(t.begin(), t.end(), "<5> Computer is:  [Normal]"), 1) << joined(t);
  EXPECT_EQ(std::count(t.begin(), t.end(), "<3> Who starts?:  Player 1"), 1) << joined(t);
}

}  // namespace
}  // namespace botnim::host
