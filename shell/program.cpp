#include "shell/program.h"

#include "figures/figures.h"
#include "figures/image_catalogue.h"
#include "machine/machine.h"
#include "machine/pc_keys.h"
#include "machine/services.h"
#include "shell/menu_keys.h"
#include "shell/menu_screen.h"
#include "shell/settings_file.h"
#include "shell/speed_setting.h"

namespace botnim {

namespace {

// A start-up failure: the message on the restored start-up screen, with no
// line break after it.
ProgramOutcome stop_with_message(const char* message, ProgramOutcome::Startup startup,
                                 std::string failed_file = {}) {
  restore_start_mode();
  clear_screen();
  print_text(message);
  return {.exit_status = 0, .startup = startup, .failed_file = std::move(failed_file)};
}

// Reads CONFIG.BOT into the live values, used as they stand; without the
// file the defaults apply.
void take_settings(ProgramState& program) {
  program.settings_read = true;
  if (read_settings(program.settings)) {
    program.delay_count = program.settings.delay_count;
    program.options.palette = program.settings.palette;
    program.speed_mark = program.settings.speed_mark;
  } else {
    program.delay_count = slowest_delay_count;
    program.options.palette = GameOptions{}.palette;
    program.speed_mark = first_speed_mark;
  }
  program.settings_taken = true;
}

// The orderly end: the live values go back into CONFIG.BOT (when it was
// read, or found missing, at start-up) and the start mode returns. The
// screen is not cleared first.
int finish(ProgramState& program) {
  save_live_settings(program);
  restore_start_mode();
  return 0;
}

// One pass after another until a quit key: draw the menu, sweep the figure's
// head until a key is waiting, read the key and act on it.
void run_menu(ProgramState& program) {
  for (;;) {
    draw_menu(program);
    sweep_head_until_key(program.sprites, program.delay_count);
    int code = read_key();
    if (pc_key::is_extended_prefix(code)) {
      // The scan code is fetched at once; the key table is not consulted.
      code = read_key();
      act_on_extended_menu_key(program, code);
    } else if (act_on_menu_key(program, code) == MenuOutcome::quit) {
      return;
    }
    // Whichever way it came, a code of 27 quits: ESC, or an extended key
    // whose scan code is 27.
    if (code == pc_key::escape) return;
  }
}

}  // namespace

Settings live_settings(const ProgramState& program) {
  return {.delay_count = program.delay_count,
          .palette = program.options.palette,
          .speed_mark = program.speed_mark};
}

void save_live_settings(ProgramState& program) {
  if (!program.settings_read) return;
  program.settings = live_settings(program);
  // The game says nothing when the file cannot be written; the reason is
  // kept for a host that may.
  program.settings_not_saved = save_settings(program.settings);
}

std::vector<std::string> program_file_names() {
  std::vector<std::string> names{settings_file_name};
  for (const ImageFile& file : image_catalogue()) names.emplace_back(file.name);
  return names;
}

ProgramOutcome run_botling_nim(ProgramState& program) {
  bool menu_reached = false;
  try {
    GameOptions& options = program.options;
    program.speed_mark = first_speed_mark;
    // Every option but the palette starts afresh; the palette is the one
    // CONFIG.BOT holds, read below.
    options = GameOptions{.palette = options.palette};

    if (!enter_graphics_mode())
      return stop_with_message("Program Requires CGA Graphics.", ProgramOutcome::Startup::no_cga);
    set_background_colour(0);
    clear_screen();
    seed_random(clock_seconds() & 0xFFFF);

    take_settings(program);
    select_palette(options.palette);

    set_text_position(18, 7);
    print_text("Loading Program");
    // The settings are not saved on this path.
    std::string failed_file;
    if (!load_sprites(program.sprites, &failed_file))
      return stop_with_message("Cannot Load Necessary Files.",
                               ProgramOutcome::Startup::files_missing, failed_file);

    put_image(0, 0, program.sprites.screen_image, ImageAction::copy);
    menu_reached = true;
    run_menu(program);
    return {
        .exit_status = finish(program), .startup = ProgramOutcome::Startup::ran, .failed_file = {}};
  } catch (const MachineStop& stop) {
    // The window was closed or the process told to stop: end as the menu's
    // quit does, but never write over CONFIG.BOT before it has been read.
    // Other reasons belong to whoever runs the machine.
    if (stop.reason != MachineStop::Reason::quit_requested) throw;
    return {.exit_status = finish(program),
            .startup = menu_reached ? ProgramOutcome::Startup::ran
                                    : ProgramOutcome::Startup::stopped_early,
            .failed_file = {}};
  }
}

}  // namespace botnim
