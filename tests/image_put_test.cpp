#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "machine/services.h"
#include "machine_fixture.h"

namespace botnim {
namespace {

using testing::MachineTest;

// A w x h image whose pixel (x, y) has colour (x + y) mod 4, so every pixel
// position and every alignment within a byte is told apart.
ImageBuffer diagonal_image(int w, int h) {
  ImageBuffer image = make_image(w, h, "DIAG");
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      set_image_pixel(image, x, y, static_cast<std::uint8_t>((x + y) % 4));
  return image;
}

void fill_screen(CgaScreen& screen, std::uint8_t colour) { screen.pixels_unmarked().fill(colour); }

TEST(ImageSize, MatchesTheKindsOfTheGame) {
  struct Case {
    int w, h;
    std::uint32_t bytes;
  } cases[] = {{24, 18, 112}, {24, 27, 166},     {24, 42, 256},
               {10, 18, 58},  {320, 200, 16004}, {1, 1, 5}};
  for (const auto& c : cases) {
    EXPECT_EQ(image_size(0, 0, c.w - 1, c.h - 1), c.bytes) << c.w << "x" << c.h;
    EXPECT_EQ(image_size(c.w - 1, c.h - 1, 0, 0), c.bytes) << "corners swapped";
  }
}

class PutImageTest : public MachineTest {};

TEST_F(PutImageTest, CopyReplacesExactlyTheRectangleAtEveryAlignment) {
  const ImageBuffer arm = diagonal_image(10, 18);
  for (int x = 96; x < 100; ++x) {
    fill_screen(screen(), 1);
    put_image(x, 40, arm, ImageAction::copy);
    for (int sy = 38; sy < 60; ++sy) {
      for (int sx = x - 2; sx < x + 13; ++sx) {
        const bool inside = sx >= x && sx < x + 10 && sy >= 40 && sy < 58;
        const int expected = inside ? (sx - x + sy - 40) % 4 : 1;
        ASSERT_EQ(screen().pixel(sx, sy), expected) << "x=" << x << " at " << sx << "," << sy;
      }
    }
  }
}

TEST_F(PutImageTest, ArmAtX96LeavesColumns106And107Alone) {
  ImageBuffer arm = make_image(10, 18, "ARMS_A.BIN");
  for (int y = 0; y < 18; ++y)
    for (int x = 0; x < 12; ++x) set_image_pixel(arm, x, y, 3);  // also the two padding pixels
  fill_screen(screen(), 2);
  put_image(96, 20, arm, ImageAction::copy);
  for (int y = 20; y < 38; ++y) {
    EXPECT_EQ(screen().pixel(105, y), 3);
    EXPECT_EQ(screen().pixel(106, y), 2);
    EXPECT_EQ(screen().pixel(107, y), 2);
  }
}

TEST_F(PutImageTest, XorCombinesAndTwiceRestores) {
  const ImageBuffer image = diagonal_image(24, 42);
  for (int y = 0; y < screen_height; ++y)
    for (int x = 0; x < screen_width; ++x)
      screen().set_pixel(x, y, static_cast<std::uint8_t>((x * 7 + y) % 4));
  const CgaScreen::Pixels before = screen().pixels();
  put_image(61, 30, image, ImageAction::exclusive_or);
  EXPECT_EQ(screen().pixel(61 + 5, 30 + 2), ((5 + 2) % 4) ^ ((66 * 7 + 32) % 4));
  EXPECT_EQ(screen().pixel(60, 30), before[30 * 320 + 60]);  // left of the rectangle
  put_image(61, 30, image, ImageAction::exclusive_or);
  EXPECT_EQ(screen().pixels(), before);
}

TEST_F(PutImageTest, NothingIsDrawnUnlessTheWholeRectangleIsOnScreen) {
  const ImageBuffer head = diagonal_image(24, 18);
  struct Case {
    int x, y;
    bool drawn;
  } cases[] = {{0, 0, true},   {296, 182, true}, {297, 0, false},  {0, 183, false},
               {-1, 0, false}, {0, -1, false},   {296, 183, false}};
  for (const auto& c : cases) {
    fill_screen(screen(), 1);
    clear_trace();
    put_image(c.x, c.y, head, ImageAction::copy);
    const auto drawn = events_starting("image");
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0], "image DIAG " + std::to_string(c.x) + " " + std::to_string(c.y) +
                            (c.drawn ? " copy drawn" : " copy skipped"));
    int changed = 0;
    for (auto p : screen().pixels()) changed += p != 1;
    EXPECT_EQ(changed > 0, c.drawn) << c.x << "," << c.y;
  }
}

