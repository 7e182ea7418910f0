#pragma once
// The robot figures: loading the images, setting up the board, the animation
// tick that brings the figures to life, and the delay that paces everything.
#include <cstdint>

namespace botnim {

// The pause of every animation frame, in units of busy_delay.
constexpr std::int16_t tick_count = 7;

// Loads all 42 image files of the game directory into program.sprites, each
// buffer of exactly its kind's size. Clears program.files_ok when any entry
// fails, after trying every one.
void load_sprites();

// Starts a new game's board: move_number 1, rows 7, 5, 3, every slot from the
// template, and all 18 figures drawn.
void set_up_board();

// One animation frame of slots first..last; `excluded` (0 for none) starts no
// random movement. Ends with busy_delay(tick_count).
void animation_tick(std::int16_t first, std::int16_t last, std::int16_t excluded);

// Busy wait of n x delay_count empty steps (none when either is 0 or below).
void busy_delay(std::int16_t n);

}  // namespace botnim
