#include "shell/menu_keys.h"

#include "figures/figures.h"
#include "game/game.h"
#include "machine/pc_keys.h"
#include "machine/services.h"
#include "shell/help_page.h"
#include "shell/speed_setting.h"

namespace botnim {

namespace {

// Enter or "1": a game on a fresh board over the background, and the
// background again afterwards so that the next pass draws the menu on it.
void play_one_game(ProgramState& program) {
  const ImageBuffer& background = program.sprites.screen_image;
  put_image(0, 0, background, ImageAction::copy);
  reset_game_records(program.game);
  set_up_board(program.slots, program.sprites);
  FigureStage figures{program.slots, program.sprites, program.delay_count};
  GameTable table{program.game, figures, program.options};
  play_game(table);
  put_image(0, 0, background, ImageAction::copy);
}

// "3": alternates between Player 1 and the current opponent.
void toggle_who_starts(GameOptions& o) {
  o.first_player = o.first_player == player_one ? o.second_player : player_one;
}

// "4": Player 2 becomes the computer or back; a starting opponent stays the
// starter in its new form.
void toggle_player_two(GameOptions& o) {
  o.second_player = o.second_player == player_two ? computer_player : player_two;
  if (o.first_player != player_one) o.first_player = o.second_player;
}

// "5": 1, 2, 3, 1 ... whether or not the computer plays.
void next_skill(std::int16_t& skill) {
  skill = skill >= 3 ? std::int16_t{1} : static_cast<std::int16_t>(skill + 1);
}

// "6": 0, 1, 2, 3, 0 ...; a number above 3 from the file goes to 0, a negative
// one up by one. The new colours show at once.
void next_palette(std::int16_t& palette) {
  palette = palette > 2 ? std::int16_t{0} : static_cast<std::int16_t>(palette + 1);
  select_palette(palette);
}

// "7".
void toggle_sound(std::int16_t& sound) { sound = sound == 1 ? std::int16_t{0} : std::int16_t{1}; }

}  // namespace

MenuOutcome act_on_menu_key(ProgramState& program, int code) {
  GameOptions& options = program.options;
  switch (code) {
    case pc_key::enter:
    case '1':
      play_one_game(program);
      break;
    case '2':
    case pc_key::escape:
      return MenuOutcome::quit;
    case '3':
      toggle_who_starts(options);
      break;
    case '4':
      toggle_player_two(options);
      break;
    case '5':
      next_skill(options.skill);
      break;
    case '6':
      next_palette(options.palette);
      break;
    case '7':
      toggle_sound(options.sound_on);
      break;
    case '+':
      speed_up(program.delay_count, program.speed_mark);
      break;
    case '-':
      slow_down(program.delay_count, program.speed_mark);
      break;
    default:
      break;
  }
  return MenuOutcome::next_pass;
}

void act_on_extended_menu_key(const ProgramState& program, int scan_code) {
  if (scan_code == pc_key::f1_scan) show_help(program.sprites.screen_image);
}

}  // namespace botnim
