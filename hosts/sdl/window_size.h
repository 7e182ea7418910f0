#pragma once
// The window's size out of full screen, and the size it opens with.
namespace botnim::sdl {

struct WindowSize {
  int w = 0, h = 0;
  bool operator==(const WindowSize&) const = default;
};

// The largest whole multiple of 320x240 (the picture at 1x) that leaves
// some of the usable desktop free (at least 1x).
WindowSize opening_size(int desktop_width, int desktop_height);

}  // namespace botnim::sdl
