#include "hosts/sdl/letterbox.h"

#include <algorithm>

namespace botnim::sdl {

namespace {
constexpr int aspect_w = 4;
constexpr int aspect_h = 3;
constexpr int shown_w = 320;  // the picture at 1x: 320 by 240
constexpr int shown_h = 240;
}  // namespace

Rectangle letterbox(int width, int height) {
  if (width <= 0 || height <= 0) return {};
  // Long long: a very large output must not overflow the products.
  long long w = width;
  long long h = w * aspect_h / aspect_w;
  if (h > height) {
    h = height;
    w = h * aspect_w / aspect_h;
  }
  w = std::max(1LL, w);
  h = std::max(1LL, h);
  const int iw = static_cast<int>(w);
  const int ih = static_cast<int>(h);
  return {(width - iw) / 2, (height - ih) / 2, iw, ih};
}

WindowSize opening_size(int desktop_width, int desktop_height) {
  // Leave room for panels and the title bar: use at most 85% of the desktop.
  const int room_w = desktop_width * 85 / 100;
  const int room_h = desktop_height * 85 / 100;
  int scale = std::min(room_w / shown_w, room_h / shown_h);
  scale = std::clamp(scale, 1, 8);
  return {shown_w * scale, shown_h * scale};
}

}  // namespace botnim::sdl
