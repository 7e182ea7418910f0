// botnim: Botling Nim in a window. The program runs in its game directory
// (the current one, or --dir), where it finds its image files and keeps
// CONFIG.BOT; the installed launcher prepares such a directory for each
// player. The options shape only the window: the game sees no arguments.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "hosts/sdl/key_recording.h"
#include "hosts/sdl/missing_file_note.h"
#include "hosts/sdl/sdl_backend.h"
#include "hosts/sdl/window_options.h"
#include "hosts/sdl/window_state.h"
#include "machine/file_reader.h"
#include "machine/machine.h"
#include "machine/png_file.h"
#include "shell/program.h"

namespace {

constexpr char cannot_load[] = "Cannot Load Necessary Files.";

std::optional<std::vector<std::uint8_t>> read_settings_file() {
  botnim::FileBytes read = botnim::read_game_file(".", "CONFIG.BOT", botnim::FileKind::settings);
  if (!read.ok()) return std::nullopt;
  return std::move(read.bytes);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace botnim::sdl;
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  std::string error;
  const auto options = parse_window_options(args, &error);
  if (!options) {
    std::fprintf(stderr, "botnim: %s\n%s", error.c_str(), window_usage().c_str());
    return bad_usage_status;
  }
  if (options->show_help) {
    std::fputs(window_usage().c_str(), stdout);
    return 0;
  }
  if (options->show_version) {
    std::printf("botnim (Botling Nim) %s\n", BOTNIM_VERSION);
    return 0;
  }
  if (options->directory) {
    std::error_code failed;
    std::filesystem::current_path(*options->directory, failed);
    if (failed) {
      std::fprintf(stderr, "botnim: --dir: cannot enter %s: %s\n%s",
                   options->directory->string().c_str(), failed.message().c_str(),
                   window_usage().c_str());
      return bad_usage_status;
    }
  }
  // The recording is written where it was asked for, relative to where
  // botnim was started.
  std::optional<std::filesystem::path> record_file;
  if (options->record_file) {
    record_file = options->record_file->is_absolute() || !options->directory
                      ? *options->record_file
                      : std::filesystem::path(std::getenv("PWD") ? std::getenv("PWD") : ".") /
                            *options->record_file;
  }

  // The window opens as the player last left it, unless told otherwise.
  const auto state_file = window_state_path(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
  const auto remembered = state_file ? read_window_state(*state_file) : std::nullopt;

  int status = 0;
  try {
    SdlBackend backend;
    backend.set_extras({options->full_screen || (remembered && remembered->full_screen),
                        options->scale, options->integer_scale, options->pause_on_focus_loss,
                        remembered ? std::optional(remembered->size) : std::nullopt});
    botnim::Machine machine(backend);
    botnim::MachineScope scope(machine);
    botnim::ProgramState program;
    const auto settings_at_start = read_settings_file();
    status = botnim::run_botling_nim(program);
    // The game gives up silently; the player is told once, here.
    if (program.settings_not_saved)
      std::fprintf(stderr, "botnim: the settings were not saved: %s\n",
                   program.settings_not_saved->message().c_str());
    // The start-up messages end without a line break; a shell prompt after
    // them should start on a line of its own.
    if (backend.terminal_line_open()) std::fputc('\n', stdout);
    std::fflush(stdout);
    if (backend.terminal_text().find(cannot_load) != std::string::npos) {
      const auto file = first_unreadable_image(".");
      std::fprintf(stderr, "%s\n", missing_file_note(".", file ? *file : "an image file").c_str());
    }
    if (const auto state = backend.window_state_at_close(); state && state_file) {
      if (!write_window_state(*state_file, *state, &error))
        std::fprintf(stderr, "botnim: the window's size is not remembered: %s\n", error.c_str());
    }
    if (record_file) {
      KeyRecording recording;
      recording.seed = backend.clock_read().value_or(0);
      recording.settings = settings_at_start;
      recording.keys = backend.key_delivery().delivered();
      recording.trailing_wait_ms = backend.wait_before_stop_ms();
      // Beside it, the screen as the run left it: what the replay must draw.
      std::filesystem::path end_screen = *record_file;
      end_screen.replace_extension(".png");
      if (!write_key_recording(*record_file, recording, &error) ||
          !botnim::write_screen_png(end_screen, machine.screen(), &error)) {
        std::fprintf(stderr, "botnim: %s\n", error.c_str());
        if (status == 0) status = 1;
      } else {
        std::fprintf(stderr, "botnim: recorded %zu keys to %s, the end screen to %s\n",
                     recording.keys.size(), shown_path(*record_file).c_str(),
                     shown_path(end_screen).c_str());
      }
    }
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "botnim: %s\n", failure.what());
    status = 1;
  }
  SDL_Quit();
  return status;
}
