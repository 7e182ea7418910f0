#include "hosts/sdl/window_size.h"

#include <algorithm>

namespace botnim::sdl {

WindowSize opening_size(int desktop_width, int desktop_height) {
  // Leave room for panels and the title bar: use at most 85% of the desktop.
  const int room_w = desktop_width * 85 / 100;
  const int room_h = desktop_height * 85 / 100;
  const int scale = std::clamp(std::min(room_w / picture_at_1x.w, room_h / picture_at_1x.h), 1, 8);
  return picture_at(scale);
}

}  // namespace botnim::sdl
