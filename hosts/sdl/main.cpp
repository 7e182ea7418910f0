// botnim: Botling Nim in a window. The program runs in its game directory
// (the current one, or --dir), where it finds its image files and keeps
// CONFIG.BOT; the installed launcher prepares such a directory for each
// player. The options shape only the window: the game sees no arguments.
#include <SDL.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "hosts/common/command_line.h"
#include "hosts/common/game_file_target.h"
#include "hosts/common/read_aloud_facts.h"
#include "hosts/common/read_aloud_feed.h"
#include "hosts/common/recording_file.h"
#include "hosts/sdl/missing_file_note.h"
#include "hosts/sdl/record_target.h"
#include "hosts/sdl/recording_backend.h"
#include "hosts/sdl/screen_reader.h"
#include "hosts/sdl/sdl_backend.h"
#include "hosts/sdl/shown_path.h"
#include "hosts/sdl/speech_dispatcher.h"
#include "hosts/sdl/window_options.h"
#include "hosts/sdl/window_state.h"
#include "hosts/sdl/x_connection_watch.h"
#include "machine/machine.h"
#include "machine/png_file.h"
#include "machine/standard_descriptors.h"
#include "shell/program.h"
#include "shell/settings_file.h"

namespace {

using namespace botnim::sdl;

// Where botnim was started, as the system has it: $PWD may be unset or
// stale, and a relative --record is the player's path from here.
std::optional<std::filesystem::path> start_directory() {
  std::vector<char> buffer(4096);
  for (;;) {
    if (::getcwd(buffer.data(), buffer.size())) return std::filesystem::path(buffer.data());
    if (errno != ERANGE || buffer.size() > (1u << 20)) return std::nullopt;
    buffer.resize(buffer.size() * 2);
  }
}

// A message of the window's on stderr: the paths in it as they were given,
// with any byte a terminal would act on shown as \xNN.
void say(const std::string& message) {
  std::fprintf(stderr, "botnim: %s\n", botnim::host::printable(message).c_str());
}

int usage_error(const std::string& message) {
  say(message);
  std::fputs(window_usage().c_str(), stderr);
  return bad_usage_status;
}

// The recording, checked before the game, so that a path that cannot be
// used fails before any window opens; the file itself is opened only once
// the game runs.
struct Recording {
  RecordTarget target;
  std::unique_ptr<botnim::host::RecordingFile> file;
};

}  // namespace

