#include "machine/cga_screen.h"

namespace botnim {

const std::array<Rgb, 16> cga_colours = {{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0xAA},
    {0x00, 0xAA, 0x00},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00},
    {0xAA, 0x00, 0xAA},
    {0xAA, 0x55, 0x00},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xFF},
    {0x55, 0xFF, 0x55},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55},
    {0xFF, 0x55, 0xFF},
    {0xFF, 0xFF, 0x55},
    {0xFF, 0xFF, 0xFF},
}};

const std::array<std::array<Rgb, 3>, 4> cga_palettes = {{
    {{cga_colours[2], cga_colours[4], cga_colours[6]}},     // green, red, brown
    {{cga_colours[3], cga_colours[5], cga_colours[7]}},     // cyan, magenta, light grey
    {{cga_colours[10], cga_colours[12], cga_colours[14]}},  // light green, light red, yellow
    {{cga_colours[11], cga_colours[13], cga_colours[15]}},  // light cyan, light magenta, white
}};

std::array<Rgb, 4> CgaScreen::colours() const {
  const auto& fixed = cga_palettes[static_cast<std::size_t>(palette_ & 3)];
  return {cga_colours[static_cast<std::size_t>(background_)], fixed[0], fixed[1], fixed[2]};
}

}  // namespace botnim
