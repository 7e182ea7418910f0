// Painting the screen into the window's pixels, only what changed.
#include <gtest/gtest.h>

#include <vector>

#include "hosts/sdl/frame_painter.h"

namespace botnim::sdl {
namespace {

constexpr std::array<std::uint32_t, 4> colours = {0xFF000000, 0xFF00FF00, 0xFFFF0000, 0xFFFFFF00};

struct Window {
  int width, height;
  std::vector<std::uint32_t> pixels;
  Window(int w, int h, int pitch_extra = 0)
      : width(w),
        height(h),
        pixels(static_cast<std::size_t>((w + pitch_extra) * h), 0xDEADBEEF),
        pitch(w + pitch_extra) {}
  PixelTarget target() { return {pixels.data(), pitch, width, height}; }
  std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y * pitch + x)]; }
  int pitch;
};

CgaScreen::Pixels pattern() {
  CgaScreen::Pixels p{};
  for (int y = 0; y < screen_height; ++y)
    for (int x = 0; x < screen_width; ++x)
      p[static_cast<std::size_t>(y * screen_width + x)] =
          static_cast<std::uint8_t>((x / 3 + y) & 3);
  return p;
}

// Every pixel of the window as a fresh full paint leaves it.
std::vector<std::uint32_t> painted_afresh(const CgaScreen::Pixels& screen, int w, int h,
                                          int pitch_extra) {
  Window window(w, h, pitch_extra);
  FramePainter painter;
  painter.paint(screen, colours, window.target(), true);
  return window.pixels;
}

TEST(SdlFramePainter, FullPaintScalesSharplyIntoTheLetterboxWithBlackBars) {
  const CgaScreen::Pixels screen = pattern();
  Window window(1000, 600, 3);  // wider than 4:3, and a pitch wider than the window
  FramePainter painter;
  const auto painted = painter.paint(screen, colours, window.target(), false);
  ASSERT_EQ(painted.size(), 1u);
  EXPECT_EQ(painted[0], (Rectangle{0, 0, 1000, 600}));
  const Rectangle place = letterbox(1000, 600);  // 800 x 600 at x = 100
  for (int y = 0; y < 600; ++y) {
    for (int x = 0; x < 1000; ++x) {
      const bool inside = x >= place.x && x < place.x + place.w;
      // Each screen pixel is 2.5 window pixels wide and 3 tall.
      const std::uint32_t expected = inside ? colours[screen[static_cast<std::size_t>(
                                                  (y / 3) * screen_width + (x - place.x) * 2 / 5)]]
                                            : FramePainter::bar_colour;
      ASSERT_EQ(window.at(x, y), expected) << x << "," << y;
    }
  }
  // The padding beyond each row is never written.
  EXPECT_EQ(window.pixels[1000], 0xDEADBEEFu);
}

TEST(SdlFramePainter, ChangesArePaintedAloneAndMatchAFullPaint) {
  CgaScreen::Pixels screen = pattern();
  Window window(960, 720);
  FramePainter painter;
  painter.paint(screen, colours, window.target(), false);
  EXPECT_TRUE(painter.paint(screen, colours, window.target(), false).empty());

  // A head redrawn at the edge of two bands, and one pixel at the far corner.
  for (int y = 5; y < 23; ++y)
    for (int x = 100; x < 124; ++x) screen[static_cast<std::size_t>(y * screen_width + x)] ^= 1;
  screen[static_cast<std::size_t>(199 * screen_width + 319)] ^= 2;
  const auto painted = painter.paint(screen, colours, window.target(), false);
  // The head's columns in bands 0-7, 8-15 and 16-23 are one rectangle (3
  // window pixels a column, 3.6 rows a row), the corner pixel another.
  ASSERT_EQ(painted.size(), 2u);
  EXPECT_EQ(painted[0], (Rectangle{300, 0, 72, 87}));
  EXPECT_EQ(painted[1], (Rectangle{957, 692, 3, 28}));  // rows 192-199 are 3.6 tall
  EXPECT_EQ(window.pixels, painted_afresh(screen, 960, 720, 0));
}

TEST(SdlFramePainter, OnlyTheChangedColumnsOfABandAreSent) {
  CgaScreen::Pixels screen = pattern();
  Window window(960, 720);
  FramePainter painter;
  painter.paint(screen, colours, window.target(), false);
  // Two heads far apart in one band, and two pixels closer than the merge
  // gap in another.
  for (int y = 40; y < 48; ++y)
    for (int x = 0; x < 24; ++x)
      for (int left : {10, 290}) screen[static_cast<std::size_t>(y * screen_width + left + x)] ^= 1;
  screen[static_cast<std::size_t>(100 * screen_width + 150)] ^= 1;
  screen[static_cast<std::size_t>(101 * screen_width + 150 + FramePainter::merge_gap)] ^= 1;
  const auto painted = painter.paint(screen, colours, window.target(), false);
  ASSERT_EQ(painted.size(), 3u);
  EXPECT_EQ(painted[0], (Rectangle{30, 144, 72, 29}));   // columns 10-33
  EXPECT_EQ(painted[1], (Rectangle{870, 144, 72, 29}));  // columns 290-313
  EXPECT_EQ(painted[2], (Rectangle{450, 346, 15, 29}));  // columns 150-154
  EXPECT_EQ(window.pixels, painted_afresh(screen, 960, 720, 0));
}

TEST(SdlFramePainter, NewColoursOrANewSizeRepaintEverything) {
  const CgaScreen::Pixels screen = pattern();
  Window small(640, 480);
  FramePainter painter;
  painter.paint(screen, colours, small.target(), false);
  auto other = colours;
  other[1] = 0xFF00FFFF;  // another palette
  auto painted = painter.paint(screen, other, small.target(), false);
  ASSERT_EQ(painted.size(), 1u);
  EXPECT_EQ(painted[0], (Rectangle{0, 0, 640, 480}));

  Window large(1920, 1080);  // the window went full screen
  painted = painter.paint(screen, other, large.target(), false);
  ASSERT_EQ(painted.size(), 1u);
  EXPECT_EQ(painted[0], (Rectangle{0, 0, 1920, 1080}));
  EXPECT_EQ(large.at(0, 0), FramePainter::bar_colour);
  EXPECT_EQ(large.at(240, 0), colours[screen[0]]);
}

}  // namespace
}  // namespace botnim::sdl
