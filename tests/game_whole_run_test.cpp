// Whole runs of the program, menu included: the menu's keys set who plays,
// Enter starts the game, and the menu comes back after the end screen.
#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <string>
#include <vector>

#include "hosts/common/key_script.h"
#include "shell/program_state.h"
#include "tools/replay/replay.h"
#include "whole_run_fixture.h"

namespace botnim {
namespace {

class WholeRunTest : public testing::WholeRunFixture {
 protected:
  WholeRunTest() { max_ms_ = 3'600'000; }
  ReplayResult run(const std::string& keys, std::uint32_t clock = 1000) {
    clock_ = clock;
    return WholeRunFixture::run(keys);
  }

  // The menu keys, then the moves of a person who balances the board when it
  // can (else takes one from the first row that has any), found by replaying
  // the run and answering each position it stops at; then a key for the end
  // screen and "2" to quit.
  ReplayResult play_balancing(const std::string& menu_keys, std::uint32_t clock) {
    std::string moves;
    for (int turn = 0; turn < 20; ++turn) {
      const ReplayResult result = run(menu_keys + " ENTER" + moves, clock);
      if (result.ending != ReplayResult::Ending::script_ended) return result;
      std::array<int, 3> c = {program.game.rows[1].count, program.game.rows[2].count,
                              program.game.rows[3].count};
      if (c[0] + c[1] + c[2] == 0) {
        moves += " SPACE 2";
        continue;
      }
      const int sum = c[0] ^ c[1] ^ c[2];
      int row = 0, take = 1;
      for (int r = 0; r < 3 && row == 0; ++r)
        if (sum != 0 && (c[static_cast<std::size_t>(r)] ^ sum) < c[static_cast<std::size_t>(r)]) {
          row = r + 1;
          take = c[static_cast<std::size_t>(r)] - (c[static_cast<std::size_t>(r)] ^ sum);
        }
      for (int r = 0; r < 3 && row == 0; ++r)
        if (c[static_cast<std::size_t>(r)] > 0) row = r + 1;
      moves += " " + std::to_string(row) + " " + std::to_string(take);
    }
    ADD_FAILURE() << "no end: " << moves;
    return {};
  }

  static std::vector<std::string> texts(const ReplayResult& result) {
    std::vector<std::string> out;
    std::istringstream in(result.trace);
    for (std::string line; std::getline(in, line);) {
      const auto at = line.find(" text ");
      if (at != std::string::npos) out.push_back(line.substr(at + 6));
    }
    return out;
  }
  static bool shows(const ReplayResult& result, const std::string& text) {
    for (const auto& t : texts(result))
      if (t == text) return true;
    return false;
  }
};

TEST_F(WholeRunTest, CancelledFromTheMenuNamesTheComputer) {
  // "4" makes Player 2 the computer.
  const ReplayResult result = run("4 ENTER 2 ESC SPACE 2");
  EXPECT_EQ(result.ending, ReplayResult::Ending::program_ended);
  EXPECT_TRUE(shows(result, "22 7 \"        Game Is Canceled    \""));
  EXPECT_TRUE(shows(result, "11 14 \"The Computer Wins!\""));
}

TEST_F(WholeRunTest, TheComputerAtEachAbilityFromTheMenu) {
  struct Case {
    const char* menu_keys;  // "4" the computer, "5" the next ability, "3" who starts
    const char* winner;
  };
  const Case cases[] = {
      {"4 5 5", "11 14 \"    Player 1 Wins!\""},    // [Bright], the person first
      {"4 5 5 3", "11 14 \"The Computer Wins!\""},  // [Bright], the computer first
      {"4 3", "11 14 \"    Player 1 Wins!\""},      // [Normal], the computer first
      {"4 5 3", "11 14 \"    Player 1 Wins!\""},    // [Stupid], the computer first
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.menu_keys);
    const ReplayResult result = play_balancing(c.menu_keys, 77);
    EXPECT_EQ(result.ending, ReplayResult::Ending::program_ended);
    EXPECT_TRUE(shows(result, c.winner));
  }
}

}  // namespace
}  // namespace botnim
