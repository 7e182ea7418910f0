#include "hosts/sdl/missing_file_note.h"

#include "hosts/sdl/shown_path.h"

namespace botnim::sdl {

std::string missing_file_note(const std::filesystem::path& directory, const std::string& file) {
  return "botnim: cannot open " + file + " in " + shown_path(directory) +
         " (the game directory); start botnim where the game files are, give that directory "
         "with --dir DIR, or use the installed launcher";
}

}  // namespace botnim::sdl
