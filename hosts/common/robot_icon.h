#pragma once
// The program's icon: a botling's head (the first head picture) centred on a
// square, each screen pixel 1.2 times taller than wide as on the CGA screen,
// colour 0 transparent. Drawn for the window (SDL_SetWindowIcon) and, by the
// sprite tool at build time, as the desktop's PNG icons.
#include <array>
#include <cstdint>
#include <vector>

#include "machine/cga_screen.h"
#include "machine/image_buffer.h"

namespace botnim::host {

// size x size pixels, 4 bytes each (R, G, B, alpha), rows top first; empty
// when the picture is not a valid image.
std::vector<std::uint8_t> robot_icon_rgba(const ImageBuffer& head, int size,
                                          const std::array<Rgb, 4>& colours);

// Colours 1-3 of the icon: the first palette (cyan, magenta, white).
std::array<Rgb, 4> robot_icon_colours();

}  // namespace botnim::host
