#include "hosts/sdl/window_extras.h"

#include <system_error>

#include "hosts/common/robot_icon.h"
#include "machine/file_reader.h"

namespace botnim::sdl {

WindowKey window_key(SDL_Scancode scancode, SDL_Keycode symbol) {
  if (scancode == SDL_SCANCODE_PAUSE || symbol == SDLK_PAUSE) return WindowKey::pause;
  if (scancode == SDL_SCANCODE_PRINTSCREEN || symbol == SDLK_PRINTSCREEN ||
      scancode == SDL_SCANCODE_F12 || symbol == SDLK_F12)
    return WindowKey::screenshot;
  return WindowKey::none;
}

std::string window_title_text(bool paused, const std::string& note) {
  std::string title = "Botling Nim";
  if (paused) title += " - Paused (any key resumes)";
  if (!note.empty()) title += " - " + note;
  return title;
}

std::string shown_path(const std::filesystem::path& path) {
  std::error_code error;
  std::filesystem::path shown = std::filesystem::absolute(path, error);
  if (error) return path.string();
  shown = shown.lexically_normal();
  // "/games/." comes out as "/games/".
  if (!shown.has_filename() && shown.has_parent_path() && shown != shown.root_path())
    shown = shown.parent_path();
  return shown.string();
}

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
