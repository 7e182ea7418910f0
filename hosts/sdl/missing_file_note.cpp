#include "hosts/sdl/missing_file_note.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "hosts/sdl/shown_path.h"
#include "machine/file_reader.h"

namespace botnim::sdl {

std::string missing_file_note(const std::filesystem::path& directory, const std::string& file) {
  // Why, as the file is now: looked at again the way the game reads it.
  std::uint8_t first_byte[1];
  const FileStart read = read_file_start(game_file_path(directory, file), first_byte);
  const std::string where =
      "botnim: cannot open " + file + " in " + shown_path(directory) + " (the game directory)";
  if (read.error && (read.error->number == EMFILE || read.error->number == ENFILE))
    return where + ": " + read.error->reason + "; raise the limit (ulimit -n) and start again";
  const std::string start = where + (read.error ? ": " + read.error->reason : "") + "; ";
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
