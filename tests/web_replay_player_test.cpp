// The page's replay player, apart from the page: where a seek leads (on in
// the same run, or from the start again), when a take-over happens, and the
// replay's clock at each speed.
#include <gtest/gtest.h>

#include "hosts/web/replay_player.h"

namespace botnim::web {
namespace {

constexpr ReplayPlayer::Nanoseconds ms = 1'000'000;

TEST(ReplayPlayer, ASeekAheadGoesOnAndOneBehindStartsAgain) {
  ReplayPlayer player;
  player.set_end(10'000 * ms);
  player.run_started();
  EXPECT_FALSE(player.seeking(0));
  player.seek(4000 * ms);
  // The run stands at 1 s: the moment lies ahead, the run goes on unseen.
  EXPECT_FALSE(player.must_restart(1000 * ms));
  EXPECT_TRUE(player.seeking(1000 * ms));
  EXPECT_FALSE(player.arrive(3999 * ms));
  // The first step at or past the moment ends the seek.
  EXPECT_TRUE(player.arrive(4000 * ms + 7));
  EXPECT_FALSE(player.seeking(4000 * ms + 7));
  // Back to 2 s from 4 s: the run starts again, and the new run, which
  // begins at 0, goes on unseen to 2 s.
  player.seek(2000 * ms);
  EXPECT_TRUE(player.must_restart(4000 * ms));
  player.run_started();
  EXPECT_FALSE(player.must_restart(50 * ms));
  EXPECT_TRUE(player.seeking(50 * ms));
  EXPECT_TRUE(player.arrive(2000 * ms));
  // A moment past the end is the end; one before the start is the start.
  player.seek(99'000 * ms);
  EXPECT_TRUE(player.seeking(9999 * ms));
  EXPECT_TRUE(player.arrive(10'000 * ms));
  player.seek(-5);
  EXPECT_TRUE(player.must_restart(1));
}

TEST(ReplayPlayer, TakingOverWaitsForASeekToArrive) {
  ReplayPlayer player;
  player.run_started();
  player.pause();
  player.seek(3000 * ms);
  player.take_over();
  EXPECT_FALSE(player.take_over_due()) << "the moment sought is not reached yet";
  EXPECT_TRUE(player.arrive(3000 * ms));
  EXPECT_TRUE(player.take_over_due());
  EXPECT_TRUE(player.taken_over());
  EXPECT_FALSE(player.paused()) << "the player plays on";
  EXPECT_FALSE(player.take_over_due()) << "once";
  // The replay's controls are no more.
  player.seek(100 * ms);
  EXPECT_FALSE(player.seek_pending());
}

TEST(ReplayPlayer, TheClockRunsAtTheSpeedChosenFromWhereItStood) {
  ReplayPlayer player;
  EXPECT_EQ(player.clock(5000 * ms), 5000 * ms);
  const struct {
    double rate;
    ReplayPlayer::Nanoseconds at_real, clock_then, clock_one_second_later, nap_of_a_second;
  } steps[] = {
      {8, 5000 * ms, 5000 * ms, 13'000 * ms, 125 * ms},
      {0.25, 6000 * ms, 13'000 * ms, 13'250 * ms, 4000 * ms},
      {1, 7000 * ms, 13'250 * ms, 14'250 * ms, 1000 * ms},
      {3, 8000 * ms, 14'250 * ms, 15'250 * ms, 1000 * ms},  // not offered: unchanged
  };
  for (const auto& s : steps) {
    player.set_rate(s.rate, s.at_real);
    EXPECT_EQ(player.clock(s.at_real), s.clock_then) << s.rate;
    EXPECT_EQ(player.clock(s.at_real + 1000 * ms), s.clock_one_second_later) << s.rate;
    EXPECT_EQ(player.real_length(1000 * ms), s.nap_of_a_second) << s.rate;
  }
  for (const double offered : {0.25, 0.5, 1.0, 2.0, 4.0, 8.0})
    EXPECT_TRUE(ReplayPlayer::speed_offered(offered));
  for (const double other : {0.0, -1.0, 0.3, 16.0, 1e300})
    EXPECT_FALSE(ReplayPlayer::speed_offered(other));
}

TEST(ReplayPlayer, TheTimelineKeepsEachKeyOnceOverRestartedRuns) {
  ReplayPlayer player;
  for (int run = 0; run < 3; ++run)
    for (std::size_t i = 0; i < 4; ++i)
      player.key_arrived(i, static_cast<ReplayPlayer::Nanoseconds>(i + 1) * 100 * ms);
  EXPECT_EQ(player.key_times(),
            (std::vector<ReplayPlayer::Nanoseconds>{100 * ms, 200 * ms, 300 * ms, 400 * ms}));
}

}  // namespace
}  // namespace botnim::web
