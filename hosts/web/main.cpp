// Botling Nim in a web page. The page (site/page.js) loads the game files
// into /game, restores the player's CONFIG.BOT there and starts the program
// with the arguments of a scripted run, if the page's address asked for one:
//   --keys SCRIPT   the key script (docs/headless.md)
//   --seed N        the clock's seconds at start (default: the real clock)
//   --fast          run the script as fast as it goes, not at the game's pace
//   --game LINK     a game link's text (hosts/common/game_link.h), played in
//                   the replay player (hosts/web/replay_player.h)
//   --speaker raw   the bare square wave instead of the modelled speaker (the
//                   page's setting; the page changes it live with
//                   botnim_set_speaker)
// A scripted run leaves /run/trace.txt, /run/run.wav and /run/end.png as
// botnim-replay does with --trace, --wav and --png.
#include <emscripten.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/common/game_link.h"
#include "hosts/common/key_script.h"
#include "hosts/common/pad_mapping.h"
#include "hosts/common/read_aloud_facts.h"
#include "hosts/common/read_aloud_feed.h"
#include "hosts/web/replay_player.h"
#include "hosts/web/script_limits.h"
#include "hosts/web/web_backend.h"
#include "machine/file_overlay.h"
#include "machine/file_writer.h"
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
EM_JS(void, page_replay_timeline, (const double* key_ms, int count, double end_ms), {
  botnimReplay.timeline(Array.from(HEAPF64.subarray(key_ms >> 3, (key_ms >> 3) + count)), end_ms);
});
EM_JS(void, page_replay_ended, (), { botnimReplay.reachedEnd(); });
EM_ASYNC_JS(void, page_replay_wait, (double ms), { await botnimPage.nap(ms); });
EM_JS(void, page_say, (const char* text), { botnimPage.say(UTF8ToString(text)); });
// clang-format on

