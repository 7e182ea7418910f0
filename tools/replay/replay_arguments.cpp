#include "tools/replay/replay_arguments.h"

#include <charconv>
#include <limits>
#include <vector>

#include "hosts/common/command_line.h"
#include "machine/file_reader.h"
#include "machine/text_format.h"

namespace botnim {

namespace {

template <typename Number>
bool parse_number(std::string_view text, Number low, Number high, Number& value) {
  const auto number = whole_number(text, low, high);
  if (number) value = *number;
  return number.has_value();
}

// A key script from a file: a regular file of at most 16 MiB, parsed where
// it was read (a copy would double its size in memory). The reason when it
// cannot be read.
std::optional<FileError> read_text_file(const std::string& path, std::vector<std::uint8_t>& text) {
  FileBytes read = read_whole_file(path, FileKind::key_script);
  if (!read.ok()) return read.error;
  text = std::move(read.bytes);
  return std::nullopt;
}

std::string shown(std::string_view value) { return host::shown_argument(value); }

constexpr std::int64_t longest_run_ms = 1'000'000'000'000;

}  // namespace

std::string replay_usage() {
  return "usage: botnim-replay [options]\n"
         "Runs Botling Nim on the headless machine and writes what it showed.\n"
         "  --dir DIR          the game's directory: image files and CONFIG.BOT (default .)\n"
         "  --keys SCRIPT      the keys to press, e.g. \"wait:500 6 + F1 wait:200 ESC 2\"\n"
         "  --keys-file FILE   the key script read from a file\n"
         "  --seed N           the clock reads N seconds at start (default: the script's\n"
         "                     \"# seed N\" line, else the real clock)\n"
         "  --trace FILE       one line per event, stamped with virtual microseconds\n"
         "  --png FILE         screenshot at the end\n"
         "  --snap MS:FILE     screenshot at virtual millisecond MS (repeatable)\n"
         "  --wav FILE         the speaker's sound, 48 kHz 16-bit mono\n"
         "  --speaker=KIND     model (default): the small speaker of a PC case;\n"
         "                     raw: the bare square wave, as before the model\n"
         "  --speech FILE      what the read-aloud says, a line each after its virtual\n"
         "                     millisecond, as the window (botnim --speak) says it\n"
         "  --max-ms N         stop after N virtual milliseconds (exit status 3)\n"
         "  --no-cga           a machine without the four-colour mode\n"
         "  --settings-out FILE  the settings the run ended with, for a recording that\n"
         "                     names its settings (which are never read from nor\n"
         "                     written to the game directory)\n"
         "  --link BASE_URL    print the address that plays the game in the page at\n"
         "                     BASE_URL (the keys, the seed, the settings read), and\n"
         "                     run nothing\n"
         "  --help             this text\n"
         "  --version          the version\n"
         "Exit status: the program's own when it ends, 0 when the key script is used up,\n"
         "3 at --max-ms, 2 for bad options, 1 when an output could not be written.\n"
         "Options take their value as --opt VALUE or --opt=VALUE.\n";
}

std::optional<ReplayArguments> parse_replay_arguments(std::span<const std::string_view> args,
                                                      std::string* error) {
  ReplayArguments parsed;
  ReplayOptions& options = parsed.options;
  std::optional<std::string_view> script_text;
  std::vector<std::uint8_t> script_file;
  auto fail = [&](std::string message) -> std::optional<ReplayArguments> {
    if (error) *error = std::move(message);
    return std::nullopt;
  };

  static constexpr host::OptionSpec table[] = {
      {"--help"},         {"--version"},          {"--no-cga"},
      {"--dir", true},    {"--keys", true, true}, {"--keys-file", true},
      {"--seed", true},   {"--trace", true},      {"--png", true},
      {"--snap", true},   {"--wav", true},        {"--speaker", true},
      {"--speech", true}, {"--max-ms", true},     {"--settings-out", true},
      {"--link", true},
  };
  const auto given = host::split_options(args, table, error);
  if (!given) return std::nullopt;
  for (const auto& [arg, value] : *given) {
    if (arg == "--help") {
      parsed.show_help = true;
    } else if (arg == "--version") {
      parsed.show_version = true;
    } else if (arg == "--no-cga") {
      options.cga_available = false;
    } else if (arg == "--dir") {
      options.directory = value;
    } else if (arg == "--keys" || arg == "--keys-file") {
      if (script_text) return fail("give the keys once, with --keys or --keys-file");
      if (arg == "--keys") {
        script_text = value;
      } else {
        if (const auto failed = read_text_file(value, script_file))
          return fail("--keys-file: " + failed->message());
        bool cut = false;
        script_text = whole_recorded_lines(
            std::string_view(reinterpret_cast<const char*>(script_file.data()), script_file.size()),
            &cut);
        if (cut)
          parsed.notes.push_back("--keys-file: " + shown(value) +
                                 " ends in part of a line (a recording cut short); "
                                 "that line was left out");
      }
    } else if (arg == "--seed") {
      std::uint32_t seed = 0;
      if (!parse_number<std::uint32_t>(value, 0, std::numeric_limits<std::uint32_t>::max(), seed))
        return fail("--seed takes a number from 0 to 4294967295, not \"" + shown(value) + "\"");
      options.clock_seconds = seed;
    } else if (arg == "--trace") {
      options.trace_file = value;
    } else if (arg == "--png") {
      options.png_file = value;
    } else if (arg == "--wav") {
      options.wav_file = value;
    } else if (arg == "--speaker") {
      const auto sound = speaker_sound_named(value);
      if (!sound) return fail("--speaker takes model or raw, not \"" + shown(value) + "\"");
      options.speaker_sound = *sound;
    } else if (arg == "--speech") {
      options.speech_file = value;
    } else if (arg == "--link") {
      parsed.link_base = value;
    } else if (arg == "--settings-out") {
      options.settings_out_file = value;
    } else if (arg == "--snap") {
      const auto colon = value.find(':');
      std::int64_t at = 0;
      if (colon == std::string::npos || colon + 1 >= value.size() ||
          !parse_number<std::int64_t>(std::string_view(value).substr(0, colon), 0, longest_run_ms,
                                      at))
        return fail("--snap takes MS:FILE, not \"" + shown(value) + "\"");
      options.snapshots.emplace_back(at, value.substr(colon + 1));
    } else if (arg == "--max-ms") {
      std::int64_t limit = 0;
      if (!parse_number<std::int64_t>(value, 0, longest_run_ms, limit))
        return fail("--max-ms takes a number of milliseconds, not \"" + shown(value) + "\"");
      options.max_ms = limit;
    }
  }

  if (script_text) {
    KeyScriptError script_error;
    auto script = parse_key_script(*script_text, &script_error);
    if (!script) return fail("key script: " + script_error.message());
    // A recorded script names its seed; --seed, when given, wins.
    if (!options.clock_seconds && script->seed) options.clock_seconds = script->seed;
    options.keys = std::move(*script);
  }
  if (parsed.link_base && !script_text) return fail("--link needs the game: --keys or --keys-file");
  if (const auto refusal = replay_refusal(options)) return fail(*refusal);
  return parsed;
}

}  // namespace botnim