int main(int argc, char** argv) {
  // Before anything is opened: the X connection or the recording must never
  // get a standard descriptor's number.
  botnim::open_closed_standard_descriptors();
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  std::string error;
  const auto options = parse_window_options(args, &error);
  if (!options) return usage_error(error);
  if (options->show_help) {
    std::fputs(window_usage().c_str(), stdout);
    return 0;
  }
  if (options->show_version) {
    std::printf("botnim (Botling Nim) %s\n", BOTNIM_VERSION);
    return 0;
  }
  // The X connection, the sound, a picture being read, the recording and
  // its end screen: with fewer, a library fails in its own words.
  constexpr unsigned descriptors_needed = 16;
  if (const auto too_few = botnim::too_few_descriptors(descriptors_needed)) {
    say("cannot start: " + *too_few);
    return 1;
  }
  const auto started_in = start_directory();
  if (options->directory) {
    std::error_code failed;
    std::filesystem::current_path(*options->directory, failed);
    if (failed)
      return usage_error("--dir: cannot enter " +
                         botnim::host::shown_argument(options->directory->string()) + ": " +
                         failed.message());
  }
  // No output of the window (the recording, its end screen, a screenshot,
  // the window state) may replace a file of the game's; its own save may.
  const botnim::host::GameFilesGuard guarded(".", botnim::program_file_names());

  // The window opens as the player last left it, unless told otherwise.
  const auto state_file = window_state_path(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));

  std::optional<Recording> recording;
  if (options->record_file) {
    if (!started_in && options->record_file->is_relative())
      return usage_error(
          "--record: the directory botnim was started in cannot be named; give "
          "the recording as an absolute path");
    const auto game_files = botnim::program_file_names();
    std::vector<std::filesystem::path> own_files;
    if (state_file) own_files.push_back(*state_file);
    auto target = record_target(*options->record_file, started_in.value_or("/"), ".", game_files,
                                own_files, &error);
    if (!target) return usage_error(error);
    for (const auto* path : {&target->keys, &target->end_screen}) {
      if (const auto refused = botnim::host::RecordingFile::refusal(*path))
        return usage_error(std::string("--record: ") +
                           (path == &target->keys ? "" : "its end screen ") + *refused);
    }
    auto file = std::make_unique<botnim::host::RecordingFile>(target->keys);
    recording = Recording{std::move(*target), std::move(file)};
  }

  const auto remembered = state_file ? read_window_state(*state_file) : std::nullopt;

  int status = 0;
  try {
    SdlBackend window({options->full_screen || (remembered && remembered->full_screen),
                       options->scale, options->integer_scale, options->pause_on_focus_loss,
                       remembered ? std::optional(remembered->size) : std::nullopt,
                       options->volume.value_or(remembered ? remembered->volume
                                                           : botnim::SpeakerAudio::default_volume),
                       options->sound});
    std::optional<RecordingBackend> recorder;
    if (recording) recorder.emplace(window, *recording->file, botnim::settings_file_name);
    botnim::Backend& backend = recorder ? static_cast<botnim::Backend&>(*recorder) : window;
    botnim::Machine machine(backend);
    if (recorder) machine.set_file_overlay(&*recorder);
    botnim::MachineScope scope(machine);
    botnim::ProgramState program;

    // Read aloud when asked now or last time, or when the player's screen
    // reader runs; only what was asked is kept for next time.
    const bool keep_speaking = options->speak.value_or(remembered && remembered->speak);
    const bool speak = options->speak.value_or(keep_speaking || screen_reader_running());
    std::unique_ptr<SpeechDispatcher> voice;
    std::optional<botnim::host::ReadAloudFeed> read_aloud;
    if (speak) voice = SpeechDispatcher::connect(&error);
    if (speak && !voice)
      std::fprintf(stderr, "botnim: no speech: %s; playing without it\n", error.c_str());
    if (voice) {
      read_aloud.emplace(
          machine.text_cells(), [&program] { return botnim::host::read_aloud_facts(program); },
          *voice);
      machine.set_time_listener([&read_aloud](botnim::Machine& m) { read_aloud->look(m.now()); });
      window.set_read_board([&read_aloud, &machine] { read_aloud->read_board(machine.now()); });
    }

    // The end screen beside the recording: what the replay must draw.
    auto write_end_screen = [&](const botnim::CgaScreen& screen) -> bool {
      if (botnim::write_screen_png(recording->target.end_screen, screen, &error)) return true;
      say(error);
      return false;
    };
    const XConnectionWatch watch([&]() -> std::string {
      botnim::save_live_settings(program);
      std::string kept = !program.settings_read       ? "; the settings were not read yet"
                         : program.settings_not_saved ? "; the settings were not saved: " +
                                                            program.settings_not_saved->message()
                                                      : "; the settings were saved";
      if (!recorder) return kept;
      const botnim::CgaScreen& end = recorder->finish_cut(machine);
      if (recorder->complete()) {
        kept += ", the recording is in " + shown_path(recording->target.keys);
        if (write_end_screen(end))
          kept += ", its end screen in " + shown_path(recording->target.end_screen);
      }
      return kept;
    });

    const botnim::ProgramOutcome outcome = botnim::run_botling_nim(program);
    status = outcome.exit_status;
    machine.set_time_listener({});
    if (read_aloud) read_aloud->finish(machine.now());
    // The game gives up silently; the player is told once, here.
    if (program.settings_not_saved)
      say("the settings were not saved: " + program.settings_not_saved->message());
    // The start-up messages end without a line break; a shell prompt after
    // them should start on a line of its own.
    if (window.terminal_line_open()) std::fputc('\n', stdout);
    std::fflush(stdout);
    if (outcome.startup == botnim::ProgramOutcome::Startup::files_missing)
      std::fprintf(stderr, "%s\n",
                   botnim::host::printable(missing_file_note(".", outcome.failed_file)).c_str());
    if (auto state = window.window_state_at_close(); state && state_file) {
      state->speak = keep_speaking;
      if (!write_window_state(*state_file, *state, &error))
        say("the window's size is not remembered: " + error);
    }
    if (recorder) {
      recorder->finish();
      // The end screen belongs to the recording: written only beside one.
      if (recorder->complete() && write_end_screen(machine.screen())) {
        say("recorded " + std::to_string(recorder->keys_written()) + " keys to " +
            shown_path(recording->target.keys) + ", the end screen to " +
            shown_path(recording->target.end_screen));
      } else if (recorder->complete() || recording->file->failure()) {
        if (status == 0) status = 1;
      } else {
        say(std::string(recording->file->started()
                            ? "no key was pressed"
                            : "the game did not start: nothing was recorded") +
            "; " + shown_path(recording->target.keys) + " was left as it was");
      }
    }
  } catch (const std::exception& failure) {
    say(failure.what());
    status = 1;
  }
  SDL_Quit();
  return status;
}
