/*
 * Paints the background over the menu, prints a fixed table of lines and swallows keys until one
 * closes the page. The menu's texts are not restored here; the next pass of run_menu prints them.
 * The table is checked at compile time, so the printing loop checks nothing.
 */
#include "shell/help_page.h"

#include <string_view>

#include "machine/pc_keys.h"
#include "machine/services.h"

namespace botnim {

constexpr char help_lines[help_line_count][help_line_length + 1] = {
    "Menu Screen:                          ", "Press <1> or <ENTER> to start the game",
    "Pressing <2> or <ESC> goes back to DOS", "Pressing <3> sets who makes first move",
    "<4> sets player 2 as human or computer", "Use <5> to pick the computer's ability",
    "Using <6> toggles 4 color combinations", "Press <7> to turn sound effects on/off",
    "<+> and <-> effect the animation speed", "Play Screen:                          ",
    "When it is your turn, <1>, <2>, or <3>", "top to bottom, is used to select a row",
    "Pressing the space bar allows a player", "to re-select a row, then press the key",
    "for the number of botlings to be taken", "Press <ESC> to cancel the current game",
    "Rules for Nim:                        ", "When it is your turn remove the number",
    "of botlings you wish from just one row", "You win if you remove the last botling",
    "-Press <ESC> to return to Menu Screen-",
};

namespace {

// Every line must fill its 38 columns exactly, or the page would leave
// pieces of the background (or run into column 40).
constexpr bool every_line_full() {
  for (const auto& line : help_lines) {
    // A missing or short line is padded with zero bytes, so its size falls below 38 and the build
    // stops.
    if (std::string_view(line).size() != help_line_length) return false;
    // print_text takes the line as its format, where a percent sign would start a conversion.
    if (std::string_view(line).find('%') != std::string_view::npos) return false;
  }
  return true;
}
static_assert(every_line_full());

}  // namespace

void show_help(const ImageBuffer& background) {
  put_image(0, 0, background, ImageAction::copy);
  for (std::size_t i = 0; i < help_line_count; ++i) {
    set_text_position(help_first_row + static_cast<int>(i), help_column);
    print_text(help_lines[i]);
  }
  for (;;) {
    while (!key_waiting()) {
    }
    int code = read_key();
    // The scan code is read at once so that it counts with its prefix: F1 gives 59 here, which
    // keeps the page open.
    if (pc_key::is_extended_prefix(code)) code = read_key();
    if (code == pc_key::escape) break;
  }
  put_image(0, 0, background, ImageAction::copy);
}

}  // namespace botnim
