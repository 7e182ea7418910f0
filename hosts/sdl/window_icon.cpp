#include "hosts/sdl/window_icon.h"

#include "hosts/common/robot_icon.h"
#include "machine/file_reader.h"

namespace botnim::sdl {

void set_window_icon(SDL_Window* window, const std::filesystem::path& game_directory) {
  if (!window) return;
  FileBytes read = read_game_file(game_directory, "HEAD_A.BIN", FileKind::image);
  if (!read.ok()) return;
  ImageBuffer head;
  head.bytes = std::move(read.bytes);
  constexpr int size = 64;
  std::vector<std::uint8_t> rgba = host::robot_icon_rgba(head, size, host::robot_icon_colours());
  if (rgba.empty()) return;
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(rgba.data(), size, size, 32, size * 4,
                                                         SDL_PIXELFORMAT_RGBA32);
  if (!icon) return;
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

}  // namespace botnim::sdl
