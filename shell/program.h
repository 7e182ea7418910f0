#pragma once
// The whole program: start-up, the main menu and the exit, on the installed
// machine, with the state of the run in `program` (fresh at the start).
// Returns the program's exit status and how its start-up went, so that a
// host can add its own word to a failed start without reading the screen.
#include <string>
#include <vector>

#include "shell/program_state.h"

namespace botnim {

struct ProgramOutcome {
  enum class Startup {
    ran,            // the menu was reached
    no_cga,         // the four-colour mode could not be had
    files_missing,  // an image file could not be loaded
    stopped_early,  // stopped from outside before the menu
  };
  int exit_status = 0;
  Startup startup = Startup::ran;
  std::string failed_file;  // files_missing: the first image file that failed
};

ProgramOutcome run_botling_nim(ProgramState& program);

// What an end from outside the program must do to keep the player's
// settings (the window's X server gone): the live values go into the
// settings file, as the menu's quit puts them, once they have been read.
void save_live_settings(ProgramState& program);

// The record a quit would save now: the live speed, palette and marker.
Settings live_settings(const ProgramState& program);

// The names of the files the program reads in its game directory: the
// settings file and the image files.
std::vector<std::string> program_file_names();

}  // namespace botnim
