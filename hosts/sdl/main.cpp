// botnim: Botling Nim in a window. The program runs in its current directory,
// where it finds its image files and keeps CONFIG.BOT; the installed
// launcher prepares such a directory for each player.
#include <SDL.h>

#include <cstdio>
#include <exception>

#include "hosts/sdl/sdl_backend.h"
#include "machine/machine.h"
#include "shell/program.h"

int main(int, char**) {
  int status = 0;
  try {
    botnim::sdl::SdlBackend backend;
    botnim::Machine machine(backend);
    botnim::MachineScope scope(machine);
    botnim::ProgramState program;
    status = botnim::run_botling_nim(program);
    // The start-up messages end without a line break; a shell prompt after
    // them should start on a line of its own.
    if (backend.terminal_line_open()) std::fputc('\n', stdout);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "botnim: %s\n", error.what());
    status = 1;
  }
  SDL_Quit();
  return status;
}
