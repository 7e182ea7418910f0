// A game passed on as a link plays as its recording does: 400 random
// recordings, each replayed from its key script and from its link, end on
// the same screen with the same trace.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "game_files_fixture.h"
#include "hosts/common/game_link.h"
#include "hosts/common/key_script.h"
#include "hosts/common/key_script_writer.h"
#include "random_recordings.h"
#include "tools/replay/replay.h"

namespace botnim {
namespace {

TEST(GameLinkReplay, RandomGamesReplayFromTheirLinksAsFromTheirRecordings) {
  testing::GameFilesDirectory files;
  std::mt19937_64 random(20270103);
  auto replay = [&](const KeyScript& script) {
    // A run that quits writes the game directory's CONFIG.BOT (when the
    // recording does not name its settings): each starts from none.
    std::filesystem::remove(files.path() / "CONFIG.BOT");
    ReplayOptions options;
    options.directory = files.path();
    options.keys = script;
    options.clock_seconds = script.seed ? *script.seed : 1000;
    options.capture_trace = true;
    options.max_ms = 600'000;
    return run_replay(options);
  };
  int games_played = 0;
  for (int run = 0; run < 400; ++run) {
    const std::string recorded = key_recording_text(testing::random_recording(
        random, {.long_waits = false, .mostly_game_keys = true, .longest_short_wait_ms = 1500}));
    KeyScriptError parse_error;
    const auto script = parse_key_script(recorded, &parse_error);
    ASSERT_TRUE(script) << parse_error.message();
    std::string error;
    const auto text = host::encode_game_link(*script, &error);
    ASSERT_TRUE(text) << error;
    const auto linked = host::decode_game_link(*text, &error);
    ASSERT_TRUE(linked) << error;

    const ReplayResult want = replay(*script);
    const ReplayResult got = replay(*linked);
    ASSERT_EQ(got.trace, want.trace) << recorded;
    ASSERT_TRUE(got.final_screen.pixels() == want.final_screen.pixels()) << recorded;
    EXPECT_EQ(got.virtual_ms, want.virtual_ms) << recorded;
    if (want.trace.find("Which Row") != std::string::npos) ++games_played;
  }
  // Most recordings start a game (Enter or 1 in the menu before 2 or Esc).
  EXPECT_GT(games_played, 100);
}

}  // namespace
}  // namespace botnim
