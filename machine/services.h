#pragma once
// The display, keyboard, clock, random, port and wait operations through
// which the program draws, prints, reads keys and makes sound. They act on the
// installed Machine (machine/machine.h).
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

#include "machine/image_buffer.h"

namespace botnim {

// Display mode.
int enter_graphics_mode();  // 1 when the four-colour mode is on, 0 when it cannot be had
void restore_start_mode();
void select_palette(int palette);  // 0-3; other values change nothing
void set_background_colour(int colour);
void clear_screen();  // colour 0 everywhere, text position row 1, column 1

// Text on the 25 x 40 grid of 8x8 cells.
void set_text_position(int row, int column);  // clamped to 1..25, 1..40
void print_text_args(std::string_view format, std::span<const int> args);
template <typename... Args>
void print_text(std::string_view format, Args... args) {
  const int values[] = {static_cast<int>(args)..., 0};
  print_text_args(format, std::span<const int>(values, sizeof...(Args)));
}

// set_text_position, then print_text of `text` with no arguments.
void print_at(int row, int column, std::string_view text);

// Pictures and lines.
void put_image(int x, int y, const ImageBuffer& image, ImageAction action);
void set_draw_colour(int colour);
void move_to(int x, int y);
void line_to(int x, int y);

// Keyboard: key_waiting never blocks; read_key gives one code at a time and
// waits when none is there. An extended key is a prefix (0 or 0xE0) and then
// its scan code.
int key_waiting();
int read_key();

// Clock and random numbers.
std::uint32_t clock_seconds();
void seed_random(std::uint32_t seed);
int random_number();  // 0..32767

// The speaker's I/O ports (0x42, 0x43, 0x61).
std::uint8_t port_in(std::uint16_t port);
void port_out(std::uint16_t port, std::uint8_t value);

// Busy waits, counted in empty steps of the delay loop or in passes of the
// click burst's loop; the machine turns them into virtual time.
void wait_empty_steps(std::int64_t steps);
void wait_burst_passes(std::int64_t passes);

}  // namespace botnim
