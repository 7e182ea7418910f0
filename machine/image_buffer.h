#pragma once
// The picture format of the image files and of memory: a 4-byte header
// (width in bits, height; little-endian) and then the rows, top first, each
// starting on a fresh byte, four 2-bit pixels to a byte, leftmost in bits 7-6.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "machine/cga_screen.h"

namespace botnim {

// How put_image combines the image with the screen. The values are those of
// the original graphics library. ("xor" itself is a reserved word in C++.)
enum class ImageAction : int { copy = 3, exclusive_or = 4 };

struct ImageBuffer {
  std::vector<std::uint8_t> bytes;  // the whole buffer, header included
  std::string name;                 // the file it came from, for traces

  std::uint16_t width_bits() const { return header_word(0); }
  std::uint16_t height() const { return header_word(2); }

 private:
  std::uint16_t header_word(std::size_t at) const {
    if (bytes.size() < at + 2) return 0;
    return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
  }
};

// Bytes of a buffer holding the rectangle (x1, y1)-(x2, y2) in the four-colour
// mode: 4 + floor((2w + 7) / 8) * h.
std::uint32_t image_size(int x1, int y1, int x2, int y2);

// Applies the buffer to the screen with its top-left pixel at (x, y). Returns
// false, changing nothing, when the header is invalid, the rectangle is not
// wholly on the screen, or the header promises more bytes than the buffer has.
bool apply_image(CgaScreen& screen, int x, int y, const ImageBuffer& image, ImageAction action);

// A fresh buffer of w x h pixels, all colour 0, with its header filled in.
ImageBuffer make_image(int width, int height, std::string name = {});
// Pixel access on a buffer of valid header; used by tools and tests.
std::uint8_t image_pixel(const ImageBuffer& image, int x, int y);
void set_image_pixel(ImageBuffer& image, int x, int y, std::uint8_t colour);

}  // namespace botnim
