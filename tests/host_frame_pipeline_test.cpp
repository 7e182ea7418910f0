// Which frames every host shows and when: the refresh limit, a redraw, and
// the changed rectangles of the screen, found from the rows the program drew
// on.
#include <gtest/gtest.h>

#include <vector>

#include "hosts/common/frame_pipeline.h"
#include "machine/cga_screen.h"

namespace botnim::host {
namespace {

constexpr virtual_time::Nanoseconds ms = 1'000'000;

void fill_box(CgaScreen& screen, int left, int top, int w, int h, std::uint8_t colour) {
  for (int y = top; y < top + h; ++y)
    for (int x = left; x < left + w; ++x) screen.set_pixel(x, y, colour);
}

TEST(HostFramePipeline, AChangeShowsAtOnceAfterAQuietSpellThenAtMostOnceARefresh) {
  CgaScreen screen;
  FramePipeline frames;
  // The first frame is whole and goes at once.
  ASSERT_TRUE(frames.due(screen, 0));
  const Frame first = frames.take(screen, 0);
  EXPECT_TRUE(first.whole);
  EXPECT_EQ(first.changed, (std::vector<Rectangle>{{0, 0, screen_width, screen_height}}));
  EXPECT_FALSE(frames.waiting(screen));
  EXPECT_EQ(frames.held_until(screen), std::nullopt);

  // A change 5 ms later is held back to the next refresh, which wakes the host.
  screen.set_pixel(10, 10, 3);
  EXPECT_TRUE(frames.waiting(screen));
  EXPECT_FALSE(frames.due(screen, 5 * ms));
  EXPECT_EQ(frames.held_until(screen), FrameGate::interval);
  EXPECT_TRUE(frames.due(screen, FrameGate::interval));
  // A redraw (an expose, a new surface) goes at once, whole.
  frames.redraw();
  EXPECT_TRUE(frames.due(screen, 6 * ms));
  EXPECT_TRUE(frames.take(screen, 6 * ms).whole);
  // After a quiet spell the next change goes at once.
  screen.set_pixel(11, 10, 3);
  EXPECT_TRUE(frames.due(screen, 500 * ms));
  const Frame next = frames.take(screen, 500 * ms);
  EXPECT_FALSE(next.whole);
  EXPECT_EQ(next.changed, (std::vector<Rectangle>{{11, 8, 1, 8}}));
}

TEST(HostFramePipeline, ChangedRectanglesFollowTheBandsAndRuns) {
  struct Case {
    const char* what;
    std::vector<Rectangle> boxes;  // drawn in colour 1 on a blank screen
    std::vector<Rectangle> changed;
  };
  const Case cases[] = {
      {"a head across three bands", {{100, 5, 24, 18}}, {{100, 0, 24, 24}}},
      {"the far corner", {{319, 199, 1, 1}}, {{319, 192, 1, 8}}},
      {"two heads far apart in one band",
       {{10, 40, 24, 8}, {290, 40, 24, 8}},
       {{10, 40, 24, 8}, {290, 40, 24, 8}}},
      {"two pixels closer than the merge gap",
       {{150, 100, 1, 1}, {150 + FramePipeline::merge_gap, 101, 1, 1}},
       {{150, 96, FramePipeline::merge_gap + 1, 8}}},
      {"two pixels just beyond it",
       {{150, 100, 1, 1}, {151 + FramePipeline::merge_gap, 100, 1, 1}},
       {{150, 96, 1, 8}, {151 + FramePipeline::merge_gap, 96, 1, 8}}},
      {"a run that narrows below starts a rectangle of its own",
       {{0, 0, 16, 8}, {0, 8, 8, 8}},
       {{0, 0, 16, 8}, {0, 8, 8, 8}}},
  };
  for (const Case& c : cases) {
    CgaScreen screen;
    FramePipeline frames;
    frames.take(screen, 0);
    for (const Rectangle& box : c.boxes) fill_box(screen, box.x, box.y, box.w, box.h, 1);
    const Frame frame = frames.take(screen, 1000 * ms);
    EXPECT_FALSE(frame.whole) << c.what;
    EXPECT_EQ(frame.changed, c.changed) << c.what;
  }
}

TEST(HostFramePipeline, OnlyRowsDrawnOnAreLookedAtAndOnlyRealChangesCount) {
  CgaScreen screen;
  FramePipeline frames;
  frames.take(screen, 0);
  // Drawn and undone before the frame: a frame is waiting, but nothing to send.
  screen.set_pixel(50, 50, 2);
  screen.set_pixel(50, 50, 0);
  ASSERT_TRUE(frames.waiting(screen));
  EXPECT_TRUE(frames.take(screen, 1000 * ms).changed.empty());

  // Pixels altered behind the screen's back (no row marked) are not looked
  // for; the rows a drawing marks are.
  screen.pixels_unmarked()[static_cast<std::size_t>(60 * screen_width + 5)] = 1;
  screen.pixels_unmarked()[static_cast<std::size_t>(120 * screen_width + 5)] = 1;
  screen.mark_changed(120, 8);
  EXPECT_EQ(frames.take(screen, 2000 * ms).changed, (std::vector<Rectangle>{{5, 120, 1, 8}}));

  // New colours change every pixel's look: a whole frame.
  screen.set_palette(2);
  const Frame recoloured = frames.take(screen, 3000 * ms);
  EXPECT_TRUE(recoloured.whole);
  EXPECT_EQ(recoloured.colours, screen.colours());
}

}  // namespace
}  // namespace botnim::host
