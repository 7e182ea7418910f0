#pragma once
// The portable way to the screen: SDL's window surface, which every video
// driver gives (the display's own pixels on X11; elsewhere, on Wayland
// among them, SDL's streaming texture behind it). A surface of 32-bit
// pixels is painted in place. Any other (a 16-bit X visual) gets a 32-bit
// copy of the window's size to paint into, and only the rectangles painted
// there are converted into the surface, so a frame costs what changed in it,
// not the whole window.
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "hosts/sdl/frame_painter.h"
#include "machine/cga_screen.h"

namespace botnim::sdl {

class SurfacePresenter {
 public:
  // The presenter of an SDL window; none when SDL gives the window no surface.
  static std::unique_ptr<SurfacePresenter> attach(SDL_Window* window);
  SurfacePresenter(const SurfacePresenter&) = delete;
  SurfacePresenter& operator=(const SurfacePresenter&) = delete;
  ~SurfacePresenter();

  // The pixels to paint the next frame into, of the window's size now; empty
  // when SDL has no surface for the window at the moment.
  std::optional<PixelTarget> target();
  // Whether the target is new (the window's size changed): painted whole.
  bool fresh() const { return fresh_; }
  // The target's pixel value of a colour.
  std::uint32_t pixel(Rgb colour) const;
  // Puts the painted rectangles on the screen.
  void send(const std::vector<Rectangle>& painted);
  // Whether pixels go through a 32-bit copy (the window's are of another size).
  bool converts() const { return copy_ != nullptr; }

 private:
  explicit SurfacePresenter(SDL_Window* window) : window_(window) {}
  SDL_Window* window_ = nullptr;
  SDL_Surface* surface_ = nullptr;  // the window's, as SDL gave it for this frame
  SDL_Surface* copy_ = nullptr;     // 32-bit pixels for a surface of another kind
  bool locked_ = false;
  bool fresh_ = true;
  std::vector<SDL_Rect> rects_;
};

}  // namespace botnim::sdl
