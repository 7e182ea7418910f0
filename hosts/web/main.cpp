// Botling Nim in a web page. The page (site/page.js) loads the game files
// into /game, restores the player's CONFIG.BOT there and starts the program
// with the arguments of a scripted run, if the page's address asked for one:
//   --keys SCRIPT   the key script (docs/headless.md)
//   --seed N        the clock's seconds at start (default: the real clock)
//   --fast          run the script as fast as it goes, not at the game's pace
// A scripted run leaves /run/trace.txt, /run/run.wav and /run/end.png as
// botnim-replay does with --trace, --wav and --png.
#include <emscripten.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "hosts/common/key_script.h"
#include "hosts/web/read_aloud.h"
#include "hosts/web/script_limits.h"
#include "hosts/web/web_backend.h"
#include "machine/machine.h"
#include "machine/png_file.h"
#include "machine/speaker_audio.h"
#include "machine/text_format.h"
#include "shell/program.h"
#include "shell/program_state.h"
#include "shell/settings_file.h"

// clang-format off
EM_JS(void, page_refuse, (const char* message), { botnimPage.refuse(UTF8ToString(message)); });
EM_JS(void, page_failed, (const char* message), { botnimPage.failed(UTF8ToString(message)); });
EM_JS(void, page_ended, (int status, int scripted), { botnimPage.ended(status, scripted); });
EM_JS(void, page_say, (const char* key, const char* text),
      { botnimPage.say(UTF8ToString(key), UTF8ToString(text)); });
// clang-format on

namespace {

// Longest key script taken from a page's address.
constexpr std::size_t longest_script = 8000;

botnim::web::WebBackend* the_backend = nullptr;
botnim::web::ReadAloud* the_read_aloud = nullptr;
// The running program, for the settings a quit would save (none in a
// scripted run, which keeps the player's settings out of it).
const botnim::ProgramState* the_program = nullptr;

struct Arguments {
  std::optional<std::string> keys;
  std::optional<std::uint32_t> seed;
  bool fast = false;
};

std::optional<std::uint32_t> parse_seed(std::string_view text) {
  return botnim::whole_number<std::uint32_t>(text);
}

// Fills *args; on a bad argument returns the message to show.
std::optional<std::string> parse_arguments(int argc, char** argv, Arguments* args) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--fast") {
      args->fast = true;
    } else if ((arg == "--keys" || arg == "--seed") && i + 1 < argc) {
      const std::string_view value = argv[++i];
      if (auto refusal = botnim::web::control_character_refusal(arg.substr(2), value))
        return refusal;
      if (arg == "--keys") {
        if (value.size() > longest_script)
          return "key script too long (" + std::to_string(value.size()) + " characters, at most " +
                 std::to_string(longest_script) + ")";
        args->keys = std::string(value);
      } else {
        args->seed = parse_seed(value);
        if (!args->seed) return "bad seed \"" + std::string(value) + "\" (a number 0-4294967295)";
      }
    } else {
      return "unknown argument \"" + std::string(arg) + "\"";
    }
  }
  return std::nullopt;
}

}  // namespace

extern "C" {

// A key went down: its place (USB usage), the letter it is on the layout
// (0: none), the modifiers held (bits: 1 Shift, 2 Ctrl, 4 left Alt, 8 any
// Alt, 16 Num Lock) and the text it types.
EMSCRIPTEN_KEEPALIVE int botnim_key_down(int place, int layout_letter, int modifiers,
                                         const char* text) {
  if (!the_backend) return 0;
  botnim::host::KeyDown key;
  key.place = static_cast<std::uint16_t>(place);
  if (layout_letter >= 'a' && layout_letter <= 'z')
    key.layout_letter = static_cast<char>(layout_letter);
  key.modifiers = {.shift = (modifiers & 1) != 0,
                   .ctrl = (modifiers & 2) != 0,
                   .left_alt = (modifiers & 4) != 0,
                   .any_alt = (modifiers & 8) != 0,
                   .num_lock = (modifiers & 16) != 0};
  return the_backend->key_down(key, text);
}

EMSCRIPTEN_KEEPALIVE void botnim_key_up(int place) {
  if (the_backend) the_backend->key_up(place);
}

EMSCRIPTEN_KEEPALIVE void botnim_focus_lost() {
  if (the_backend) the_backend->focus_lost();
}

// The board as the page reads it out on its own key, never passed to the
// game; the text stays valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* botnim_board() {
  static std::string text;
  text = the_read_aloud ? the_read_aloud->board() : std::string("The game has not started.");
  return text.c_str();
}

