// The window's frames: the screen model painted into the window's pixels
// and sent, only what changed and at most once a display refresh.
#include <algorithm>

#include "hosts/sdl/letterbox.h"
#include "hosts/sdl/sdl_backend.h"
#include "hosts/sdl/x11_presenter.h"

namespace botnim::sdl {

namespace {

std::uint32_t argb(Rgb c) {
  return 0xFF000000u | (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | std::uint32_t{c.b};
}

}  // namespace

void SdlBackend::present() {
  if (!window_ || !machine_) return;
  const CgaScreen& screen = machine_->screen();
  const virtual_time::Nanoseconds wall = wall_now();
  if (!frames_.due(screen, wall)) return;
  const auto rgb = screen.colours();
  std::array<std::uint32_t, 4> colours{};

  if (x11_) {
    // The server still reads the last frame: its completion wakes the
    // window, and this frame goes then.
    if (x11_->busy(wall)) return;
    if (const auto target = x11_->target()) {
      for (std::size_t i = 0; i < 4; ++i) colours[i] = x11_->pixel(rgb[i]);
      const bool fresh = x11_->fresh();
      const host::Frame frame = frames_.take(screen, wall);
      x11_->send(painter_.paint(screen.pixels(), colours, *target, frame, fresh), wall);
      return;
    }
    // No shared image could be had (at a new size): SDL's surface from now on.
    x11_.reset();
    frames_.redraw();
  }

  // Asked for at every frame: SDL makes a new one after a change of size
  // and hands back the same one otherwise.
  surface_ = SDL_GetWindowSurface(window_);
  if (!surface_) return;
  const host::Frame frame = frames_.take(screen, wall);
  if (surface_->format->BytesPerPixel != 4) {
    paint_unusual_surface();
    return;
  }
  for (std::size_t i = 0; i < 4; ++i)
    colours[i] = SDL_MapRGB(surface_->format, rgb[i].r, rgb[i].g, rgb[i].b);
  if (SDL_MUSTLOCK(surface_)) SDL_LockSurface(surface_);
  const PixelTarget target{static_cast<std::uint32_t*>(surface_->pixels), surface_->pitch / 4,
                           surface_->w, surface_->h};
  const std::vector<Rectangle> painted =
      painter_.paint(screen.pixels(), colours, target, frame, false);
  if (SDL_MUSTLOCK(surface_)) SDL_UnlockSurface(surface_);
  if (painted.empty()) return;
  std::vector<SDL_Rect> rects;
  rects.reserve(painted.size());
  for (const Rectangle& r : painted) rects.push_back({r.x, r.y, r.w, r.h});
  SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
}

// A window surface that is not of 32 bits: SDL converts and scales the
// whole picture.
void SdlBackend::paint_unusual_surface() {
  const CgaScreen& screen = machine_->screen();
  const auto colours = screen.colours();
  const std::uint32_t lookup[4] = {argb(colours[0]), argb(colours[1]), argb(colours[2]),
                                   argb(colours[3])};
  const auto& pixels = screen.pixels();
  for (std::size_t i = 0; i < pixels.size(); ++i) frame_[i] = lookup[pixels[i] & 3];
  SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormatFrom(
      frame_.data(), screen_width, screen_height, 32, screen_width * 4, SDL_PIXELFORMAT_ARGB8888);
  if (!picture) return;
  const Rectangle place = letterbox(surface_->w, surface_->h);
  SDL_Rect target{place.x, place.y, place.w, place.h};
  SDL_FillRect(surface_, nullptr, SDL_MapRGB(surface_->format, 0, 0, 0));
  SDL_BlitScaled(picture, nullptr, surface_, &target);
  SDL_FreeSurface(picture);
  SDL_UpdateWindowSurface(window_);
}

}  // namespace botnim::sdl
