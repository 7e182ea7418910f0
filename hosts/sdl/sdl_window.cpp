#include "hosts/sdl/sdl_window.h"

#include <string_view>

#include "hosts/sdl/letterbox.h"
#include "hosts/sdl/quiet_stderr.h"
#include "hosts/sdl/title_message.h"
#include "hosts/sdl/window_icon.h"
#include "hosts/sdl/x11_presenter.h"

namespace botnim::sdl {

namespace {

// SDL falls back to drivers that show nothing (offscreen, dummy) when there
// is no display; they count as a display only when asked for by name, as
// tests do with SDL_VIDEODRIVER.
bool real_display_driver() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver) return false;
  const std::string_view name(driver);
  if (name != "offscreen" && name != "dummy" && name != "evdev") return true;
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  return asked && SDL_strcasecmp(asked, driver) == 0;
}

}  // namespace

SdlWindow::SdlWindow() = default;

SdlWindow::~SdlWindow() { close(); }

bool SdlWindow::open(const WindowExtras& extras, const std::filesystem::path& game_directory) {
  // The window handles SIGINT and SIGTERM itself (stop_signals.h).
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Alt+Tab away from a full screen must not minimise the game.
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  {
    QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  }
  video_started_ = true;
  if (!real_display_driver()) {
    close();
    return false;
  }
  // On X11 the window surface is the display's own pixels, of which only the
  // rectangles that changed are sent, instead of a texture redrawn whole
  // through OpenGL for every frame (without a GPU, milliseconds a frame).
  // Other drivers (Wayland) have no pixels of their own: SDL's texture behind
  // the surface is their only way to the screen.
  if (std::string_view(SDL_GetCurrentVideoDriver()) == "x11")
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");

  WindowSize size = picture_at(unknown_desktop_scale);
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0) size = opening_size(usable.w, usable.h);
  if (extras.size && SDL_GetDisplayUsableBounds(0, &usable) == 0 &&
      fits_desktop(*extras.size, usable.w, usable.h))
    size = *extras.size;
  if (extras.scale) size = picture_at(*extras.scale);
  windowed_size_ = size;
  painter_.set_whole_pixels(extras.integer_scale);
  window_ = SDL_CreateWindow(
      window_title_text(false, "").c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.w,
      size.h,
      SDL_WINDOW_RESIZABLE |
          (extras.full_screen ? Uint32{SDL_WINDOW_FULLSCREEN_DESKTOP} : Uint32{0}));
  if (window_) x11_ = X11Presenter::attach(window_);
  if (window_ && !x11_) surface_ = SurfacePresenter::attach(window_);
  if (!x11_ && !surface_) {
    close();
    return false;
  }
  SDL_SetWindowMinimumSize(window_, picture_at_1x.w, picture_at_1x.h);
  set_window_icon(window_, game_directory);
  SDL_StartTextInput();
  return true;
}

std::optional<WindowState> SdlWindow::close() {
  std::optional<WindowState> state;
  if (window_) state = window_state_of(window_, windowed_size_);
  x11_.reset();
  if (window_) SDL_DestroyWindow(window_);
  surface_.reset();
  window_ = nullptr;
  if (video_started_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  video_started_ = false;
  return state;
}

void SdlWindow::toggle_full_screen() {
  if (!window_) return;
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  if (!full) SDL_GetWindowSize(window_, &windowed_size_.w, &windowed_size_.h);
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void SdlWindow::set_title(const std::string& title) {
  if (window_) SDL_SetWindowTitle(window_, title.c_str());
}

bool SdlWindow::ready_to_paint(virtual_time::Nanoseconds wall) {
  return window_ && !(x11_ && x11_->busy(wall));
}

void SdlWindow::paint(const CgaScreen& screen, const host::Frame& frame,
                      virtual_time::Nanoseconds wall) {
  if (!window_) return;
  const auto rgb = screen.colours();
  std::array<std::uint32_t, 4> colours{};
  if (x11_) {
    if (const auto target = x11_->target()) {
      for (std::size_t i = 0; i < 4; ++i) colours[i] = x11_->pixel(rgb[i]);
      x11_->send(painter_.paint(screen.pixels(), colours, *target, frame, x11_->fresh()), wall);
      return;
    }
    // No shared image could be had (at a new size): SDL's surface from now
    // on, painted whole since it is new to the painter.
    x11_.reset();
  }
  if (!surface_) {
    surface_ = SurfacePresenter::attach(window_);
    if (!surface_) return;
  }
  const auto target = surface_->target();
  if (!target) return;
  for (std::size_t i = 0; i < 4; ++i) colours[i] = surface_->pixel(rgb[i]);
  surface_->send(painter_.paint(screen.pixels(), colours, *target, frame, surface_->fresh()));
}

}  // namespace botnim::sdl
