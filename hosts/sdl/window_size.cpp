#include "hosts/sdl/window_size.h"

#include <algorithm>

namespace botnim::sdl {

WindowSize opening_size(int desktop_width, int desktop_height) {
  constexpr int shown_w = 320;
  constexpr int shown_h = 240;
  // Leave room for panels and the title bar: use at most 85% of the desktop.
  const int room_w = desktop_width * 85 / 100;
  const int room_h = desktop_height * 85 / 100;
  const int scale = std::clamp(std::min(room_w / shown_w, room_h / shown_h), 1, 8);
  return {shown_w * scale, shown_h * scale};
}

}  // namespace botnim::sdl
