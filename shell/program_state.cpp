#include "shell/program_state.h"

namespace botnim {

ProgramState program;

}  // namespace botnim
