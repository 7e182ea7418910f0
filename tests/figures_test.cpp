/*
 * Checks sprite loading, board set-up, slot animation and the busy delay by running them and
 * reading back the program's state and the trace of events they leave. The fixture enters graphics
 * mode and points the machine at a directory of game files, after which a test loads the sprites
 * and sets up the board if it needs them. Clearing the trace just before the step under test keeps
 * earlier loads and draws out of the result. Trace events are lines of text such as "image
 * HEAD_E.BIN 24 20 copy drawn", chosen by their first word. Randomness is pinned by seeding the
 * machine's generator, with a fixed seed or with one searched for to keep a slot quiet.
 */
#include "figures/figures.h"

#include <gtest/gtest.h>

#include <set>

#include "figures/slot_template.h"
#include "game_files_fixture.h"
#include "machine/game_files.h"
#include "machine/services.h"
#include "machine_fixture.h"

namespace botnim {
namespace {

using testing::GameFilesDirectory;
using testing::MachineTest;

class FiguresTest : public MachineTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(enter_graphics_mode(), 1);
    m().set_game_directory(files_.path());
  }
  // A fatal assertion inside a helper leaves just the helper, so a test body carries on after a
  // failed load.
  void load() { ASSERT_TRUE(load_sprites()); }
  // Seeds the generator so that the next `draws` numbers are divisible by
  // neither 15 nor 37: no random head turn, arm move or blink starts.
  void seed_quiet(int draws) {
    // Tries seeds upward from 0 on a separate generator, so the search does not advance the
    // machine's own. There is no upper bound: the loop ends when a fitting seed is found.
    for (std::uint32_t seed = 0;; ++seed) {
      RandomGenerator probe;
      probe.seed(seed);
      bool quiet = true;
      for (int i = 0; i < draws && quiet; ++i) {
        const int value = probe.next();
        // A draw of 30 (twice 15) or 74 (twice 37) rejects the seed, and so does 0, which both
        // divide; 31 passes.
        quiet = value % 15 != 0 && value % 37 != 0;
      }
      if (quiet) {
        // Seeding the machine afresh makes it replay the sequence just probed from its first
        // number.
        m().random().seed(seed);
        return;
      }
    }
  }
  std::vector<std::string> images_drawn() { return events_starting("image"); }

  GameFilesDirectory files_;
};

TEST_F(FiguresTest, LoadSpritesFillsEveryEntryOfItsKindsSize) {
  load();
  const SpriteStore& s = program.sprites;
  EXPECT_EQ(s.head_frames[0].name, "HEAD_A.BIN");
  EXPECT_EQ(s.blink_frames[8].name, "BLINK_I.BIN");
  EXPECT_EQ(s.arm_frames[9].name, "ARMS_J.BIN");
  for (const auto& head : s.head_frames) EXPECT_EQ(head.bytes.size(), 112u);
  EXPECT_EQ(s.body_image.bytes.size(), 166u);
  for (const auto& blow : s.blow_frames) EXPECT_EQ(blow.bytes.size(), 256u);
  for (const auto& arm : s.arm_frames) EXPECT_EQ(arm.bytes.size(), 58u);
  for (const auto& fire : s.fire_frames) EXPECT_EQ(fire.bytes.size(), 112u);
  EXPECT_EQ(s.screen_image.bytes.size(), 16004u);
  // The files are opened in the order of the store, each once.
  const auto opens = events_starting("open");
  // The positions mark where the groups begin: BODY.BIN at 18 after the heads and blinks, BLOW
  // from 19, ARMS from 25, FIRE from 35, and SCREEN.BIN last at 41.
  ASSERT_EQ(opens.size(), 42u);
  EXPECT_EQ(opens.front(), "open HEAD_A.BIN rb ok");
  EXPECT_EQ(opens[18], "open BODY.BIN rb ok");
  EXPECT_EQ(opens[19], "open BLOW_A.BIN rb ok");
  EXPECT_EQ(opens[25], "open ARMS_A.BIN rb ok");
  EXPECT_EQ(opens[35], "open FIRE_A.BIN rb ok");
  EXPECT_EQ(opens.back(), "open SCREEN.BIN rb ok");
}

