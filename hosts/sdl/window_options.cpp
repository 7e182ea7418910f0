#include "hosts/sdl/window_options.h"

#include <charconv>

namespace botnim::sdl {

std::string window_usage() {
  return "usage: botnim [options]\n"
         "Plays Botling Nim in a window, with the game files of the game directory.\n"
         "  --dir DIR              the game directory: image files, CONFIG.BOT, screenshots\n"
         "                         (default: the current directory)\n"
         "  --fullscreen           start in full screen (Alt+Enter toggles)\n"
         "  --scale N              open the window at N times 320x240 (1 to 16)\n"
         "  --integer-scale        whole-number pixel sizes, the rest letterboxed\n"
         "  --record FILE          write the seed and every key to FILE at the end,\n"
         "                         for botnim-replay --keys-file FILE\n"
         "  --pause-on-focus-loss  pause when the window loses the keyboard\n"
         "  --help                 this text\n"
         "  --version              the version\n"
         "Keys of the window: Alt+Enter full screen, F12 or Print Screen screenshot,\n"
         "Pause pauses (any key resumes).\n";
}

std::optional<WindowOptions> parse_window_options(std::span<const std::string_view> args,
                                                  std::string* error) {
  WindowOptions options;
  auto fail = [&](std::string message) -> std::optional<WindowOptions> {
    if (error) *error = std::move(message);
    return std::nullopt;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    // --option=value is the same as --option value.
    std::optional<std::string_view> attached;
    if (const auto equals = arg.find('='); arg.starts_with("--") && equals != arg.npos) {
      attached = arg.substr(equals + 1);
      arg = arg.substr(0, equals);
    }
    const bool takes_value = arg == "--dir" || arg == "--scale" || arg == "--record";
    std::string value;
    if (takes_value) {
      if (attached) {
        value = std::string(*attached);
      } else {
        if (i + 1 >= args.size()) return fail(std::string(arg) + " needs a value");
        value = std::string(args[++i]);
      }
      if (value.empty()) return fail(std::string(arg) + " needs a value");
    } else if (attached) {
      return fail(std::string(arg) + " takes no value");
    }

    if (arg == "--help" || arg == "-h") {
      options.show_help = true;
    } else if (arg == "--version") {
      options.show_version = true;
    } else if (arg == "--fullscreen") {
      options.full_screen = true;
    } else if (arg == "--integer-scale") {
      options.integer_scale = true;
    } else if (arg == "--pause-on-focus-loss") {
      options.pause_on_focus_loss = true;
    } else if (arg == "--dir") {
      options.directory = value;
    } else if (arg == "--record") {
      options.record_file = value;
    } else if (arg == "--scale") {
      int scale = 0;
      const auto result = std::from_chars(value.data(), value.data() + value.size(), scale);
      if (result.ec != std::errc() || result.ptr != value.data() + value.size() || scale < 1 ||
          scale > largest_scale)
        return fail("--scale takes a whole number from 1 to " + std::to_string(largest_scale) +
                    ", not \"" + value + "\"");
      options.scale = scale;
    } else {
      return fail("unknown option \"" + std::string(arg) + "\"");
    }
  }
  return options;
}

}  // namespace botnim::sdl
