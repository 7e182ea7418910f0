/*
 * Plays complete games through play_game with a scripted keyboard and judges them by the recorded
 * trace: the texts shown, the delays, the pictures drawn and the state left in program. The play
 * helper builds a fresh machine and board and runs until the game returns or the keys run out. On
 * top of it, play_against_computer grows a key script one answer at a time, replaying from the
 * start with the same seed so that the computer repeats its earlier moves. The other helpers read
 * the trace of the latest play call, so they must be called after it and before the next one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "figures/figures.h"
#include "game/game.h"
#include "game_fixture.h"
#include "shell/program_state.h"

namespace botnim {
namespace {

using testing::GameTest;

// Expected texts are compared whole: two position numbers, then the text in quotes with its
// padding. A changed space in the program's output therefore fails these tests.
const std::string player_one_turn = "22 7 \"   Player 1              \"";
const std::string player_two_turn = "22 7 \"   Player 2              \"";
const std::string computer_turn = "22 7 \"   Computer's Turn       \"";
const std::string canceled = "22 7 \"        Game Is Canceled    \"";
const std::string blank_echo_row = "2 6 \"        \"";
const std::string press_any_key = "13 14 \"    Press Any Key \"";
const std::string to_continue = "14 14 \"     To Continue  \"";

std::string echo_row(int row) { return "2 6 \"Row " + std::to_string(row) + "\""; }
std::string echo_take(int take) { return "2 30 \"Take " + std::to_string(take) + "\""; }

// A person's way of choosing a move from the counts of rows 1-3.
using Strategy = std::function<std::pair<int, int>(const std::array<int, 3>&)>;

// Balances the board when it can, else takes one from the first row that has any.
std::pair<int, int> perfect_player(const std::array<int, 3>& c) {
  // The board is balanced when the XOR of the counts is 0. For 7, 5, 3 it is 1, and 7 ^ 1 = 6 is
  // less than 7, so the answer is one from row 1, leaving 6, 5, 3, whose XOR is 0.
  const int sum = c[0] ^ c[1] ^ c[2];
  for (int r = 0; r < 3; ++r)
    if ((c[static_cast<std::size_t>(r)] ^ sum) < c[static_cast<std::size_t>(r)])
      return {r + 1, c[static_cast<std::size_t>(r)] - (c[static_cast<std::size_t>(r)] ^ sum)};
  // Reached only from a balanced board: with a sum of 0 no row satisfies the test above, while any
  // other sum has its top bit set in at least one row, which that bit then makes smaller.
  for (int r = 0; r < 3; ++r)
    if (c[static_cast<std::size_t>(r)] > 0) return {r + 1, 1};
  // An empty board has no legal move; play_against_computer answers that position with SPACE and
  // does not ask the strategy.
  return {1, 1};
}

// Always takes one from the last row that has any.
std::pair<int, int> timid_player(const std::array<int, 3>& c) {
  for (int r = 2; r >= 0; --r)
    if (c[static_cast<std::size_t>(r)] > 0) return {r + 1, 1};
  return {1, 1};
}

class PlayGameTest : public GameTest {
 protected:
  // Plays a game from a fresh board; true when play_game returned, false
  // when the key script ran out first.
  bool play(const std::string& keys, std::int16_t first, std::int16_t second,
            std::int16_t skill = 2, std::uint32_t seed = 1) {
    // The machine is started anew on each call, so a test may play several games and none inherits
    // keys or a board from the one before.
    start_machine_with_keys(keys);
    enter_game_screen();
    program.options.first_player = first;
    program.options.second_player = second;
    program.options.skill = skill;
    m().random().seed(seed);
    set_up_board();
    // Cleared after the board is set up, so that index 0 of texts() is the first text of the first
    // turn. Tests that index from the front rely on this.
    clear_trace();
    try {
      play_game();
      return true;
    } catch (const MachineStop& stop) {
      // Running out of keys is the one accepted way to stop early; any other reason fails the
      // test. The program state stays as it was at the stop, which is what play_against_computer
      // reads.
      EXPECT_EQ(stop.reason, MachineStop::Reason::script_ended);
      return false;
    }
  }

  // Builds the keys of a person playing `strategy` against the computer by
  // replaying the game from the start and answering each position it stops at.
  std::string play_against_computer(const Strategy& strategy, std::int16_t first,
                                    std::int16_t skill, std::uint32_t seed) {
    std::string keys;
    // The board starts with 7 + 5 + 3 = 15 botlings and each answer takes at least one, so 15
    // answers, the closing SPACE and the final replay fit well within 20 passes.
    for (int moves = 0; moves < 20; ++moves) {
      // The same seed is passed every time. With another one the computer could move differently
      // and the keys gathered so far would no longer lead to the same position.
      if (play(keys, first, computer_player, skill, seed)) return keys;
      const std::array<int, 3> counts = {program.game.rows[1].count, program.game.rows[2].count,
                                         program.game.rows[3].count};
      // Stopping with nothing left on the board means the game is over and the end screen is
      // waiting for a key.
      if (counts[0] + counts[1] + counts[2] == 0) {
        keys += " SPACE";
      } else {
        const auto [row, take] = strategy(counts);
        keys += " " + std::to_string(row) + " " + std::to_string(take);
      }
    }
    ADD_FAILURE() << "the game did not end: " << keys;
    return keys;
  }

  std::string winner_text() const {
    // The winner is recognised by its position alone. The six characters of "11 14 " are cut off,
    // so the result keeps its quotes, and an empty result means no winner was shown.
    for (const auto& t : texts())
      if (t.rfind("11 14 ", 0) == 0) return t.substr(6);
    return "";
  }
  std::vector<std::string> status_texts() const {
    // One entry for each time somebody is told to move, in order, so a refused move shows up as
    // the same player twice running.
    std::vector<std::string> out;
    for (const auto& t : texts())
      if (t == player_one_turn || t == player_two_turn || t == computer_turn) out.push_back(t);
    return out;
  }
  std::size_t text_index(const std::string& text, std::size_t from = 0) const {
    const auto all = events();
    // Searches all events, not only texts, so the result can be compared with other event
    // positions and given to delays_between. The event count is returned when the text is absent.
    for (std::size_t i = from; i < all.size(); ++i)
      if (all[i] == "text " + text) return i;
    return all.size();
  }
  std::size_t delays_between(std::size_t from, std::size_t to) const {
    const auto all = events();
    // Counts over the half-open range from `from` up to but not including `to`; `from` must not be
    // the greater.
    return static_cast<std::size_t>(std::count(all.begin() + static_cast<std::ptrdiff_t>(from),
                                               all.begin() + static_cast<std::ptrdiff_t>(to),
                                               delay_line()));
  }
};

TEST_F(PlayGameTest, TwoPeoplePlayInTurnAndWhoeverTakesTheLastBotlingWins) {
  ASSERT_TRUE(play("1 7 2 5 3 3 SPACE", player_one, player_two));
  EXPECT_EQ(status_texts(),
            (std::vector<std::string>{player_one_turn, player_two_turn, player_one_turn}));
  EXPECT_EQ(winner_text(), "\"    Player 1 Wins!\"");
  const auto all = texts();
  EXPECT_EQ(all.end()[-2], press_any_key);
  EXPECT_EQ(all.end()[-1], to_continue);
  EXPECT_EQ(program.game.turn.move_number, 4);
  EXPECT_EQ(program.game.rows[1].count + program.game.rows[2].count + program.game.rows[3].count,
            0);

  // Leaving one botling in row 2 makes the game four moves long instead of three, so the last one
  // falls to Player 2.
  ASSERT_TRUE(play("1 7 2 4 3 3 2 1 SPACE", player_one, player_two));
  EXPECT_EQ(winner_text(), "\"    Player 2 Wins!\"");
}

TEST_F(PlayGameTest, EveryTurnIsEchoedAndClosedWithBlanks) {
  ASSERT_TRUE(play("2 3 1 7 2 2 3 3 SPACE", player_one, player_two));
  const auto all = texts();
  // A carried-out turn shows eleven texts: the status, two questions, two blanks over them, two
  // echoes, two blanks over the echoes and two closing blanks. The twelfth belongs to the next
  // player.
  const std::vector<std::string> first_turn(all.begin(), all.begin() + 11);
  EXPECT_EQ(first_turn,
            (std::vector<std::string>{
                player_one_turn, "23 7 \"   Which Row:  1, 2, or 3?\"",
                "23 7 \" Take how many from row 2?  \"", "22 7 \"                             \"",
                "23 7 \"                             \"", echo_row(2), echo_take(3), blank_echo_row,
                "2 30 \"        \"", "22 7 \"                             \"",
                "23 7 \"                             \""}));
  EXPECT_EQ(all[11], player_two_turn);
}

TEST_F(PlayGameTest, ARefusedMoveIsAskedAgainWithTheOldEchoStanding) {
  // Player 1 asks for 7 from row 3, then empties row 1; Player 2 names the
  // empty row 1 and is refused too.
  ASSERT_TRUE(play("3 7 1 7 1 2 2 5 3 3 SPACE", player_one, player_two));
  EXPECT_EQ(status_texts(),
            (std::vector<std::string>{player_one_turn, player_one_turn, player_two_turn,
                                      player_two_turn, player_one_turn}));
  const auto all = texts();
  // "Take 7" is echoed twice, first for the refused row 3 and later for the accepted row 1; the
  // search stops at the refused one.
  const auto refused_echo = std::find(all.begin(), all.end(), echo_take(7));
  // The search starts at the refused echo because the same status text also opens the game.
  const auto asked_again = std::find(refused_echo, all.end(), player_one_turn);
  ASSERT_NE(asked_again, all.end());
  // Nothing blanks the refused echo before the next one replaces it.
  EXPECT_EQ(std::find(refused_echo, asked_again, blank_echo_row), asked_again);
  // Within a turn the row echo comes five texts after the status, past the two questions and their
  // two blanks.
  EXPECT_EQ(*std::next(asked_again, 5), echo_row(1));
  EXPECT_EQ(winner_text(), "\"    Player 1 Wins!\"");
  // Refused attempts count no turn: three moves were carried out.
  EXPECT_EQ(program.game.turn.move_number, 4);
}

TEST_F(PlayGameTest, EscapeCancelsAndTheOpponentWins) {
  struct Case {
    const char* keys;
    std::int16_t first, second;
    const char* winner;
    int move_number;
  };
  // The move number starts at 1 and a cancel counts as a move, hence 2 after an immediate ESC and
  // 3 when one move came first. In the fourth case SPACE drops the chosen row, so the 1 names a
  // row; were it a take, Player 2 would be the one cancelling and Player 1 would win.
  const Case cases[] = {
      {"ESC SPACE", player_one, computer_player, "\"The Computer Wins!\"", 2},
      {"ESC SPACE", player_one, player_two, "\"    Player 2 Wins!\"", 2},
      {"1 1 ESC SPACE", player_one, player_two, "\"    Player 1 Wins!\"", 3},
      {"2 SPACE 1 ESC SPACE", player_one, player_two, "\"    Player 2 Wins!\"", 2},
      {"2 ESC SPACE", player_two, player_one, "\"    Player 1 Wins!\"", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    ASSERT_TRUE(play(c.keys, c.first, c.second));
    EXPECT_EQ(winner_text(), c.winner);
    EXPECT_EQ(program.game.turn.move_number, c.move_number);
    // The cancel comes after the close of the turn, and 21 ticks blow up the
    // board before the end screen.
    const std::size_t cancel = text_index(canceled);
    ASSERT_LT(cancel, events().size());
    EXPECT_EQ(events()[cancel - 1], "text 23 7 \"                             \"");
    EXPECT_EQ(delays_between(cancel, text_index(press_any_key)), 21u);
    for (std::size_t k = 1; k <= 15; ++k) {
      EXPECT_EQ(program.slots[k].state, 0) << k;
      EXPECT_EQ(program.slots[k].blow_frame, 5) << k;
    }
    for (std::size_t r = 1; r <= 3; ++r) EXPECT_EQ(program.game.rows[r].count, 0);
  }
}

TEST_F(PlayGameTest, CancelledBoardBlowsUpInSlotOrder) {
  ASSERT_TRUE(play("ESC SPACE", player_one, player_two));
  // Each botling's first blow-up frame follows the one before it by a tick.
  std::vector<std::size_t> first_frames;
  const auto all = events();
  for (std::size_t k = 1; k <= 15; ++k) {
    const BotlingSlot& s = program.slots[k];
    const std::string frame =
        "image BLOW_B.BIN " + std::to_string(s.x) + " " + std::to_string(s.y) + " xor drawn";
    // Each slot has its own position, so the line identifies one botling, and the search takes its
    // earliest appearance.
    first_frames.push_back(
        static_cast<std::size_t>(std::find(all.begin(), all.end(), frame) - all.begin()));
  }
  for (std::size_t k = 1; k < first_frames.size(); ++k) {
    ASSERT_LT(first_frames[k - 1], first_frames[k]) << k;
    // Exactly one delay between neighbours rules out both two botlings starting in the same tick
    // and a gap in the chain.
    EXPECT_EQ(delays_between(first_frames[k - 1], first_frames[k]), 1u) << k;
  }
}

TEST_F(PlayGameTest, TheComputerMovingFirstPlaysTurnOne) {
  ASSERT_FALSE(play("", computer_player, computer_player, 1));
  // The script ran out at Player 1's prompt, after the computer's first move:
  // at "[Bright]" it balances 7, 5, 3 by taking one.
  const auto all = texts();
  ASSERT_GE(all.size(), 4u);
  EXPECT_EQ(all[0], computer_turn);
  // From 7, 5, 3 one botling taken from any of the three rows balances the board (6, 5, 3 or 7, 4,
  // 3 or 7, 5, 2), so the test fixes the amount and the balance but not the row.
  EXPECT_EQ(all[2], echo_take(1));
  EXPECT_EQ(program.game.rows[1].count ^ program.game.rows[2].count ^ program.game.rows[3].count,
            0);
  EXPECT_EQ(program.game.turn.move_number, 2);
  EXPECT_EQ(status_texts().back(), player_one_turn);
}

TEST_F(PlayGameTest, AgainstTheComputerAtEachAbility) {
  struct Case {
    const char* name;
    Strategy strategy;
    std::int16_t first;
    std::int16_t skill;
    std::uint32_t seed;
    const char* winner;
  };
  // The opening board is unbalanced, so at "[Bright]" whoever moves first can balance it and keep
  // it so; that is why the first two cases differ only in who starts. The weaker abilities lose to
  // the balancing person even when the computer starts.
  const Case cases[] = {
      {"bright, person first", perfect_player, player_one, 1, 1, "\"    Player 1 Wins!\""},
      {"bright, computer first", perfect_player, computer_player, 1, 1, "\"The Computer Wins!\""},
      {"bright, timid person", timid_player, player_one, 1, 2, "\"The Computer Wins!\""},
      {"normal, computer first", perfect_player, computer_player, 2, 3, "\"    Player 1 Wins!\""},
      {"normal, timid person", timid_player, player_one, 2, 4, "\"The Computer Wins!\""},
      {"stupid, computer first", perfect_player, computer_player, 3, 5, "\"    Player 1 Wins!\""},
      {"stupid, timid person", timid_player, player_one, 3, 6, "\"The Computer Wins!\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string keys = play_against_computer(c.strategy, c.first, c.skill, c.seed);
    SCOPED_TRACE(keys);
    // The last replay is the one that ran to the end, so the trace now holds the whole game.
    EXPECT_EQ(winner_text(), c.winner);
    // The computer's turns never repeat: each status is followed by one move.
    const auto all = texts();
    for (std::size_t i = 0; i + 2 < all.size(); ++i)
      if (all[i] == computer_turn) {
        EXPECT_EQ(all[i + 1].rfind("2 6 \"Row ", 0), 0u) << i;
      }
  }
}

TEST_F(PlayGameTest, TheEndScreenMovesOnlyTheGunnersAndTakesAnExtendedKeyWhole) {
  delay_count_ = 5000;
  // The wait leaves the end screen running long enough to draw many pictures before F1 ends it.
  ASSERT_TRUE(play("1 7 2 5 3 3 wait:10000 F1", player_one, player_two));
  EXPECT_TRUE(m().keys().empty());
  EXPECT_TRUE(backend().script_used_up());
  const auto keys = events_starting("key ");
  // An extended key arrives as two codes, 0 and then 59 for F1. Reading only the first would leave
  // 59 behind to be taken as a key by whatever reads next.
  EXPECT_EQ(keys.end()[-2], "key 0");
  EXPECT_EQ(keys.end()[-1], "key 59");
  // After the end texts every picture drawn belongs to a gunner.
  const auto all = events();
  const std::size_t end_texts = text_index(to_continue);
  std::size_t gunner_images = 0;
  for (std::size_t i = end_texts; i < all.size(); ++i) {
    if (all[i].rfind("image ", 0) != 0) continue;
    bool on_a_gunner = false;
    // Slots 1 to 15 hold the botlings and 16 to 18 the gunners. A gunner's pictures lie at its
    // slot position or at one of two offsets from it.
    for (std::size_t g = 16; g <= 18; ++g) {
      const BotlingSlot& s = program.slots[g];
      for (const auto& [dx, dy] : {std::pair{0, 0}, {16, 18}, {0, 18}})
        on_a_gunner =
            on_a_gunner || all[i].find(" " + std::to_string(s.x + dx) + " " +
                                       std::to_string(s.y + dy) + " ") != std::string::npos;
    }
    EXPECT_TRUE(on_a_gunner) << all[i];
    ++gunner_images;
  }
  // Without a minimum the loop would also pass if nothing at all were drawn.
  EXPECT_GT(gunner_images, 10u);
}

}  // namespace
}  // namespace botnim