TEST_F(FiguresTest, AMissingFileFailsButEveryLaterEntryIsStillTried) {
  files_.remove("ARMS_E.BIN");
  EXPECT_FALSE(load_sprites());
  const auto opens = events_starting("open");
  ASSERT_EQ(opens.size(), 42u);
  // ARMS begins at open 25, so ARMS_E, the fifth arm, is open 29.
  EXPECT_EQ(opens[29], "open ARMS_E.BIN rb fail");
  EXPECT_EQ(opens[30], "open ARMS_F.BIN rb ok");
  EXPECT_EQ(opens.back(), "open SCREEN.BIN rb ok");
  // The entry of the missing file still has its full size, so code that indexes into it stays
  // within bounds.
  EXPECT_EQ(program.sprites.arm_frames[4].bytes.size(), 58u);
}

TEST_F(FiguresTest, ShortFilesAreZeroFilledLongOnesCutAndCaseIgnored) {
  // Six bytes stand where 166 are expected, so bytes 6 to 165 have to come out as zero.
  files_.write("BODY.BIN", {48, 0, 27, 0, 0xFF, 0xEE});
  std::vector<std::uint8_t> long_head(500, 0x77);
  files_.write("HEAD_C.BIN", long_head);
  // The upper-case file has to go first, so that the lower-case one is the sole candidate and the
  // match must ignore case.
  files_.remove("SCREEN.BIN");
  std::vector<std::uint8_t> screen(16004, 0x1B);
  files_.write("screen.bin", screen);
  load();
  const auto& body = program.sprites.body_image.bytes;
  ASSERT_EQ(body.size(), 166u);
  EXPECT_EQ(body[4], 0xFF);
  EXPECT_EQ(body[5], 0xEE);
  for (std::size_t i = 6; i < body.size(); ++i) ASSERT_EQ(body[i], 0) << i;
  EXPECT_EQ(program.sprites.head_frames[2].bytes, std::vector<std::uint8_t>(112, 0x77));
  EXPECT_EQ(program.sprites.screen_image.bytes, screen);
}

TEST_F(FiguresTest, SetUpBoardResetsTheGameAndDrawsEachFigureWhole) {
  load();
  // These values differ from a fresh board, which shows what set_up_board resets (the move number
  // and the slots) and what it leaves alone (the trial of row 2).
  program.game.turn.move_number = 9;
  program.game.rows[2].trial = 4;
  program.slots[3].state = 0;
  clear_trace();
  set_up_board();
  EXPECT_EQ(program.game.turn.move_number, 1);
  EXPECT_EQ(program.game.rows[1].count, 7);
  EXPECT_EQ(program.game.rows[2].count, 5);
  EXPECT_EQ(program.game.rows[3].count, 3);
  EXPECT_EQ(program.game.rows[2].trial, 4);  // nothing else of the tally is touched
  EXPECT_EQ(program.slots, slot_template);

  const auto drawn = images_drawn();
  // Eighteen slots with four images apiece: head, body, right arm, left arm.
  ASSERT_EQ(drawn.size(), 72u);
  for (std::size_t k = 1; k <= 18; ++k) {
    const BotlingSlot& s = program.slots[k];
    // Slots count from 1 and events from 0, so slot 3 has its four images at 8 to 11.
    const std::size_t at = (k - 1) * 4;
    const std::string x = std::to_string(s.x), y = std::to_string(s.y);
    // Frame numbers map to letters from A: head frame 2 is HEAD_C.BIN.
    const std::string head = std::string("HEAD_") + static_cast<char>('A' + s.head_frame) + ".BIN";
    const std::string right =
        std::string("ARMS_") + static_cast<char>('A' + s.right_arm_frame) + ".BIN";
    const std::string left =
        std::string("ARMS_") + static_cast<char>('A' + s.left_arm_frame) + ".BIN";
    EXPECT_EQ(drawn[at], "image " + head + " " + x + " " + y + " copy drawn");
    // The body and both arms sit 18 below the slot's y, and the right arm is a further 16 to the
    // right of its x.
    EXPECT_EQ(drawn[at + 1],
              "image BODY.BIN " + x + " " + std::to_string(s.y + 18) + " copy drawn");
    EXPECT_EQ(drawn[at + 2], "image " + right + " " + std::to_string(s.x + 16) + " " +
                                 std::to_string(s.y + 18) + " copy drawn");
    EXPECT_EQ(drawn[at + 3],
              "image " + left + " " + x + " " + std::to_string(s.y + 18) + " copy drawn");
  }
  // Set-up must use no random numbers and spend no delay; a draw here would shift the sequence
  // that later ticks see.
  EXPECT_TRUE(events_starting("rand").empty());
  EXPECT_TRUE(events_starting("steps").empty());
}

