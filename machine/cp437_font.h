#pragma once
// The PC's 8x8 code page 437 glyphs, one byte per row, leftmost pixel in
// bit 7. The table is generated at build time from Debian's console fonts.
#include <array>
#include <cstdint>

namespace botnim {

extern const std::array<std::array<std::uint8_t, 8>, 256> cp437_font;

}  // namespace botnim
