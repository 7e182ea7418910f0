#pragma once
// The window itself: SDL's video, the window and its picture. The picture
// goes straight into the window's pixels (frame_painter.h), without a
// renderer: only the frames the pipeline says are due, and only what changed
// in them, are painted and sent, on X11 from memory shared with the server
// (x11_presenter.h) when the server shares it, elsewhere into SDL's window
// surface (surface_presenter.h).
#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hosts/common/frame_pipeline.h"
#include "hosts/sdl/frame_painter.h"
#include "hosts/sdl/surface_presenter.h"
#include "hosts/sdl/window_extras.h"
#include "hosts/sdl/window_size.h"
#include "hosts/sdl/window_state.h"
#include "machine/cga_screen.h"
#include "machine/virtual_time.h"

namespace botnim::sdl {

class X11Presenter;

class SdlWindow {
 public:
  SdlWindow();
  ~SdlWindow();
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  // Starts SDL's video and opens the window as `extras` say, with the icon
  // drawn from `game_directory`. False when there is no real display.
  bool open(const WindowExtras& extras, const std::filesystem::path& game_directory);
  // Closes the window and SDL's video. Gives the window's size and
  // full-screen state as it closed, if one was open.
  std::optional<WindowState> close();
  bool is_open() const { return window_ != nullptr; }

  // Whether a frame can go at wall time `wall` (the X server may still be
  // reading the last one; its completion ends the next nap).
  bool ready_to_paint(virtual_time::Nanoseconds wall);
  // Paints `frame` of `screen` and sends it to the display.
  void paint(const CgaScreen& screen, const host::Frame& frame, virtual_time::Nanoseconds wall);
  void toggle_full_screen();
  void set_title(const std::string& title);

  // The presenter through X11 shared memory, which also sleeps the window's
  // naps on the display's connection; none elsewhere.
  X11Presenter* x11() { return x11_.get(); }

 private:
  bool video_started_ = false;
  SDL_Window* window_ = nullptr;
  // SDL's window surface, where there is no shared memory with an X server.
  std::unique_ptr<SurfacePresenter> surface_;
  std::unique_ptr<X11Presenter> x11_;
  FramePainter painter_;
  WindowSize windowed_size_;  // the size out of full screen
};

}  // namespace botnim::sdl