// Checks the ends of the three rows and the gunners. Neighbours in a row are 32 apart: slots 1 to
// 7 run from x 80 to 272, which is six steps. The rows lie at y 20, 70 and 120, with slots 16 to
// 18 to the left of them, one per row.
TEST(SlotTemplate, PlacesRowsAndGunners) {
  struct Case {
    std::size_t slot;
    int x, y, head, right, left;
  } cases[] = {{1, 80, 20, 2, 1, 8},   {7, 272, 20, 2, 1, 8},   {8, 128, 70, 2, 1, 8},
               {12, 256, 70, 2, 1, 8}, {13, 144, 120, 2, 1, 8}, {15, 208, 120, 2, 1, 8},
               {16, 24, 20, 4, 3, 6},  {17, 32, 70, 4, 3, 6},   {18, 40, 120, 4, 3, 6}};
  for (const auto& c : cases) {
    const BotlingSlot& s = slot_template[c.slot];
    EXPECT_EQ(s.x, c.x) << c.slot;
    EXPECT_EQ(s.y, c.y) << c.slot;
    EXPECT_EQ(s.head_frame, c.head) << c.slot;
    EXPECT_EQ(s.right_arm_frame, c.right) << c.slot;
    EXPECT_EQ(s.left_arm_frame, c.left) << c.slot;
    EXPECT_EQ(s.state, 1);
    EXPECT_EQ(s.head_target, 0);
    EXPECT_EQ(s.blink_state, 1);
  }
}

// When a blink ends, the slot's current head is drawn again and then steps down one frame per
// tick. Slot 1 starts at frame 2 and so draws C, B, A; slot 16 starts at frame 4 and draws five
// heads.
TEST_F(FiguresTest, TheEndOfAFirstBlinkTurnsTheHeadTowardPoseZero) {
  load();
  set_up_board();
  struct Case {
    std::int16_t slot;
    std::vector<std::string> heads;
  } cases[] = {{1, {"HEAD_C.BIN", "HEAD_B.BIN", "HEAD_A.BIN"}},
               {16, {"HEAD_E.BIN", "HEAD_D.BIN", "HEAD_C.BIN", "HEAD_B.BIN", "HEAD_A.BIN"}}};
  for (const auto& c : cases) {
    program.slots[static_cast<std::size_t>(c.slot)].blink_state = 2;  // a blink shown last tick
    seed_quiet(40);
    clear_trace();
    // The two extra ticks show that the head comes to rest at frame 0 and is not drawn again. The
    // third argument names an excluded slot; 0 matches none, as slots start at 1.
    for (std::size_t t = 0; t < c.heads.size() + 2; ++t) animation_tick(c.slot, c.slot, 0);
    std::vector<std::string> heads;
    // Skips the six characters of "image " and takes the text up to the next space, which is the
    // file name.
    for (const auto& e : images_drawn()) heads.push_back(e.substr(6, e.find(' ', 6) - 6));
    EXPECT_EQ(heads, c.heads) << "slot " << c.slot;
    EXPECT_EQ(program.slots[static_cast<std::size_t>(c.slot)].state, 1);
    EXPECT_EQ(program.slots[static_cast<std::size_t>(c.slot)].head_frame, 0);
  }
}

// State 0 marks a slot as blowing up. The first tick shows BLOW_B, not BLOW_A, and once BLOW_F is
// reached it is drawn again on each later tick.
TEST_F(FiguresTest, BlowUpShowsFourXorFramesThenTheLastWithCopy) {
  load();
  set_up_board();
  program.slots[9].state = 0;
  clear_trace();
  for (int t = 0; t < 7; ++t) animation_tick(9, 9, 0);
  const std::vector<std::string> expected = {
      "image BLOW_B.BIN 160 70 xor drawn",  "image BLOW_C.BIN 160 70 xor drawn",
      "image BLOW_D.BIN 160 70 xor drawn",  "image BLOW_E.BIN 160 70 xor drawn",
      "image BLOW_F.BIN 160 70 copy drawn", "image BLOW_F.BIN 160 70 copy drawn",
      "image BLOW_F.BIN 160 70 copy drawn"};
  EXPECT_EQ(images_drawn(), expected);
  EXPECT_TRUE(events_starting("rand").empty()) << "a blowing-up slot draws no random numbers";
}

