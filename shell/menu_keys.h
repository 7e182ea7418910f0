#pragma once
// What the main menu's keys do to the options and the speed setting.
#include "shell/program_state.h"

namespace botnim {

enum class MenuOutcome { next_pass, quit };

// Acts on one ordinary key code (not an extended key) from the key table:
// a game, quitting, who starts, player two, ability, palette, sound and
// speed. Any other code changes nothing.
MenuOutcome act_on_menu_key(ProgramState& program, int code);

// Acts on the scan code of an extended key: F1 opens the help page; any
// other scan code does nothing here.
void act_on_extended_menu_key(const ProgramState& program, int scan_code);

}  // namespace botnim