// How many bytes CONFIG.BOT holds.
EMSCRIPTEN_KEEPALIVE int botnim_settings_size() {
  return static_cast<int>(botnim::settings_file_size);
}

// The bytes (botnim_settings_size of them) a quit would write to CONFIG.BOT
// now; 0 before the program has read its settings.
EMSCRIPTEN_KEEPALIVE int botnim_live_settings(std::uint8_t* bytes) {
  if (!the_program || !the_program->settings_taken) return 0;
  const auto record = botnim::settings_bytes(botnim::live_settings(*the_program));
  std::copy(record.begin(), record.end(), bytes);
  return 1;
}

}  // extern "C"

int main(int argc, char** argv) {
  // emscripten's umask starts at 0777, and its file system keeps to the
  // modes: a file written the safe way (a temporary made by mkstemp, then
  // given the mode open() would give) could not be read back, by the page
  // or by the program's next run. A login's usual mask instead.
  ::umask(022);
  Arguments args;
  if (auto message = parse_arguments(argc, argv, &args)) {
    page_refuse(message->c_str());
    return 2;
  }
  botnim::web::WebBackend::Options options;
  if (args.keys) {
    botnim::KeyScriptError error;
    options.script = botnim::parse_key_script(*args.keys, &error);
    if (!options.script) {
      page_refuse(("key script: " + error.message()).c_str());
      return 2;
    }
    if (auto refusal = botnim::web::script_refusal(*options.script)) {
      page_refuse(refusal->c_str());
      return 2;
    }
    options.time_limit_ms = botnim::web::longest_scripted_run_ms;
    options.clock_seconds =
        args.seed ? *args.seed : static_cast<std::uint32_t>(emscripten_get_now() / 1000);
    options.paced = !args.fast;
  }
  const bool scripted = options.script.has_value();

  botnim::web::WebBackend backend(std::move(options));
  the_backend = &backend;
  botnim::Machine machine(backend);
  machine.set_game_directory("/game");
  machine.speaker().signal().keep_history(scripted);
  // A scripted run keeps the trace for its file.
  std::ostringstream trace;
  if (scripted) machine.set_trace(&trace);

  int status = 0;
  botnim::ProgramState program;
  botnim::web::ReadAloud read_aloud(machine.text_cells(), program);
  the_read_aloud = &read_aloud;
  backend.set_presented([&read_aloud] {
    for (const auto& spoken : read_aloud.news()) page_say(spoken.key.c_str(), spoken.text.c_str());
  });
  if (!scripted) the_program = &program;
  std::string failure;
  {
    botnim::MachineScope scope(machine);
    try {
      status = botnim::run_botling_nim(program).exit_status;
      machine.trace("exit " + std::to_string(status));
    } catch (const botnim::MachineStop& stop) {
      // The script was used up, or the run reached its bound.
      if (stop.reason == botnim::MachineStop::Reason::time_limit)
        failure = botnim::web::run_too_long_message();
    } catch (const std::exception& error) {
      failure = std::string("the program stopped: ") + error.what();
    }
  }
  backend.present_now();
  if (!failure.empty()) {
    the_backend = nullptr;
    the_read_aloud = nullptr;
    page_failed(failure.c_str());
    return 1;
  }
  if (scripted) {
    std::ofstream("/run/trace.txt", std::ios::binary) << trace.str();
    botnim::write_speaker_wav("/run/run.wav", machine.speaker().signal(), machine.now());
    botnim::write_screen_png("/run/end.png", machine.screen());
  }
  the_backend = nullptr;
  the_read_aloud = nullptr;
  page_ended(status, scripted ? 1 : 0);
  return status;
}
