/*
 * Carries out the program's screen, text, keyboard, random number, port and delay operations on
 * the current machine, so a MachineScope has to be in place before they are called. Operations
 * that cost time pass it to Machine::spend, which hands control to the backend. Printing and line
 * drawing carry on from the cursor and pen kept in the machine, and the trace records events with
 * their virtual time.
 */
#include "machine/services.h"

#include <cstdlib>
#include <string>

#include "machine/cp437_font.h"
#include "machine/machine.h"
#include "machine/text_format.h"

namespace botnim {

namespace {

namespace vt = virtual_time;

constexpr int text_rows = 25;
constexpr int text_columns = 40;
constexpr std::uint8_t text_colour = 3;

int clamp(int value, int low, int high) {
  return value < low ? low : (value > high ? high : value);
}

// Shows the low eight bits as two lowercase digits: 10 gives 0x0a.
std::string hex_byte(unsigned value) {
  static const char digits[] = "0123456789abcdef";
  std::string out = "0x";
  out += digits[(value >> 4) & 15];
  out += digits[value & 15];
  return out;
}

// Paints a whole 8 x 8 cell, background included, so it replaces what stood there. Row and column
// count from 1 and are not checked here: row 2, column 3 starts at pixel (16, 8).
void draw_glyph(CgaScreen& screen, int row, int column, unsigned char code) {
  const auto& glyph = cp437_font[code];
  const int left = 8 * (column - 1);
  const int top = 8 * (row - 1);
  auto& pixels = screen.pixels_unmarked();
  bool changed = false;
  for (int y = 0; y < 8; ++y) {
    const std::uint8_t bits = glyph[static_cast<std::size_t>(y)];
    for (int x = 0; x < 8; ++x) {
      std::uint8_t& pixel = pixels[static_cast<std::size_t>((top + y) * screen_width + left + x)];
      // Bit 7 of a glyph row is its leftmost pixel.
      const std::uint8_t value = ((bits >> (7 - x)) & 1) ? text_colour : 0;
      changed = changed || pixel != value;
      pixel = value;
    }
  }
  if (changed) screen.mark_changed(top, 8);
}

}  // namespace

int enter_graphics_mode() {
  Machine& m = machine();
  // The switch costs its time even when no display can be had; the mode and the screen then stay
  // as they were.
  m.spend(vt::mode_switch);
  if (!m.backend().open_display(m)) {
    m.trace("mode none");
    return 0;
  }
  m.set_mode(Machine::Mode::cga);
  m.screen().clear();
  m.text_cells().clear();
  m.screen().set_palette(1);
  m.screen().set_background(0);
  m.text_row = 1;
  m.text_column = 1;
  m.trace("mode cga");
  return 1;
}

void restore_start_mode() {
  Machine& m = machine();
  m.trace("mode restore");
  m.backend().close_display(m);
  m.set_mode(Machine::Mode::restored);
  m.text_row = 1;
  m.text_column = 1;
}

void select_palette(int palette) {
  Machine& m = machine();
  m.trace("palette " + std::to_string(palette));
  // A number out of range is traced but leaves the palette alone.
  if (palette >= 0 && palette <= 3) m.screen().set_palette(palette);
}

void set_background_colour(int colour) {
  Machine& m = machine();
  m.trace("background " + std::to_string(colour));
  if (colour >= 0 && colour <= 15) m.screen().set_background(colour);
}

void clear_screen() {
  Machine& m = machine();
  m.trace("clear");
  // Outside the graphics mode only the cursor goes home, and no time passes.
  if (m.mode() == Machine::Mode::cga) {
    m.screen().clear();
    m.text_cells().clear();
    m.spend(vt::clear_screen);
  }
  m.text_row = 1;
  m.text_column = 1;
}

void set_text_position(int row, int column) {
  Machine& m = machine();
  // Positions out of range move to the nearest edge: (0, 50) becomes row 1, column 40.
  m.text_row = clamp(row, 1, text_rows);
  m.text_column = clamp(column, 1, text_columns);
}

void print_at(int row, int column, std::string_view text) {
  set_text_position(row, column);
  print_text(text);
}

void print_text_args(std::string_view format, std::span<const int> args) {
  Machine& m = machine();
  const std::string text = format_text(format, args);
  // Kept because the loop below advances the cursor, while the text cells and the trace need the
  // starting place.
  const int row = m.text_row;
  const int column = m.text_column;
  // Outside the graphics mode the whole text goes to the terminal; the cursor stays and no time is
  // spent.
  if (m.mode() != Machine::Mode::cga) {
    m.trace("text " + std::to_string(row) + " " + std::to_string(column) + " " +
            quote_for_trace(text));
    m.backend().print_to_terminal(text);
    return;
  }
  std::string placed;
  for (const char ch : text) {
    // Text does not wrap. Five characters from column 38 fill 38 to 40, leave the cursor at 41 and
    // lose the last two, which are neither traced nor charged for.
    if (m.text_column > text_columns) break;
    draw_glyph(m.screen(), m.text_row, m.text_column, static_cast<unsigned char>(ch));
    placed += ch;
    ++m.text_column;
  }
  m.text_cells().print(row, column, placed);
  m.trace("text " + std::to_string(row) + " " + std::to_string(column) + " " +
          quote_for_trace(placed));
  m.spend(vt::text_per_character * static_cast<vt::Nanoseconds>(placed.size()));
}

void put_image(int x, int y, const ImageBuffer& image, ImageAction action) {
  Machine& m = machine();
  const bool drawn = apply_image(m.screen(), x, y, image, action);
  // A copy hides the text beneath it, so those cells are covered; an XOR leaves the record of the
  // text as it was.
  if (drawn && action == ImageAction::copy)
    m.text_cells().cover(x, y, image.width_bits() / 2, image.height());
  if (m.tracing()) {
    m.trace("image " + (image.name.empty() ? std::string("-") : image.name) + " " +
            std::to_string(x) + " " + std::to_string(y) +
            (action == ImageAction::copy ? " copy" : " xor") + (drawn ? " drawn" : " skipped"));
  }
  vt::Nanoseconds cost = vt::image_put_base;
  // A skipped image costs the base alone. A drawn one has passed the length check, so taking off
  // the 4 header bytes cannot wrap below zero.
  if (drawn) cost += vt::image_put_per_byte * static_cast<vt::Nanoseconds>(image.bytes.size() - 4);
  m.spend(cost);
}

void set_draw_colour(int colour) { machine().draw_colour = colour; }

void move_to(int x, int y) {
  Machine& m = machine();
  m.pen_x = x;
  m.pen_y = y;
}

void line_to(int x, int y) {
  Machine& m = machine();
  const int x1 = m.pen_x;
  const int y1 = m.pen_y;
  if (m.tracing()) {
    m.trace("line " + std::to_string(m.draw_colour) + " " + std::to_string(x1) + " " +
            std::to_string(y1) + " " + std::to_string(x) + " " + std::to_string(y));
  }
  // Bresenham, both ends included; pixels off the screen are left out.
  const int dx = std::abs(x - x1);
  const int dy = -std::abs(y - y1);
  const int sx = x1 < x ? 1 : -1;
  const int sy = y1 < y ? 1 : -1;
  // dy is kept negative, so one error term serves both axes. From (0, 0) to (3, 1) it starts at 3
  // - 1 = 2, and the line visits (0, 0), (1, 0), (2, 1), (3, 1).
  int error = dx + dy;
  int px = x1;
  int py = y1;
  int pixels = 0;
  const auto colour = static_cast<std::uint8_t>(m.draw_colour & 3);
  while (true) {
    if (CgaScreen::on_screen(px, py)) m.screen().set_pixel(px, py, colour);
    // Pixels off the screen count too, so the time depends on the line's full length.
    ++pixels;
    if (px == x && py == y) break;
    // Taken once, before error changes: both tests need the same value, and when both pass the
    // step is diagonal.
    const int twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      px += sx;
    }
    if (twice <= dx) {
      error += dx;
      py += sy;
    }
  }
  // The next line_to starts from this end, even if it lies off the screen.
  m.pen_x = x;
  m.pen_y = y;
  m.spend(vt::line_base + vt::line_per_pixel * pixels);
}

