// The window's frame path: the screen model turned into RGB, uploaded and
// drawn scaled into the window, through the real SDL2 backend. SDL's video
// driver is "offscreen" unless SDL_VIDEODRIVER names another (run under Xvfb
// with SDL_VIDEODRIVER=x11 to include the X server round trip).
//
// Each iteration changes one pixel, asks for a redraw as the window system
// does (an expose event) and lets the backend service its events once, which
// presents at once; a key already queued makes that service return without
// waiting.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "hosts/sdl/sdl_backend.h"
#include "machine/machine.h"
#include "machine/services.h"

namespace botnim::bench {
namespace {

void use_offscreen_unless_told() {
  if (std::getenv("SDL_VIDEODRIVER") == nullptr) setenv("SDL_VIDEODRIVER", "offscreen", 1);
  if (std::getenv("SDL_AUDIODRIVER") == nullptr) setenv("SDL_AUDIODRIVER", "dummy", 1);
}

// Argument: the window's size as a multiple of 320 x 240.
void BM_PresentFrame(benchmark::State& state) {
  use_offscreen_unless_told();
  sdl::SdlBackend backend;
  Machine machine(backend);
  MachineScope scope(machine);
  if (enter_graphics_mode() != 1) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  const int scale = static_cast<int>(state.range(0));
  SDL_Window* window = SDL_GetWindowFromID(1);
  if (window == nullptr) {
    state.SkipWithError("no window");
    return;
  }
  SDL_SetWindowSize(window, 320 * scale, 240 * scale);
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);

  SDL_Event expose{};
  expose.type = SDL_WINDOWEVENT;
  expose.window.event = SDL_WINDOWEVENT_EXPOSED;
  expose.window.windowID = SDL_GetWindowID(window);
  std::uint8_t colour = 0;
  for (auto _ : state) {
    machine.screen().set_pixel(160, 100, colour = static_cast<std::uint8_t>((colour + 1) & 3));
    SDL_PushEvent(&expose);
    machine.keys().push(KeyCodes::character(32));
    backend.wait_for_key(machine);
    machine.keys().pop_code();
  }
  int w = 0, h = 0;
  SDL_GetWindowSize(window, &w, &h);
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(SDL_GetRenderer(window), &info);
  state.SetLabel(std::string(SDL_GetCurrentVideoDriver()) + " " + info.name + " " +
                 std::to_string(w) + "x" + std::to_string(h));
  restore_start_mode();
}
// The CPU of every thread counts: a GL driver without a GPU renders on threads of its own.
BENCHMARK(BM_PresentFrame)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Arg(4)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace botnim::bench
