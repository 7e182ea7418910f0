#pragma once
// The window's size out of full screen, and the size it opens with.
namespace botnim::sdl {

struct WindowSize {
  int w = 0, h = 0;
  bool operator==(const WindowSize&) const = default;
};

// The picture at its smallest: the 320x200 screen shown at 4:3, as a CGA
// monitor showed it. It is the smallest window too, and every size the window
// opens at is a whole multiple of it.
inline constexpr WindowSize picture_at_1x{320, 240};
constexpr WindowSize picture_at(int scale) {
  return {picture_at_1x.w * scale, picture_at_1x.h * scale};
}
// The multiple a window opens at when the desktop's size is not known.
inline constexpr int unknown_desktop_scale = 2;

// The largest whole multiple of 320x240 (the picture at 1x) that leaves
// some of the usable desktop free (at least 1x).
WindowSize opening_size(int desktop_width, int desktop_height);

}  // namespace botnim::sdl