namespace {

// Longest key script taken from a page's address.
constexpr std::size_t longest_script = 8000;

botnim::web::WebBackend* the_backend = nullptr;
botnim::host::ReadAloudFeed* the_read_aloud = nullptr;
// The running program, for the settings a quit would save (none in a
// scripted run, which keeps the player's settings out of it).
const botnim::ProgramState* the_program = nullptr;
botnim::Machine* the_machine = nullptr;
botnim::web::ReplayPlayer* the_player = nullptr;

// The read-aloud's lines go to the page's live region as they are final.
class LiveRegion : public botnim::host::SpeechSink {
 public:
  void speak(const botnim::host::SpokenLine& line) override { page_say(line.text.c_str()); }
};

struct Arguments {
  std::optional<std::string> keys;
  std::optional<std::string> game;
  std::optional<std::uint32_t> seed;
  bool fast = false;
  botnim::SpeakerSound sound = botnim::SpeakerSound::modelled;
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
    } else if (arg == "--speaker" && i + 1 < argc) {
      const auto sound = botnim::speaker_sound_named(argv[++i]);
      if (!sound) return "--speaker takes model or raw";
      args->sound = *sound;
    } else if ((arg == "--keys" || arg == "--seed" || arg == "--game") && i + 1 < argc) {
      const std::string_view value = argv[++i];
      if (auto refusal = botnim::web::control_character_refusal(arg.substr(2), value))
        return refusal;
      if (arg == "--game") {
        args->game = std::string(value);
      } else if (arg == "--keys") {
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
  if (args->game && (args->keys || args->seed))
    return "a game link holds its keys and seed: give game= alone";
  return std::nullopt;
}

// What the settings read of a scripted run returns: the script's own, or
// the shipped file's. A run's writes stay in memory, so that every run of
// a replay starts from the same file and the player's are never touched.
std::optional<std::vector<std::uint8_t>> scripted_settings(const botnim::KeyScript& script) {
  if (script.settings)
    return script.settings->file_found ? std::optional(script.settings->bytes) : std::nullopt;
  std::ifstream in("/game/" + std::string(botnim::settings_file_name), std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// What the program's settings read returned, noted on the way (the game
// directory's file is read as it is), for a link of the game.
class SettingsReadNote : public botnim::FileOverlay {
 public:
  std::optional<ReadOutcome> read(std::string_view, std::span<std::uint8_t>) override {
    return std::nullopt;
  }
  std::optional<WriteOutcome> write(std::string_view, std::span<const std::uint8_t>) override {
    return std::nullopt;
  }
  void was_read(std::string_view name, bool opened, std::span<const std::uint8_t> bytes) override {
    if (read_ || !botnim::same_ignoring_case(name, botnim::settings_file_name)) return;
    read_ = botnim::ScriptSettings{.file_found = opened,
                                   .bytes = std::vector<std::uint8_t>(bytes.begin(), bytes.end())};
  }
  const std::optional<botnim::ScriptSettings>& settings() const { return read_; }

 private:
  std::optional<botnim::ScriptSettings> read_;
};

// The game of the page's run so far, or of its last run once it ended: what
// "Share this game" makes a link of.
std::optional<botnim::KeyScript> last_game;
std::optional<botnim::ScriptSettings> last_settings;
const SettingsReadNote* the_settings_note = nullptr;

std::optional<botnim::KeyScript> game_to_share() {
  std::optional<botnim::KeyScript> game = last_game;
  if (the_backend) game = the_backend->game_so_far();
  if (!game) return std::nullopt;
  game->settings = last_settings;
  if (the_settings_note && the_settings_note->settings())
    game->settings = the_settings_note->settings();
  return game;
}

struct RunEnd {
  int status = 0;
  std::string failure;   // what stopped the program, if it did not end
  bool restart = false;  // a replay's seek backwards: run again
};

// One run of the program on the page.
RunEnd run_program(botnim::web::WebBackend::Options options, bool write_outputs) {
  const bool scripted = options.script.has_value();
  const std::optional<botnim::KeyScript> options_script_copy = options.script;
  botnim::MemoryFiles settings_held;
  if (scripted) settings_held.hold(botnim::settings_file_name, scripted_settings(*options.script));

  botnim::web::WebBackend backend(std::move(options));
  the_backend = &backend;
  botnim::Machine machine(backend);
  the_machine = &machine;
  machine.set_game_directory("/game");
  if (scripted) machine.set_file_overlay(&settings_held);
  // A scripted run keeps the trace for its file.
  std::ostringstream trace;
  if (scripted) machine.set_trace(&trace);

  // A scripted run's settings are the script's (or the shipped file's); a
  // live run's are noted as they are read.
  SettingsReadNote settings_note;
  if (scripted) {
    const auto held = scripted_settings(*options_script_copy);
    last_settings = botnim::ScriptSettings{.file_found = held.has_value(),
                                           .bytes = held.value_or(std::vector<std::uint8_t>{})};
  } else {
    last_settings.reset();
    machine.set_file_overlay(&settings_note);
    the_settings_note = &settings_note;
  }
  last_game.reset();

  RunEnd end;
  botnim::ProgramState program;
  LiveRegion live_region;
  botnim::host::ReadAloudFeed read_aloud(
      machine.text_cells(), [&program] { return botnim::host::read_aloud_facts(program); },
      live_region);
  the_read_aloud = &read_aloud;
  // Read aloud as virtual time moves, but not while a replay runs unseen.
  machine.set_time_listener([&read_aloud, &backend](botnim::Machine& m) {
    if (!backend.seeking()) read_aloud.look(m.now());
  });
  if (!scripted) the_program = &program;
  {
    botnim::MachineScope scope(machine);
    try {
      end.status = botnim::run_botling_nim(program).exit_status;
      machine.trace("exit " + std::to_string(end.status));
    } catch (const botnim::MachineStop& stop) {
      // The script was used up, or the run reached its bound.
      if (stop.reason == botnim::MachineStop::Reason::time_limit)
        end.failure = botnim::web::run_too_long_message();
    } catch (const botnim::web::RestartReplay&) {
      end.restart = true;
    } catch (const std::exception& error) {
      end.failure = std::string("the program stopped: ") + error.what();
    }
  }
  if (!end.restart) backend.present_now();
  machine.set_time_listener({});
  if (!end.restart && !backend.seeking()) read_aloud.finish(machine.now());
  last_game = backend.game_so_far();
  if (settings_note.settings()) last_settings = settings_note.settings();
  the_settings_note = nullptr;
  if (the_player && !end.restart) the_player->set_end(machine.now());
  if (end.failure.empty() && !end.restart && scripted && write_outputs) {
    botnim::write_whole_file("/run/trace.txt", trace.str());
    botnim::write_speaker_wav("/run/run.wav", machine.speaker().signal(), machine.now(), nullptr,
                              backend.speaker_sound());
    botnim::write_screen_png("/run/end.png", machine.screen());
  }
  the_backend = nullptr;
  the_read_aloud = nullptr;
  the_machine = nullptr;
  the_program = nullptr;
  return end;
}

// A game link in the replay player: one unseen run through the whole game
// learns the keys' moments and the end for the page's timeline; then the
// game plays from the start, and every seek behind where it stands plays
// it again from the start, unseen up to the moment sought. At the end the
// player stays, for seeks back, until the page leaves or the player takes
// over and the program ends.
int play_replay(botnim::web::WebBackend::Options options) {
  botnim::web::ReplayPlayer player;
  the_player = &player;
  options.player = &player;
  player.seek(std::numeric_limits<botnim::virtual_time::Nanoseconds>::max());
  RunEnd end = run_program(options, false);
  if (!end.failure.empty()) {
    page_failed(end.failure.c_str());
    return 1;
  }
  std::vector<double> key_ms;
  for (const auto at : player.key_times()) key_ms.push_back(static_cast<double>(at) / 1e6);
  page_replay_timeline(key_ms.data(), static_cast<int>(key_ms.size()),
                       static_cast<double>(*player.end()) / 1e6);
  player.seek(0);
  for (;;) {
    end = run_program(options, true);
    if (end.restart) continue;
    if (!end.failure.empty()) {
      page_failed(end.failure.c_str());
      return 1;
    }
    if (player.taken_over()) {
      page_ended(end.status, 1);
      return end.status;
    }
    page_replay_ended();
    while (!player.seek_pending() && !player.take_over_asked()) page_replay_wait(250);
    // Taking over at the end plays the game to its end again and hands
    // over there.
    if (!player.seek_pending()) player.seek(*player.end());
  }
}

}  // namespace

extern "C" {

// A key went down: its place (USB usage), the letter it is on the layout
// (0: none), the modifiers held (bits: 1 Shift, 2 Ctrl, 4 left Alt, 8 any
// Alt, 16 Num Lock), the text it types, and what the page knows of the
// layout: what the keys at the US '-' and '=' type (0: not known) and
// whether another key types '+' (bit 1) or '-' (bit 2) without Shift.
EMSCRIPTEN_KEEPALIVE int botnim_key_down(int place, int layout_letter, int modifiers,
                                         const char* text, int at_minus, int at_equals,
                                         int signs_elsewhere) {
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
  key.layout = {.at_minus_place = static_cast<char32_t>(at_minus),
                .at_equals_place = static_cast<char32_t>(at_equals),
                .plus_elsewhere = (signs_elsewhere & 1) != 0,
                .minus_elsewhere = (signs_elsewhere & 2) != 0};
  return the_backend->key_down(key, text);
}

// The keys the game was given in this run (for tests and tools); valid until
// the next call into the program.
EMSCRIPTEN_KEEPALIVE const char* botnim_keys_given() {
  static std::string given;
  given = the_backend ? the_backend->keys_given() : std::string();
  return given.c_str();
}

// Pad `pad` (the Gamepad API's index) is now in this state: its standard
// buttons as bits, its triggers (0 to 1) and its left stick (-1 to 1).
EMSCRIPTEN_KEEPALIVE void botnim_pad(int pad, int buttons, double left_trigger,
                                     double right_trigger, double stick_x, double stick_y) {
  if (the_backend)
    the_backend->pad_state(pad, {.buttons = static_cast<std::uint32_t>(buttons),
                                 .left_trigger = left_trigger,
                                 .right_trigger = right_trigger,
                                 .stick_x = stick_x,
                                 .stick_y = stick_y});
}

// The pad mapping as the page's legend shows it, "buttons: keys" one after
// another (static text).
EMSCRIPTEN_KEEPALIVE const char* botnim_pad_legend() {
  static const std::string legend = [] {
    std::string text;
    for (const botnim::host::PadLegendLine& line : botnim::host::pad_legend) {
      if (!text.empty()) text += " \u00b7 ";
      text += std::string(line.buttons) + ": " + std::string(line.gives);
    }
    return text;
  }();
  return legend.c_str();
}

EMSCRIPTEN_KEEPALIVE void botnim_pad_gone(int pad) {
  if (the_backend) the_backend->pad_gone(pad);
}

EMSCRIPTEN_KEEPALIVE void botnim_key_up(int place) {
  if (the_backend) the_backend->key_up(place);
}

// The page's sound setting: 1 the bare square wave, 0 the modelled speaker.
EMSCRIPTEN_KEEPALIVE void botnim_set_speaker(int raw) {
  if (the_backend)
    the_backend->set_speaker_sound(raw ? botnim::SpeakerSound::raw
                                       : botnim::SpeakerSound::modelled);
}

EMSCRIPTEN_KEEPALIVE void botnim_focus_lost() {
  if (the_backend) the_backend->focus_lost();
}

// B: the board read out, after whatever waits to be said; the page's own
// key, never passed to the game.
EMSCRIPTEN_KEEPALIVE void botnim_read_board() {
  if (the_read_aloud && the_machine)
    the_read_aloud->read_board(the_machine->now());
  else
    page_say("The game has not started.");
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

// The replay player's controls (hosts/web/site/replay-player.js). Each
// only notes what is asked; the run takes it up at its next step.
EMSCRIPTEN_KEEPALIVE void botnim_replay_play(int playing) {
  if (!the_player) return;
  if (playing)
    the_player->play();
  else
    the_player->pause();
}
EMSCRIPTEN_KEEPALIVE void botnim_replay_seek(double ms) {
  if (the_player) the_player->seek(static_cast<botnim::virtual_time::Nanoseconds>(ms * 1e6));
}
EMSCRIPTEN_KEEPALIVE void botnim_replay_speed(double rate) {
  if (the_player)
    the_player->set_rate(
        rate, static_cast<botnim::virtual_time::Nanoseconds>(emscripten_get_now() * 1e6));
}
EMSCRIPTEN_KEEPALIVE void botnim_replay_take_over() {
  if (the_player) the_player->take_over();
}
// The page's address (at `base`) of the game played so far, or of the last
// one; a text starting with '#' says why there is none. Valid until the
// next call.
EMSCRIPTEN_KEEPALIVE const char* botnim_share_link(const char* base) {
  static std::string text;
  const std::optional<botnim::KeyScript> game = game_to_share();
  std::string error = "the game has not started yet";
  std::optional<std::string> link;
  if (game) link = botnim::host::encode_game_link(*game, &error);
  text = link ? botnim::host::game_link_address(base ? base : "", *link) : "#" + error;
  return text.c_str();
}

// Where the replay stands, in virtual milliseconds (-1: no run).
EMSCRIPTEN_KEEPALIVE double botnim_replay_now() {
  return the_machine ? static_cast<double>(the_machine->now()) / 1e6 : -1;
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
  options.sound = args.sound;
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
  if (args.game) {
    std::string error;
    options.script = botnim::host::decode_game_link(*args.game, &error);
    if (!options.script) {
      page_refuse(("Game link: " + error + ".").c_str());
      return 2;
    }
    if (auto refusal = botnim::web::script_refusal(*options.script)) {
      page_refuse(("Game link: " + *refusal).c_str());
      return 2;
    }
    options.time_limit_ms = botnim::web::longest_scripted_run_ms;
    options.clock_seconds = options.script->seed
                                ? *options.script->seed
                                : static_cast<std::uint32_t>(emscripten_get_now() / 1000);
    options.paced = !args.fast;
    return play_replay(std::move(options));
  }
  const bool scripted = options.script.has_value();
  const RunEnd end = run_program(std::move(options), true);
  if (!end.failure.empty()) {
    page_failed(end.failure.c_str());
    return 1;
  }
  page_ended(end.status, scripted ? 1 : 0);
  return end.status;
}