// No random draw may follow an image within one tick. The order in which slots use up random
// numbers therefore cannot be mixed with drawing, and the tick's last event is its delay of 7
// times delay_count.
TEST_F(FiguresTest, ATickDecidesEverythingBeforeItDraws) {
  load();
  set_up_board();
  m().random().seed(12345);
  for (int t = 0; t < 50; ++t) {
    clear_trace();
    animation_tick(1, 18, 0);
    const auto all = events();
    bool drawing = false;
    for (const auto& e : all) {
      if (e.rfind("image", 0) == 0) drawing = true;
      if (e.rfind("rand", 0) == 0) {
        ASSERT_FALSE(drawing) << "tick " << t;
      }
    }
    ASSERT_EQ(all.back(), "steps " + std::to_string(7 * program.delay_count));
  }
}

TEST_F(FiguresTest, AnExcludedSlotStartsNothingButItsPendingDrawsStillHappen) {
  load();
  set_up_board();
  m().random().seed(777);
  clear_trace();
  for (int t = 0; t < 300; ++t) animation_tick(16, 16, 16);
  EXPECT_TRUE(images_drawn().empty());
  EXPECT_TRUE(events_starting("rand").empty());

  BotlingSlot& gunner = program.slots[16];
  gunner.state = 2;
  gunner.head_target = 6;
  gunner.blink_state = 2;
  clear_trace();
  animation_tick(16, 16, 16);
  // The head is drawn at its old frame 4 (HEAD_E) and then moves one step toward 6. The blink
  // drawn after it, BLINK_F, goes with the new frame 5.
  EXPECT_EQ(images_drawn(), (std::vector<std::string>{"image HEAD_E.BIN 24 20 copy drawn",
                                                      "image BLINK_F.BIN 24 20 copy drawn"}));
  EXPECT_EQ(gunner.blink_state, 2) << "an excluded slot's blink does not end";
  EXPECT_EQ(gunner.head_frame, 5);

  // Without the exclusion the same slot comes alive within a few hundred ticks.
  clear_trace();
  for (int t = 0; t < 300; ++t) animation_tick(16, 16, 0);
  EXPECT_FALSE(images_drawn().empty());
}

TEST_F(FiguresTest, EndScreenTicksMoveOnlyTheGunners) {
  load();
  set_up_board();
  m().random().seed(4242);
  clear_trace();
  for (int t = 0; t < 400; ++t) animation_tick(16, 18, 0);
  // Three places per gunner: its own position for the head, 18 lower for the left arm, and 16
  // right and 18 lower for the right arm. Slot 16 at 24,20 gives 24 20, 24 38 and 40 38.
  const std::set<std::string> gunner_places = {"24 20", "40 38",  "24 38",  "32 70", "48 88",
                                               "32 88", "40 120", "56 138", "40 138"};
  const auto drawn = images_drawn();
  // Without a minimum, the loop below would pass on an empty list.
  EXPECT_GT(drawn.size(), 20u);
  for (const auto& e : drawn) {
    const auto name_end = e.find(' ', 6);
    // Cuts out the two numbers after the name, up to the space behind the second: "image
    // HEAD_E.BIN 24 20 copy drawn" gives "24 20".
    const std::string place =
        e.substr(name_end + 1, e.find(' ', e.find(' ', name_end + 1) + 1) - name_end - 1);
    EXPECT_TRUE(gunner_places.count(place)) << e;
  }
}

// The steps are n times delay_count when both are positive and 0 otherwise, so -1 times -1 spends
// nothing. The product must be formed wider than 16 bits: 7 times 32000 is 224000.
TEST_F(FiguresTest, BusyDelaySpendsCountTimesDelayCountSteps) {
  struct Case {
    std::int16_t n, delay_count;
    std::int64_t steps;
  } cases[] = {{7, 5000, 35000}, {7, 32000, 224000},
               {7, 1, 7},        {1, 9, 9},
               {0, 5000, 0},     {-3, 5000, 0},
               {7, 0, 0},        {7, -200, 0},
               {-1, -1, 0},      {32767, 32767, 32767LL * 32767}};
  for (const auto& c : cases) {
    program.delay_count = c.delay_count;
    const auto before = m().now();
    busy_delay(c.n);
    EXPECT_EQ(m().now() - before, c.steps * virtual_time::empty_step)
        << c.n << " x " << c.delay_count;
  }
}

}  // namespace
}  // namespace botnim
