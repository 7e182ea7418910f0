#include "hosts/sdl/screenshot_name.h"

#include <cstdio>
#include <system_error>

namespace botnim::sdl {

std::optional<std::filesystem::path> next_screenshot_path(const std::filesystem::path& directory) {
  for (int n = 1; n <= 9999; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "botnim-%04d.png", n);
    std::filesystem::path path = directory / name;
    // A name taken by anything at all (a file, a directory, a dangling link)
    // is passed over.
    std::error_code error;
    if (std::filesystem::symlink_status(path, error).type() ==
        std::filesystem::file_type::not_found)
      return path;
  }
  return std::nullopt;
}

}  // namespace botnim::sdl
