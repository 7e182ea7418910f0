#pragma once
// A rectangle of pixels: of the screen, of a window, of a canvas.
namespace botnim::host {

struct Rectangle {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const Rectangle&) const = default;
};

}  // namespace botnim::host