TEST_F(PutImageTest, InvalidOrLyingHeadersDrawNothing) {
  auto with_header = [](std::uint16_t width_bits, std::uint16_t height, std::size_t size) {
    ImageBuffer image;
    image.name = "BAD";
    image.bytes.assign(std::max<std::size_t>(size, 4), 0xFF);
    image.bytes[0] = static_cast<std::uint8_t>(width_bits & 0xFF);
    image.bytes[1] = static_cast<std::uint8_t>(width_bits >> 8);
    image.bytes[2] = static_cast<std::uint8_t>(height & 0xFF);
    image.bytes[3] = static_cast<std::uint8_t>(height >> 8);
    image.bytes.resize(size);
    return image;
  };
  const ImageBuffer cases[] = {
      with_header(0, 18, 112),       // no width
      with_header(48, 0, 112),       // no height
      with_header(16386, 1, 4000),   // wider than 16384 bits
      with_header(48, 0x8012, 112),  // top bit of the height set
      with_header(48, 19, 112),      // promises one row more than the buffer holds
      with_header(640, 200, 16003),  // a screen one byte short
      with_header(48, 18, 3),        // shorter than a header
  };
  for (const auto& image : cases) {
    fill_screen(screen(), 1);
    put_image(0, 0, image, ImageAction::copy);
    for (auto p : screen().pixels()) ASSERT_EQ(p, 1);
  }
}

TEST_F(PutImageTest, OnlyDrawsThatAlterPixelsCountAsChanges) {
  // The window presents a new frame only when the change count moves.
  ASSERT_EQ(enter_graphics_mode(), 1);
  const ImageBuffer head = diagonal_image(24, 18);
  put_image(40, 40, head, ImageAction::copy);
  const auto after_first = screen().change_count();
  put_image(40, 40, head, ImageAction::copy);                      // the same pixels again
  put_image(300, 190, head, ImageAction::copy);                    // skipped: off the screen
  put_image(0, 0, make_image(24, 18), ImageAction::exclusive_or);  // xor with colour 0
  EXPECT_EQ(screen().change_count(), after_first);
  put_image(41, 40, head, ImageAction::copy);
  EXPECT_GT(screen().change_count(), after_first);
  const auto after_move = screen().change_count();
  set_text_position(1, 1);
  print_text("A");
  EXPECT_GT(screen().change_count(), after_move);
  const auto after_text = screen().change_count();
  set_text_position(1, 1);
  print_text("A");
  EXPECT_EQ(screen().change_count(), after_text);
}

TEST_F(PutImageTest, OnlyTheRowsAnImageAltersCountAsChanged) {
  // The window looks for changes only in rows marked changed since its last
  // frame: a row the image altered must be marked, one it left as it was
  // need not be. A pixel in a whole byte of the image and one in its last,
  // part-filled byte (10 pixels: two bytes and two pixels), with either
  // action.
  ASSERT_EQ(enter_graphics_mode(), 1);
  const ImageBuffer arm = diagonal_image(10, 18);
  const struct Case {
    int row, column;
    ImageAction action;
  } cases[] = {{0, 0, ImageAction::copy},          {9, 5, ImageAction::copy},
               {17, 9, ImageAction::copy},         {4, 8, ImageAction::copy},
               {12, 3, ImageAction::exclusive_or}, {6, 9, ImageAction::exclusive_or}};
  for (const Case& c : cases) {
    fill_screen(screen(), 0);
    put_image(96, 40, arm, ImageAction::copy);
    // Unmarked: as if the screen had held this all along.
    const auto at = static_cast<std::size_t>((40 + c.row) * screen_width + 96 + c.column);
    screen().pixels_unmarked()[at] ^= 2;
    const CgaScreen::Pixels before = screen().pixels();
    std::array<std::uint64_t, screen_height> counts{};
    for (int y = 0; y < screen_height; ++y)
      counts[static_cast<std::size_t>(y)] = screen().row_change_count(y);
    if (c.action == ImageAction::copy) {
      put_image(96, 40, arm, ImageAction::copy);
      EXPECT_EQ(screen().pixels()[at], before[at] ^ 2) << c.row << "," << c.column;
    } else {
      // Colour 0 everywhere but the one pixel: only that pixel's row changes.
      ImageBuffer one = make_image(10, 18);
      set_image_pixel(one, c.column, c.row, 1);
      put_image(96, 40, one, ImageAction::exclusive_or);
      EXPECT_EQ(screen().pixels()[at], before[at] ^ 1) << c.row << "," << c.column;
    }
    for (int y = 0; y < screen_height; ++y) {
      const auto now = screen().row_change_count(y);
      if (y == 40 + c.row)
        EXPECT_GT(now, counts[static_cast<std::size_t>(y)]) << c.row << "," << c.column;
      else
        EXPECT_EQ(now, counts[static_cast<std::size_t>(y)])
            << "row " << y << " for " << c.row << "," << c.column;
    }
  }
}

TEST_F(PutImageTest, FullScreenImageFillsTheScreen) {
  ImageBuffer background = make_image(320, 200, "SCREEN.BIN");
  for (std::size_t i = 4; i < background.bytes.size(); ++i) background.bytes[i] = 0xE4;  // 3,2,1,0
  put_image(0, 0, background, ImageAction::copy);
  for (int y = 0; y < 200; y += 37)
    for (int x = 0; x < 320; ++x) ASSERT_EQ(screen().pixel(x, y), 3 - (x % 4));
}

}  // namespace
}  // namespace botnim
