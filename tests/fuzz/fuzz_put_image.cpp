// put_image with arbitrary buffers, positions and actions. The screen starts
// from a pattern taken from the input; afterwards every pixel is compared with
// what the draw may do: a skipped draw changes nothing, a drawn one changes
// only its rectangle and there gives exactly the image's pixels (copy) or the
// old pixels XOR the image's (exclusive_or). The buffer is given exactly the
// input's bytes, so AddressSanitizer stops any read past its end.
#include <cstdint>
#include <vector>

#include "fuzz_support.h"

namespace {

using namespace botnim;

// The pixel at (x, y) of a buffer whose rows hold `row_bytes` bytes.
std::uint8_t buffer_pixel(const std::vector<std::uint8_t>& bytes, std::size_t row_bytes, int x,
                          int y) {
  const std::size_t at =
      4 + row_bytes * static_cast<std::size_t>(y) + static_cast<std::size_t>(x / 4);
  return static_cast<std::uint8_t>((bytes[at] >> (6 - 2 * (x % 4))) & 3);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput in(data, size);
  Machine& m = fuzz::fuzz_machine();
  if (m.mode() != Machine::Mode::cga) enter_graphics_mode();

  // Position: small offsets around the screen, so that edges are hit often,
  // or any 16-bit value.
  const std::uint8_t placement = in.byte();
  int x = static_cast<std::int16_t>(in.word());
  int y = static_cast<std::int16_t>(in.word());
  if (placement & 1) {
    x = x % 340 - 10;
    y = y % 220 - 10;
  }
  const ImageAction action = (placement & 2) ? ImageAction::exclusive_or : ImageAction::copy;
  const std::uint8_t pattern = in.byte();

  ImageBuffer image;
  const auto rest = in.rest();
  image.bytes.assign(rest.begin(), rest.end());
  image.name = "FUZZ.BIN";

  CgaScreen& screen = m.screen();
  auto& pixels = screen.pixels_unmarked();
  for (std::size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = static_cast<std::uint8_t>((i * 7 + pattern + i / screen_width) & 3);
  const CgaScreen::Pixels before = pixels;

  put_image(x, y, image, action);

  // When a draw is allowed to happen: a sane header, the whole rectangle on
  // the screen and every row the header promises present in the buffer.
  const std::uint32_t width_bits = image.width_bits();
  const std::uint32_t height = image.height();
  const int w = static_cast<int>(width_bits / 2);
  const int h = static_cast<int>(height);
  const std::size_t row_bytes = (width_bits + 7) / 8;
  const bool drawable = image.bytes.size() >= 4 && width_bits != 0 && width_bits <= 16384 &&
                        height != 0 && (height & 0x8000u) == 0 && w > 0 && x >= 0 && y >= 0 &&
                        x + w <= screen_width && y + h <= screen_height &&
                        image.bytes.size() >= 4 + row_bytes * height;

  const auto& after = screen.pixels();
  for (int py = 0; py < screen_height; ++py) {
    for (int px = 0; px < screen_width; ++px) {
      const std::size_t i = static_cast<std::size_t>(py * screen_width + px);
      const bool inside = drawable && px >= x && px < x + w && py >= y && py < y + h;
      if (!inside) {
        fuzz::check(after[i] == before[i], "a pixel outside the image's rectangle changed");
        continue;
      }
      const std::uint8_t source = buffer_pixel(image.bytes, row_bytes, px - x, py - y);
      const std::uint8_t expected =
          action == ImageAction::copy ? source : static_cast<std::uint8_t>(before[i] ^ source);
      fuzz::check(after[i] == expected, "a pixel inside the rectangle has the wrong colour");
    }
  }

  // XOR is its own inverse: a second exclusive_or draw restores the screen.
  if (action == ImageAction::exclusive_or) {
    put_image(x, y, image, action);
    fuzz::check(screen.pixels() == before, "drawing twice with xor did not restore the screen");
  }
  return 0;
}
