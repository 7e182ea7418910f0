#pragma once
// The whole program: start-up, the main menu and the exit, on the installed
// machine, with the state of the run in `program` (fresh at the start).
// Returns the program's exit status.
#include "shell/program_state.h"

namespace botnim {

int run_botling_nim(ProgramState& program);

}  // namespace botnim
