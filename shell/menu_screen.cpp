/*
 * Prints the menu from the live options and keeps its figure moving while the program waits.
 * run_menu calls draw_menu and then sweep_head_until_key, which leaves the key unread for its
 * caller. Nothing is cleared between passes, so each text must cover what the last pass left in
 * its place.
 */
#include "shell/menu_screen.h"

#include <array>
#include <string_view>

#include "figures/figures.h"
#include "machine/services.h"

namespace botnim {

namespace {

static_assert(std::string_view(credit_line).size() <= 28);

// Where the menu figure stands: a botling at rest to the right of the texts.
constexpr int figure_x = 240;
constexpr int figure_y = 20;
constexpr BotlingSlot menu_figure{
    .x = figure_x, .y = figure_y, .head_frame = 2, .right_arm_frame = 1, .left_arm_frame = 8};
// Repeated, the sweep holds frames 2 and 4 for two delays each and frame 3 for one; it ends on the
// head frame of menu_figure.
constexpr std::array<int, 6> sweep_frames = {2, 3, 4, 4, 3, 2};

constexpr int marker_row = 19;
constexpr char marker_character = 24;  // an upward arrow in code page 437

// Each name has eight characters, as do the skill and sound texts, so a new value overwrites the
// old one whole.
std::string_view player_name(int player) {
  switch (player) {
    case player_one:
      return "Player 1";
    case player_two:
      return "Player 2";
    default:
      return "Computer";
  }
}

std::string_view skill_name(int skill) {
  switch (skill) {
    case 1:
      return "[Bright]";
    case 2:
      return "[Normal]";
    default:
      return "[Stupid]";
  }
}

}  // namespace

void draw_menu(const ProgramState& program) {
  const GameOptions& options = program.options;
  print_at(6, 8, "<1> Play Botling Nim");
  print_at(7, 8, "<2> Quit Botling Nim");
  print_at(9, 8, "<F1> for Help Screen");
  print_at(11, 8, "<3> Who starts?:  ");
  print_at(11, 26, player_name(options.first_player));
  print_at(12, 8, "<4> Player Two?:  ");
  print_at(12, 26, options.second_player == player_two ? "Player 2" : "Computer");
  if (options.second_player == computer_player) {
    print_at(13, 8, "<5> Computer is:  ");
    print_at(13, 26, skill_name(options.skill));
  } else {
    // Blanks columns 8 to 35, since the skill line of an earlier pass, 18 characters and a name of
    // 8, reaches column 33.
    print_at(13, 8, "                            ");
  }
  set_text_position(15, 8);
  print_text("<6> Set palette:  Number%2d", options.palette);
  print_at(16, 8, "<7> Set effects:  ");
  print_at(16, 26, options.sound_on == 1 ? "Sound on" : "No sound");
  print_at(18, 6, "<-> slower..........faster <+>");
  // The blank ruler also erases the marker of the last pass.
  print_at(marker_row, 6, " ____________________________ ");
  // Marks 1..59 give columns 6..35; others are clamped to the screen.
  set_text_position(marker_row, program.speed_mark / 2 + 6);
  // Halving puts marks 2 and 3 both in column 7, so the arrow moves on every second step.
  print_text("%c", marker_character);
  print_at(22, 7, credit_line);
  draw_figure(menu_figure, program.sprites);
}

void sweep_head_until_key(const SpriteStore& sprites, std::int16_t delay_count) {
  const auto& heads = sprites.head_frames;
  while (!key_waiting()) {
    for (const int frame : sweep_frames) {
      put_image(figure_x, figure_y, heads[static_cast<std::size_t>(frame)], ImageAction::copy);
      busy_delay(delay_count, tick_count);
    }
  }
}

}  // namespace botnim
