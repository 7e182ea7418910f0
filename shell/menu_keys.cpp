#include "shell/menu_keys.h"

#include "figures/figures.h"
#include "game/game.h"
#include "platform/services.h"
#include "shell/help_page.h"
#include "shell/key_codes.h"
#include "shell/program_state.h"
#include "shell/speed_setting.h"

namespace botnim {

namespace {

// Enter or "1": a game on a fresh board over the background, and the
// background again afterwards so that the next pass draws the menu on it.
void play_one_game() {
  const ImageBuffer& background = program.sprites.screen_image;
  put_image(0, 0, background, ImageAction::copy);
  set_up_board();
  play_game();
  put_image(0, 0, background, ImageAction::copy);
}

// "3": alternates between Player 1 and the current opponent.
void toggle_who_starts() {
  GameOptions& o = program.options;
  o.first_player = o.first_player == player_one ? o.second_player : player_one;
}

// "4": Player 2 becomes the computer or back; a starting opponent stays the
// starter in its new form.
void toggle_player_two() {
  GameOptions& o = program.options;
  o.second_player = o.second_player == player_two ? computer_player : player_two;
  if (o.first_player != player_one) o.first_player = o.second_player;
}

// "5": 1, 2, 3, 1 ... whether or not the computer plays.
void next_skill() {
  std::int16_t& skill = program.options.skill;
  skill = skill >= 3 ? std::int16_t{1} : static_cast<std::int16_t>(skill + 1);
}

// "6": 0, 1, 2, 3, 0 ...; a number above 3 from the file goes to 0, a negative
// one up by one. The new colours show at once.
void next_palette() {
  std::int16_t& palette = program.options.palette;
  palette = palette > 2 ? std::int16_t{0} : static_cast<std::int16_t>(palette + 1);
  select_palette(palette);
}

// "7".
void toggle_sound() {
  std::int16_t& sound = program.options.sound_on;
  sound = sound == 1 ? std::int16_t{0} : std::int16_t{1};
}

}  // namespace

MenuOutcome act_on_menu_key(int code) {
  switch (code) {
    case key_code::enter:
    case '1':
      play_one_game();
      break;
    case '2':
    case key_code::escape:
      return MenuOutcome::quit;
    case '3':
      toggle_who_starts();
      break;
    case '4':
      toggle_player_two();
      break;
    case '5':
      next_skill();
      break;
    case '6':
      next_palette();
      break;
    case '7':
      toggle_sound();
      break;
    case '+':
      speed_up();
      break;
    case '-':
      slow_down();
      break;
    default:
      break;
  }
  return MenuOutcome::next_pass;
}

void act_on_extended_menu_key(int scan_code) {
  if (scan_code == key_code::f1_scan) show_help();
}

}  // namespace botnim
