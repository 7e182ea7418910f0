#pragma once
// The main menu's picture: its texts, the speed ruler with its marker, the
// credit line and the menu figure, with the figure's idle head sweep.
#include "shell/program_state.h"

namespace botnim {

// The credit line on row 22 from column 7; at most 28 characters, so that it
// ends by column 34.
inline constexpr const char* credit_line = "Botling Nim: Nim with robots";

// Prints every text of the menu over what is on the screen (the background
// is not redrawn; printed blanks erase), then draws the figure at rest.
void draw_menu(const ProgramState& program);

// Until a key is waiting, turns the figure's head 2, 3, 4, 4, 3, 2, each
// frame followed by busy_delay(tick_count). A key is noticed only between
// whole sweeps, so the head is back at frame 2 when it is handled.
void sweep_head_until_key(const SpriteStore& sprites, std::int16_t delay_count);

}  // namespace botnim
