#include "hosts/sdl/surface_presenter.h"

namespace botnim::sdl {

std::unique_ptr<SurfacePresenter> SurfacePresenter::attach(SDL_Window* window) {
  if (!window || !SDL_GetWindowSurface(window)) return nullptr;
  return std::unique_ptr<SurfacePresenter>(new SurfacePresenter(window));
}

SurfacePresenter::~SurfacePresenter() {
  if (locked_) SDL_UnlockSurface(surface_);
  if (copy_) SDL_FreeSurface(copy_);
}

std::optional<PixelTarget> SurfacePresenter::target() {
  // Asked for at every frame: SDL makes a new one after a change of size and
  // hands back the same one otherwise.
  surface_ = SDL_GetWindowSurface(window_);
  if (!surface_) return std::nullopt;
  if (surface_->format->BytesPerPixel == 4) {
    if (copy_) {
      SDL_FreeSurface(copy_);
      copy_ = nullptr;
      fresh_ = true;
    }
    if (SDL_MUSTLOCK(surface_)) locked_ = SDL_LockSurface(surface_) == 0;
    return PixelTarget{static_cast<std::uint32_t*>(surface_->pixels), surface_->pitch / 4,
                       surface_->w, surface_->h};
  }
  if (!copy_ || copy_->w != surface_->w || copy_->h != surface_->h) {
    if (copy_) SDL_FreeSurface(copy_);
    copy_ = SDL_CreateRGBSurfaceWithFormat(0, surface_->w, surface_->h, 32, SDL_PIXELFORMAT_RGB888);
    if (!copy_) return std::nullopt;
    SDL_SetSurfaceBlendMode(copy_, SDL_BLENDMODE_NONE);
    fresh_ = true;
  }
  return PixelTarget{static_cast<std::uint32_t*>(copy_->pixels), copy_->pitch / 4, copy_->w,
                     copy_->h};
}

std::uint32_t SurfacePresenter::pixel(Rgb colour) const {
  const SDL_PixelFormat* format = copy_ ? copy_->format : surface_->format;
  return SDL_MapRGB(format, colour.r, colour.g, colour.b);
}

void SurfacePresenter::send(const std::vector<Rectangle>& painted) {
  fresh_ = false;
  if (locked_) {
    SDL_UnlockSurface(surface_);
    locked_ = false;
  }
  if (painted.empty()) return;
  rects_.clear();
  for (const Rectangle& r : painted) {
    SDL_Rect rect{r.x, r.y, r.w, r.h};
    // Converted into the surface's pixels, one rectangle at a time.
    if (copy_) {
      SDL_Rect into = rect;
      SDL_BlitSurface(copy_, &rect, surface_, &into);
    }
    rects_.push_back(rect);
  }
  SDL_UpdateWindowSurfaceRects(window_, rects_.data(), static_cast<int>(rects_.size()));
}

}  // namespace botnim::sdl
