/*
 * Moves pictures between packed 2-bit buffers and the screen's array of one byte a pixel.
 * make_image writes the header from which the pixel functions and apply_image work out the row
 * stride, so it has to be in place before they are used. apply_image makes its checks before it
 * touches a pixel, then expands the rows through a table built at compile time and marks the span
 * of rows that it altered.
 */
#include "machine/image_buffer.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

namespace botnim {

namespace {

// Rounds up to whole bytes: five pixels are 10 bits and take 2 bytes.
std::size_t row_bytes_for(std::uint32_t width_bits) { return (width_bits + 7u) / 8u; }

// The four colour numbers a byte of an image holds, leftmost first.
using FourPixels = std::array<std::uint8_t, 4>;
// Byte 0x1B, bits 00 01 10 11, unpacks to 0, 1, 2, 3.
constexpr std::array<FourPixels, 256> unpacked_bytes = [] {
  std::array<FourPixels, 256> table{};
  for (unsigned byte = 0; byte < 256; ++byte)
    for (unsigned column = 0; column < 4; ++column)
      table[byte][column] = static_cast<std::uint8_t>((byte >> (6 - 2 * column)) & 3u);
  return table;
}();

}  // namespace

std::uint32_t image_size(int x1, int y1, int x2, int y2) {
  // Both corners belong to the rectangle and may come in either order: x from 0 to 4, or from 4 to
  // 0, is 5 pixels.
  const auto w = static_cast<std::uint32_t>(std::abs(x2 - x1) + 1);
  const auto h = static_cast<std::uint32_t>(std::abs(y2 - y1) + 1);
  // The division comes before the multiplication because rows are padded singly: 5 x 3 pixels give
  // 4 + 17 / 8 * 3 = 10 bytes.
  return 4u + (2u * w + 7u) / 8u * h;
}

bool apply_image(CgaScreen& screen, int x, int y, const ImageBuffer& image, ImageAction action) {
  const std::uint32_t width_bits = image.width_bits();
  const std::uint32_t height = image.height();
  if (width_bits == 0 || width_bits > 16384 || height == 0 || (height & 0x8000u) != 0) return false;
  const int w = static_cast<int>(width_bits / 2);
  const int h = static_cast<int>(height);
  // An odd width in bits has no whole last pixel; a zero-pixel image draws nothing.
  if (w == 0) return false;
  // There is no clipping: an image that crosses an edge is refused whole.
  if (x < 0 || y < 0 || x + w > screen_width || y + h > screen_height) return false;
  const std::size_t row_bytes = row_bytes_for(width_bits);
  if (image.bytes.size() < 4 + row_bytes * static_cast<std::size_t>(h)) return false;

  // Writes through this array are not recorded as changes, hence the mark_changed call at the end.
  auto& pixels = screen.pixels_unmarked();
  const bool copy = action == ImageAction::copy;
  // The rows the image altered, first to last (none: first > last).
  int first_changed = h;
  int last_changed = -1;
  for (int row = 0; row < h; ++row) {
    const std::uint8_t* source = image.bytes.data() + 4 + row_bytes * static_cast<std::size_t>(row);
    std::uint8_t* target = pixels.data() + static_cast<std::size_t>(y + row) * screen_width +
                           static_cast<std::size_t>(x);
    // A byte of the image, four pixels, at a time: the sprites are drawn
    // many times a frame.
    std::uint32_t altered = 0;
    int column = 0;
    for (; column + 4 <= w; column += 4) {
      std::uint32_t value = 0;
      std::uint32_t before = 0;
      // The host's byte order does not matter: both words are loaded and stored the same way, and
      // XOR works on each byte apart.
      std::memcpy(&value, unpacked_bytes[source[column >> 2]].data(), sizeof value);
      std::memcpy(&before, target + column, sizeof before);
      if (!copy) value ^= before;
      // Under XOR this is the image's own pixels, so colour 0 alters nothing; under copy it is
      // nonzero only where the screen differs.
      altered |= value ^ before;
      std::memcpy(target + column, &value, sizeof value);
    }
    // The last byte's pixels that are part of the image.
    if (column < w) {
      const FourPixels& colours = unpacked_bytes[source[column >> 2]];
      for (; column < w; ++column) {
        std::uint8_t& pixel = target[column];
        const std::uint8_t colour = colours[static_cast<std::size_t>(column & 3)];
        const auto value = copy ? colour : static_cast<std::uint8_t>(pixel ^ colour);
        altered |= static_cast<std::uint32_t>(pixel ^ value);
        pixel = value;
      }
    }
    // Unaltered rows between two altered ones are marked too: with y = 10 and rows 2 and 5
    // altered, 4 rows from 12 on.
    if (altered != 0) {
      first_changed = std::min(first_changed, row);
      last_changed = row;
    }
  }
  if (first_changed <= last_changed)
    screen.mark_changed(y + first_changed, last_changed - first_changed + 1);
  return true;
}

ImageBuffer make_image(int width, int height, std::string name) {
  ImageBuffer image;
  image.name = std::move(name);
  image.bytes.assign(image_size(0, 0, width - 1, height - 1), 0);
  // The width in bits has to fit the 16-bit header field, so the width can be at most 32767
  // pixels.
  const auto width_bits = static_cast<std::uint16_t>(width * 2);
  const auto h = static_cast<std::uint16_t>(height);
  image.bytes[0] = static_cast<std::uint8_t>(width_bits & 0xFF);
  image.bytes[1] = static_cast<std::uint8_t>(width_bits >> 8);
  image.bytes[2] = static_cast<std::uint8_t>(h & 0xFF);
  image.bytes[3] = static_cast<std::uint8_t>(h >> 8);
  return image;
}

std::uint8_t image_pixel(const ImageBuffer& image, int x, int y) {
  const std::size_t row_bytes = row_bytes_for(image.width_bits());
  const std::size_t at =
      4 + row_bytes * static_cast<std::size_t>(y) + static_cast<std::size_t>(x >> 2);
  // Only the buffer's end is tested; an x past the width reads padding or a later row.
  if (at >= image.bytes.size()) return 0;
  return static_cast<std::uint8_t>((image.bytes[at] >> (6 - 2 * (x & 3))) & 3);
}

void set_image_pixel(ImageBuffer& image, int x, int y, std::uint8_t colour) {
  const std::size_t row_bytes = row_bytes_for(image.width_bits());
  const std::size_t at =
      4 + row_bytes * static_cast<std::size_t>(y) + static_cast<std::size_t>(x >> 2);
  if (at >= image.bytes.size()) return;
  const auto shift = static_cast<unsigned>(6 - 2 * (x & 3));
  // Clears the pixel's two bits before setting them; the mask on colour protects its neighbours.
  // For x = 5 the shift is 4, bits 5-4 of the row's second byte.
  image.bytes[at] =
      static_cast<std::uint8_t>((image.bytes[at] & ~(3u << shift)) | ((colour & 3u) << shift));
}

}  // namespace botnim
