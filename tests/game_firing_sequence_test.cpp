#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "figures/figures.h"
#include "game/game.h"
#include "game_fixture.h"
#include "machine/services.h"
#include "shell/program_state.h"

namespace botnim {
namespace {

using testing::GameTest;

class FiringSequenceTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    set_up_board();
    clear_trace();
  }
  // Runs the move `take` from `row`, which holds `count` botlings.
  void fire(int row, int count, int take, std::uint32_t seed = 1) {
    program.game.rows[static_cast<std::size_t>(row)].count = static_cast<std::int16_t>(count);
    program.game.turn.chosen_row = static_cast<std::int16_t>(row);
    program.game.turn.take_count = static_cast<std::int16_t>(take);
    m().random().seed(seed);
    clear_trace();
    carried_out_ = run_firing_sequence();
  }
  const BotlingSlot& slot(int k) const { return program.slots[static_cast<std::size_t>(k)]; }
  std::vector<std::string> lines() const { return events_starting("line "); }
  std::size_t first_index(const std::string& prefix, std::size_t from = 0) const {
    const auto all = events();
    for (std::size_t i = from; i < all.size(); ++i)
      if (all[i].rfind(prefix, 0) == 0) return i;
    return all.size();
  }
  bool carried_out_ = false;  // what the last sequence answered
};

std::vector<std::string> dashes(int from_x, int count, int y) {
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) {
    const int x = from_x + 8 * i;
    out.push_back("line 3 " + std::to_string(x + 3) + " " + std::to_string(y) + " " +
                  std::to_string(x) + " " + std::to_string(y));
  }
  return out;
}

TEST_F(FiringSequenceTest, ShotAtTheNearestBotlingOfRowOne) {
  fire(1, 7, 1);
  auto expected = dashes(62, 4, 39);  // 62-65, 70-73, 78-81, 86-89
  expected.push_back("line 0 62 39 91 39");
  EXPECT_EQ(lines(), expected);
  EXPECT_EQ(program.game.rows[1].count, 6);
  EXPECT_TRUE(carried_out_);
  EXPECT_EQ(slot(1).state, 0);
  EXPECT_NE(slot(2).state, 0);
  EXPECT_EQ(m().draw_colour, 0);
}

TEST_F(FiringSequenceTest, ShotAtTheLastBotlingOfRowThree) {
  fire(3, 1, 1);
  auto expected = dashes(78, 18, 139);  // 78, 86, ..., 214
  expected.push_back("line 0 78 139 219 139");
  EXPECT_EQ(lines(), expected);
  EXPECT_EQ(program.game.rows[3].count, 0);
  EXPECT_EQ(slot(15).state, 0);
}

TEST_F(FiringSequenceTest, TargetsAreTakenNearestFirstFromTheGunnersEnd) {
  struct Case {
    int row, count, take;
    std::vector<int> targets;
  };
  const std::vector<Case> cases = {
      {1, 7, 7, {1, 2, 3, 4, 5, 6, 7}},
      {1, 3, 2, {5, 6}},
      {2, 5, 3, {8, 9, 10}},
      {2, 2, 2, {11, 12}},
      {3, 3, 3, {13, 14, 15}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "row " << c.row << " count " << c.count);
    set_up_board();
    fire(c.row, c.count, c.take);
    // The erasing line of each shot ends 11 pixels into its target.
    std::vector<std::string> erased;
    for (const auto& l : lines())
      if (l.rfind("line 0 ", 0) == 0) erased.push_back(l);
    std::vector<std::string> expected;
    const int gunner = c.row + 15;
    for (int t : c.targets)
      expected.push_back("line 0 " + std::to_string(slot(gunner).x + 38) + " " +
                         std::to_string(slot(gunner).y + 19) + " " +
                         std::to_string(slot(t).x + 11) + " " + std::to_string(slot(t).y + 19));
    EXPECT_EQ(erased, expected);
    for (int k = 1; k <= 15; ++k) {
      const bool hit = std::find(c.targets.begin(), c.targets.end(), k) != c.targets.end();
      EXPECT_EQ(slot(k).state == 0, hit) << "slot " << k;
    }
    EXPECT_EQ(program.game.rows[static_cast<std::size_t>(c.row)].count, c.count - c.take);
    EXPECT_TRUE(carried_out_);
  }
}

