#include "hosts/sdl/window_options.h"

#include <charconv>

#include "hosts/common/command_line.h"
#include "hosts/common/pad_mapping.h"
#include "machine/text_format.h"

namespace botnim::sdl {

std::string window_usage() {
  std::string pads;
  for (const host::PadLegendLine& line : host::pad_legend)
    pads += "  " + std::string(line.buttons) + ": " + std::string(line.gives) + "\n";
  return "usage: botnim [options]\n"
         "Plays Botling Nim in a window, with the game files of the game directory.\n"
         "  --dir DIR              the game directory: image files, CONFIG.BOT, screenshots\n"
         "                         (default: the current directory)\n"
         "  --fullscreen           start in full screen (Alt+Enter toggles)\n"
         "  --scale N              open the window at N times 320x240 (1 to 16)\n"
         "  --integer-scale        whole-number pixel sizes, the rest letterboxed\n"
         "  --record FILE          write every key to FILE as it is read, for\n"
         "                         botnim-replay --keys-file FILE; the end screen beside it\n"
         "  --pause-on-focus-loss  pause when the window loses the keyboard\n"
         "  --speak                read the game aloud through speech-dispatcher (kept for\n"
         "                         next time; also on while the Orca screen reader runs)\n"
         "  --no-speak             do not read aloud (kept for next time)\n"
         "  --volume N             the sound's volume, 0 to 100 (default: as last left,\n"
         "                         else 100); F9 and F10 turn it down and up\n"
         "  --speaker KIND         model (default): the small speaker of a PC case;\n"
         "                         raw: the bare square wave\n"
         "  --help                 this text\n"
         "  --version              the version\n"
         "Keys of the window: Alt+Enter full screen, F12 or Print Screen screenshot,\n"
         "Pause pauses (any key resumes), B reads the board aloud, F9/F10 volume\n"
         "down/up.\n"
         "The digit row and the keypad give 1-9 and 0 on every layout, with Shift or\n"
         "without, Num Lock on or off; where the layout has no + or - without Shift,\n"
         "the two keys right of 0 give - and + (docs/window.md has them per layout).\n"
         "Game pads, any number, plugged in at any time (held buttons repeat):\n" +
         pads + "Options take their value as --opt VALUE or --opt=VALUE.\n";
}

std::optional<WindowOptions> parse_window_options(std::span<const std::string_view> args,
                                                  std::string* error) {
  static constexpr host::OptionSpec table[] = {
      {"--help"},
      {"--version"},
      {"--fullscreen"},
      {"--integer-scale"},
      {"--pause-on-focus-loss"},
      {"--speak"},
      {"--no-speak"},
      {"--dir", true},
      {"--record", true},
      {"--scale", true},
      {"--volume", true},
      {"--speaker", true},
  };
  const auto given = host::split_options(args, table, error);
  if (!given) return std::nullopt;
  WindowOptions options;
  for (const auto& [name, value] : *given) {
    if (name == "--help") {
      options.show_help = true;
    } else if (name == "--version") {
      options.show_version = true;
    } else if (name == "--fullscreen") {
      options.full_screen = true;
    } else if (name == "--integer-scale") {
      options.integer_scale = true;
    } else if (name == "--pause-on-focus-loss") {
      options.pause_on_focus_loss = true;
    } else if (name == "--speak" || name == "--no-speak") {
      if (options.speak && *options.speak != (name == "--speak")) {
        if (error) *error = "give --speak or --no-speak, not both";
        return std::nullopt;
      }
      options.speak = name == "--speak";
    } else if (name == "--dir") {
      options.directory = value;
    } else if (name == "--record") {
      options.record_file = value;
    } else if (name == "--volume") {
      int volume = 0;
      const auto result = std::from_chars(value.data(), value.data() + value.size(), volume);
      if (result.ec != std::errc() || result.ptr != value.data() + value.size() || volume < 0 ||
          volume > 100) {
        if (error)
          *error = "--volume takes a whole number from 0 to 100, not \"" +
                   host::shown_argument(value) + "\"";
        return std::nullopt;
      }
      options.volume = volume;
    } else if (name == "--speaker") {
      const auto sound = speaker_sound_named(value);
      if (!sound) {
        if (error)
          *error = "--speaker takes model or raw, not \"" + host::shown_argument(value) + "\"";
        return std::nullopt;
      }
      options.sound = *sound;
    } else if (name == "--scale") {
      const auto scale = whole_number(value, 1, largest_scale);
      if (!scale) {
        if (error)
          *error = "--scale takes a whole number from 1 to " + std::to_string(largest_scale) +
                   ", not \"" + host::shown_argument(value) + "\"";
        return std::nullopt;
      }
      options.scale = scale;
    }
  }
  return options;
}

}  // namespace botnim::sdl
