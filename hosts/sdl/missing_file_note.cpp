#include "hosts/sdl/missing_file_note.h"

#include <array>
#include <cstdint>
#include <cstdlib>

#include "figures/image_catalogue.h"
#include "hosts/sdl/window_extras.h"
#include "machine/file_reader.h"

namespace botnim::sdl {

std::optional<std::string> first_unreadable_image(const std::filesystem::path& directory) {
  for (const ImageFile& file : image_catalogue()) {
    std::array<std::uint8_t, 1> first{};
    if (!read_file_start(game_file_path(directory, file.name), first).ok()) return file.name;
  }
  return std::nullopt;
}

std::string missing_file_note(const std::filesystem::path& directory, const std::string& file) {
  const std::string start =
      "botnim: cannot open " + file + " in " + shown_path(directory) + " (the game directory); ";
  // The installed launcher names where it links the game files from; a
  // player who started it needs no advice to use it.
  const char* installed = std::getenv("BOTNIM_INSTALLED_FILES");
  if (installed && *installed)
    return start + "the game files are installed in " + installed +
           " (reinstall the game if they are missing there), or give another directory with "
           "--dir DIR";
  return start +
         "start botnim where the game files are, give that directory with --dir DIR, or use the "
         "installed launcher";
}

}  // namespace botnim::sdl