TEST_F(FiringSequenceTest, EachShotSoundsWhileItsDashesShowAndSweepsAfterTheFirstBlowUpFrame) {
  fire(2, 5, 1);
  const auto all = events();
  std::size_t last_dash = 0;
  for (std::size_t i = 0; i < all.size(); ++i)
    if (all[i].rfind("line 3 ", 0) == 0) last_dash = i;
  const std::size_t burst = first_index("in 0x61");
  const std::size_t blow_frame = first_index("image BLOW_B.BIN 128 70 xor");
  const std::size_t tick_end = first_index(delay_line(), blow_frame);
  const std::size_t sweep = first_index("out 0x43 0xb6");
  const std::size_t erase = first_index("line 0");
  EXPECT_EQ(all[last_dash], "line 3 137 89 134 89");
  EXPECT_LT(last_dash, burst);
  EXPECT_LT(burst, blow_frame);
  EXPECT_LT(blow_frame, tick_end);
  EXPECT_LT(tick_end, sweep);
  EXPECT_LT(sweep, erase);
  EXPECT_EQ(count_of("steps 2000"), 4u);
  EXPECT_EQ(count_of("passes 625"), 1u);
}

TEST_F(FiringSequenceTest, SoundOffPlaysTheSameFramesAndKeepsTheSweepsWaits) {
  fire(1, 7, 2, 5);
  const auto images_with_sound = events_starting("image");
  set_up_board();
  program.options.sound_on = 0;
  fire(1, 7, 2, 5);
  EXPECT_EQ(events_starting("image"), images_with_sound);
  EXPECT_TRUE(events_starting("out ").empty());
  EXPECT_EQ(count_of("steps 2000"), 8u);
}

// The gunner's head, frame by frame, through the whole legal choreography:
// the look along the row and back, the nods, the head turning down the row
// with the gun raised, and back up as the gun comes down.
TEST_F(FiringSequenceTest, LegalMoveChoreographyAndTickCount) {
  for (std::uint32_t seed = 1; seed <= 12; ++seed) {
    for (int take = 1; take <= 3; ++take) {
      SCOPED_TRACE(::testing::Message() << "seed " << seed << " take " << take);
      set_up_board();
      fire(2, 5, take, seed);
      const BotlingSlot& g = slot(17);
      const auto heads = frames_at("HEAD", g.x, g.y);
      const auto nods = static_cast<std::size_t>(std::count(heads.begin(), heads.end(), 7));
      ASSERT_TRUE(nods == 3 || nods == 4);
      std::vector<int> expected = {4, 5, 6, 6, 6, 6, 6, 6, 5, 4, 3, 3, 3, 3};
      for (std::size_t p = 0; p < nods; ++p) expected.insert(expected.end(), {7, 3, 8, 3});
      expected.insert(expected.end(), {3, 4, 5, 6, 6, 6, 6, 6, 5, 4, 3, 3, 3, 3});
      EXPECT_EQ(heads, expected);
      EXPECT_EQ(frames_at("FIRE", g.x + 16, g.y + 18),
                (std::vector<int>{0, 1, 2, 3, 4, 5, 5, 4, 3, 2, 1, 0}));
      // 50 + k ticks with three nods, 54 + k with four, and 4 lone delays.
      EXPECT_EQ(count_of(delay_line()), static_cast<std::size_t>(50 + take + 4) + 4 * (nods - 3));
      EXPECT_EQ(g.head_frame, 3);
      EXPECT_EQ(g.head_target, 3);
      EXPECT_EQ(g.state, 1);
    }
  }
}

