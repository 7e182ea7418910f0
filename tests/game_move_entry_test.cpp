#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "figures/figures.h"
#include "game/game.h"
#include "game_fixture.h"
#include "shell/program_state.h"

namespace botnim {
namespace {

using testing::GameTest;

const std::string row_prompt = "23 7 \"   Which Row:  1, 2, or 3?\"";
std::string count_prompt(int row) {
  return "23 7 \" Take how many from row " + std::to_string(row) + "?  \"";
}
const std::string blank_status = "22 7 \"                             \"";
const std::string blank_prompt = "23 7 \"                             \"";

class MoveEntryTest : public GameTest {
 protected:
  void enter(const std::string& keys) {
    start_machine_with_keys(keys);
    enter_game_screen();
    set_up_board();
    clear_trace();
    entry_ = enter_human_move();
  }
  MoveEntry entry_ = MoveEntry::chosen;  // how the last entry ended
};

TEST_F(MoveEntryTest, KeysGiveARowAndACount) {
  struct Case {
    const char* keys;
    int row, take;
    std::vector<std::string> texts;
  };
  const Case cases[] = {
      {"2 3", 2, 3, {row_prompt, count_prompt(2), blank_status, blank_prompt}},
      // Space at the row stage, 8, 9, 0 and F1 at the count stage: ignored.
      {"SPACE a 1 8 9 0 F1 ENTER 4",
       1,
       4,
       {row_prompt, count_prompt(1), blank_status, blank_prompt}},
      // Space at the count stage goes back to the row.
      {"3 SPACE 2 5",
       2,
       5,
       {row_prompt, count_prompt(3), row_prompt, count_prompt(2), blank_status, blank_prompt}},
      // Moves the board cannot satisfy are passed on as entered.
      {"3 7", 3, 7, {row_prompt, count_prompt(3), blank_status, blank_prompt}},
      // Extended keys count by their scan code: 0 then 49 is the key 1, 0xE0
      // then 32 is Space; F1 (0, 59) and an arrow (0xE0, 72) mean nothing.
      {"F1 ext:49 extE0:32 UP 2 ext:55",
       2,
       7,
       {row_prompt, count_prompt(1), row_prompt, count_prompt(2), blank_status, blank_prompt}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    enter(c.keys);
    EXPECT_EQ(entry_, MoveEntry::chosen);
    EXPECT_EQ(program.game.turn.chosen_row, c.row);
    EXPECT_EQ(program.game.turn.take_count, c.take);
    EXPECT_EQ(texts(), c.texts);
    EXPECT_TRUE(backend().script_used_up());
    EXPECT_TRUE(m().keys().empty());
  }
}

TEST_F(MoveEntryTest, EscapeCancelsAtEitherStageAndLeavesThePromptStanding) {
  struct Case {
    const char* keys;
    std::vector<std::string> texts;
  };
  const Case cases[] = {
      {"ESC", {row_prompt}},
      {"2 ESC", {row_prompt, count_prompt(2)}},
      {"2 SPACE ESC", {row_prompt, count_prompt(2), row_prompt}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    enter(c.keys);
    EXPECT_EQ(entry_, MoveEntry::cancelled);
    EXPECT_EQ(texts(), c.texts);
  }
}

TEST_F(MoveEntryTest, AllEighteenFiguresMoveWhileThePlayerHesitates) {
  // Ten seconds of hesitation at 35 ms a tick: hundreds of ticks, and every
  // figure of the board, gunners included, moves in some of them.
  delay_count_ = 5000;
  enter("wait:10000 1 1");
  EXPECT_GT(count_of(delay_line()), 100u);
  for (int k = 1; k <= 18; ++k) {
    const BotlingSlot& s = program.slots[static_cast<std::size_t>(k)];
    EXPECT_FALSE(frames_at("HEAD", s.x, s.y).empty() && frames_at("BLINK", s.x, s.y).empty())
        << "slot " << k;
  }
  // No tick runs while a key is waiting: the second key was there at once.
  const auto all = events();
  std::size_t first_key = 0;
  while (all[first_key].rfind("key ", 0) != 0) ++first_key;
  EXPECT_EQ(all[first_key + 1], "text " + count_prompt(1));
  EXPECT_EQ(all[first_key + 2], "key 49");
}

}  // namespace
}  // namespace botnim
