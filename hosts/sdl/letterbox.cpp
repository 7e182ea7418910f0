#include "hosts/sdl/letterbox.h"

#include <algorithm>
#include <cmath>

#include "hosts/sdl/window_size.h"
#include "machine/cga_screen.h"

namespace botnim::sdl {

namespace {
// The picture's shape.
constexpr int aspect_w = picture_at_1x.w;
constexpr int aspect_h = picture_at_1x.h;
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

Rectangle whole_pixel_letterbox(int width, int height) {
  if (width <= 0 || height <= 0) return {};
  constexpr int screen_w = screen_width;
  constexpr int screen_h = screen_height;
  const int most_across = std::max(1, width / screen_w);
  const int most_down = std::max(1, height / screen_h);
  constexpr double wanted = 1.2;  // a pixel's height over its width
  int best_a = 1, best_b = 1;
  bool best_close = false;
  double best_error = 1e9;
  for (int a = 1; a <= most_across; ++a) {
    for (int b = 1; b <= most_down; ++b) {
      const double error = std::abs(static_cast<double>(b) / a - wanted) / wanted;
      const bool close = error <= 0.125;
      const bool better =
          close != best_close ? close
          : close ? (a * b > best_a * best_b || (a * b == best_a * best_b && error < best_error))
                  : (error < best_error || (error == best_error && a * b > best_a * best_b));
      if (better) {
        best_a = a;
        best_b = b;
        best_close = close;
        best_error = error;
      }
    }
  }
  const int w = screen_w * best_a;
  const int h = screen_h * best_b;
  return {(width - w) / 2, (height - h) / 2, w, h};
}

}  // namespace botnim::sdl
