// Painting the screen's frames into the window's pixels, only what changed.
#include <gtest/gtest.h>

#include <vector>

#include "hosts/common/frame_pipeline.h"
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

void draw_pattern(CgaScreen& screen) {
  for (int y = 0; y < screen_height; ++y)
    for (int x = 0; x < screen_width; ++x)
      screen.set_pixel(x, y, static_cast<std::uint8_t>((x / 3 + y) & 3));
}

void flip(CgaScreen& screen, int x, int y, std::uint8_t bits) {
  screen.set_pixel(x, y, static_cast<std::uint8_t>(screen.pixel(x, y) ^ bits));
}

host::Frame whole_frame() {
  host::Frame frame;
  frame.whole = true;
  frame.changed.push_back({0, 0, screen_width, screen_height});
  return frame;
}

// Every pixel of the window as a fresh full paint leaves it.
std::vector<std::uint32_t> painted_afresh(const CgaScreen& screen, int w, int h) {
  Window window(w, h);
  FramePainter painter;
  painter.paint(screen.pixels(), colours, window.target(), whole_frame(), true);
  return window.pixels;
}

TEST(SdlFramePainter, FullPaintScalesSharplyIntoTheLetterboxWithBlackBars) {
  CgaScreen screen;
  draw_pattern(screen);
  Window window(1000, 600, 3);  // wider than 4:3, and a pitch wider than the window
  FramePainter painter;
  const auto painted =
      painter.paint(screen.pixels(), colours, window.target(), whole_frame(), false);
  ASSERT_EQ(painted.size(), 1u);
  EXPECT_EQ(painted[0], (Rectangle{0, 0, 1000, 600}));
  const Rectangle place = letterbox(1000, 600);  // 800 x 600 at x = 100
  for (int y = 0; y < 600; ++y) {
    for (int x = 0; x < 1000; ++x) {
      const bool inside = x >= place.x && x < place.x + place.w;
      // Each screen pixel is 2.5 window pixels wide and 3 tall.
      const std::uint32_t expected =
          inside ? colours[screen.pixel((x - place.x) * 2 / 5, y / 3)] : FramePainter::bar_colour;
      ASSERT_EQ(window.at(x, y), expected) << x << "," << y;
    }
  }
  // The padding beyond each row is never written.
  EXPECT_EQ(window.pixels[1000], 0xDEADBEEFu);
}

TEST(SdlFramePainter, AFramesChangesArePaintedAloneAndMatchAFullPaint) {
  CgaScreen screen;
  draw_pattern(screen);
  Window window(960, 720);
  host::FramePipeline frames;
  FramePainter painter;
  painter.paint(screen.pixels(), colours, window.target(), frames.take(screen, 0), false);

  // A head redrawn at the edge of two bands, and one pixel at the far corner.
  for (int y = 5; y < 23; ++y)
    for (int x = 100; x < 124; ++x) flip(screen, x, y, 1);
  flip(screen, 319, 199, 2);
  const auto painted =
      painter.paint(screen.pixels(), colours, window.target(), frames.take(screen, 1), false);
  // The head's screen rectangle (3 window pixels a column, 3.6 rows a row),
  // the corner pixel's band.
  ASSERT_EQ(painted.size(), 2u);
  EXPECT_EQ(painted[0], (Rectangle{300, 0, 72, 87}));
  EXPECT_EQ(painted[1], (Rectangle{957, 692, 3, 28}));  // rows 192-199 are 3.6 tall
  EXPECT_EQ(window.pixels, painted_afresh(screen, 960, 720));
  // A frame with nothing changed paints nothing.
  EXPECT_TRUE(
      painter.paint(screen.pixels(), colours, window.target(), frames.take(screen, 2), false)
          .empty());
}

TEST(SdlFramePainter, NewColoursANewSizeOrAFreshTargetRepaintEverything) {
  CgaScreen screen;
  draw_pattern(screen);
  host::FramePipeline frames;
  Window small(640, 480);
  FramePainter painter;
  painter.paint(screen.pixels(), colours, small.target(), frames.take(screen, 0), false);
  auto other = colours;
  other[1] = 0xFF00FFFF;  // another pixel format's value
  const host::Frame nothing_changed = frames.take(screen, 1);
  auto painted = painter.paint(screen.pixels(), other, small.target(), nothing_changed, false);
  ASSERT_EQ(painted.size(), 1u);
  EXPECT_EQ(painted[0], (Rectangle{0, 0, 640, 480}));
  // A new shared image of the same size.
  painted = painter.paint(screen.pixels(), other, small.target(), nothing_changed, true);
  ASSERT_EQ(painted.size(), 1u);

  Window large(1920, 1080);  // the window went full screen
  painted = painter.paint(screen.pixels(), other, large.target(), nothing_changed, false);
  ASSERT_EQ(painted.size(), 1u);
  EXPECT_EQ(painted[0], (Rectangle{0, 0, 1920, 1080}));
  EXPECT_EQ(large.at(0, 0), FramePainter::bar_colour);
  EXPECT_EQ(large.at(240, 0), colours[screen.pixel(0, 0)]);
}

}  // namespace
}  // namespace botnim::sdl
