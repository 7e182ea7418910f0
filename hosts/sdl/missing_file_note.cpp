#include "hosts/sdl/missing_file_note.h"

#include <cstdlib>

#include "hosts/sdl/shown_path.h"

namespace botnim::sdl {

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
