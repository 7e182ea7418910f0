#include "hosts/sdl/shown_path.h"

#include <system_error>

namespace botnim::sdl {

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

}  // namespace botnim::sdl
