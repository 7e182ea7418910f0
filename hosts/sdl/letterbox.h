#pragma once
// Where the 320x200 screen goes in a window: shown at 4:3, as a CGA picture
// filled a monitor (each pixel 1.2 times taller than wide), as large as fits,
// centred, with black bars on the remaining sides.
#include "hosts/common/rectangle.h"

namespace botnim::sdl {

using host::Rectangle;

// The picture's place in an output of width x height pixels.
Rectangle letterbox(int width, int height);

// The same with every screen pixel a whole number of output pixels wide and
// tall: the largest such picture whose shape is within an eighth of 4:3 (each
// pixel 1.2 times taller than wide), or the nearest shape when none is; at
// least one output pixel a screen pixel, cut at the output's edges if the
// output is smaller than the screen.
Rectangle whole_pixel_letterbox(int width, int height);

}  // namespace botnim::sdl