TEST_F(FiringSequenceTest, RefusedMovesShakeTheHeadAndChangeNothing) {
  struct Case {
    int row, count, take;
  };
  const Case cases[] = {
      {3, 3, 7},              // more than the row holds
      {3, 3, 4},              // one more than the row holds
      {2, 0, 1},              // an empty row
      {1, 0, 7},  {1, 7, 0},  // no take at all
      {1, 7, -2},             // a negative take would grow the row
      {3, 4, 1},              // more standing than the row has room for
  };
  for (std::uint32_t seed = 1; seed <= 6; ++seed)
    for (const auto& c : cases) {
      SCOPED_TRACE(::testing::Message() << "seed " << seed << " row " << c.row << " count "
                                        << c.count << " take " << c.take);
      set_up_board();
      const SlotTable before = program.slots;
      set_draw_colour(2);
      fire(c.row, c.count, c.take, seed);
      const BotlingSlot& g = slot(c.row + 15);
      const auto heads = frames_at("HEAD", g.x, g.y);
      std::vector<int> expected = {4, 5, 6, 6, 6, 6, 6, 6, 5, 4, 3, 3, 3, 3};
      // Each shake shows 2, 3, 4, 4, 3, 2; count them from the frames drawn.
      const auto shakes = (heads.size() - expected.size() - 4) / 6;
      ASSERT_TRUE(shakes == 3 || shakes == 4) << heads.size();
      for (std::size_t p = 0; p < shakes; ++p) expected.insert(expected.end(), {2, 3, 4, 4, 3, 2});
      expected.insert(expected.end(), {2, 3, 3, 3});
      EXPECT_EQ(heads, expected);
      // 40 ticks with three shakes, 46 with four, and 2 lone delays.
      EXPECT_EQ(count_of(delay_line()), 42 + 6 * (shakes - 3));
      EXPECT_TRUE(lines().empty());
      EXPECT_TRUE(frames_at("FIRE", g.x + 16, g.y + 18).empty());
      EXPECT_EQ(program.game.rows[static_cast<std::size_t>(c.row)].count, c.count);
      EXPECT_FALSE(carried_out_);
      EXPECT_EQ(m().draw_colour, 2);
      EXPECT_EQ(g.head_frame, 3);
      EXPECT_EQ(g.head_target, 3);
      EXPECT_EQ(g.state, 1);
      for (int k = 1; k <= 15; ++k)
        EXPECT_EQ(slot(k).state != 0, before[static_cast<std::size_t>(k)].state != 0) << k;
    }
}

TEST_F(FiringSequenceTest, GesturesDrawAFreshNumberBeforeEachPass) {
  // Find seeds whose gestures run three and four passes, and check that
  // both happen: the pass count really follows the draws.
  bool saw_three = false;
  bool saw_four = false;
  for (std::uint32_t seed = 1; seed <= 40 && !(saw_three && saw_four); ++seed) {
    set_up_board();
    fire(1, 7, 1, seed);
    const auto heads = frames_at("HEAD", slot(16).x, slot(16).y);
    const auto nods = std::count(heads.begin(), heads.end(), 7);
    saw_three = saw_three || nods == 3;
    saw_four = saw_four || nods == 4;
  }
  EXPECT_TRUE(saw_three);
  EXPECT_TRUE(saw_four);
}

TEST_F(FiringSequenceTest, TheOtherFiguresKeepMovingAndTheTakenOnesBlowUp) {
  fire(1, 7, 3, 3);
  // Each target shows the blow-up frames 1 to 4 with xor, then frame 5.
  for (int k = 1; k <= 3; ++k) {
    const auto blow = frames_at("BLOW", slot(k).x, slot(k).y);
    ASSERT_GE(blow.size(), 5u) << k;
    EXPECT_EQ(std::vector<int>(blow.begin(), blow.begin() + 5), (std::vector<int>{1, 2, 3, 4, 5}))
        << k;
    EXPECT_EQ(slot(k).blow_frame, 5) << k;
  }
  // Every tick draws for every figure that is not excluded: with seed 3 at
  // least one botling elsewhere on the board moves during the sequence.
  bool others_moved = false;
  for (int k = 8; k <= 15; ++k)
    others_moved = others_moved || !frames_at("HEAD", slot(k).x, slot(k).y).empty() ||
                   !frames_at("BLINK", slot(k).x, slot(k).y).empty();
  EXPECT_TRUE(others_moved);
}

}  // namespace
}  // namespace botnim
