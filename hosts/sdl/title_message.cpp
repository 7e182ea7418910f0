#include "hosts/sdl/title_message.h"

namespace botnim::sdl {

std::string window_title_text(bool paused, const std::string& note) {
  std::string title = "Botling Nim";
  if (paused) title += " - Paused (any key resumes)";
  if (!note.empty()) title += " - " + note;
  return title;
}

}  // namespace botnim::sdl