int key_waiting() {
  Machine& m = machine();
  // Time passes before the poll, so a loop that only tests for keys still moves the clock, and
  // keys that arrive in that time are seen.
  m.spend(vt::key_poll);
  m.backend().poll_keys(m);
  return m.keys().empty() ? 0 : 1;
}

int read_key() {
  Machine& m = machine();
  m.backend().poll_keys(m);
  while (m.keys().empty()) m.backend().wait_for_key(m);
  // Takes one code only: an extended key needs two calls, the first giving its prefix.
  const int code = m.keys().pop_code();
  m.trace("key " + std::to_string(code));
  m.backend().key_read(m);
  return code;
}

std::uint32_t clock_seconds() { return machine().backend().clock_seconds(); }

void seed_random(std::uint32_t seed) {
  Machine& m = machine();
  m.trace("seed " + std::to_string(seed));
  m.random().seed(seed);
}

int random_number() {
  Machine& m = machine();
  const int value = m.random().next();
  // The test saves building the string when nothing is traced.
  if (m.tracing()) m.trace("rand " + std::to_string(value));
  return value;
}

std::uint8_t port_in(std::uint16_t port) {
  Machine& m = machine();
  const std::uint8_t value = m.speaker().read(port);
  if (m.tracing()) m.trace("in " + hex_byte(port) + " " + hex_byte(value));
  m.spend(vt::port_access);
  return value;
}

void port_out(std::uint16_t port, std::uint8_t value) {
  Machine& m = machine();
  if (m.tracing()) m.trace("out " + hex_byte(port) + " " + hex_byte(value));
  // The write gets the time at which the access starts, so it comes before the spend.
  m.speaker().write(port, value, m.now());
  m.spend(vt::port_access);
}

void wait_empty_steps(std::int64_t steps) {
  if (steps <= 0) return;
  Machine& m = machine();
  if (m.tracing()) m.trace("steps " + std::to_string(steps));
  // The whole wait is spent at once, so the backend is told of the time once and not at each step.
  m.spend(steps * vt::empty_step);
}

void wait_burst_passes(std::int64_t passes) {
  // A count of zero or less leaves neither a trace line nor a change of time.
  if (passes <= 0) return;
  Machine& m = machine();
  if (m.tracing()) m.trace("passes " + std::to_string(passes));
  m.spend(passes * vt::burst_pass);
}

}  // namespace botnim
