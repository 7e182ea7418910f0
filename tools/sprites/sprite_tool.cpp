#include "tools/sprites/sprite_tool.h"

#include <charconv>
#include <optional>
#include <vector>

#include "hosts/common/robot_icon.h"
#include "machine/png_file.h"
#include "machine/text_format.h"
#include "tools/sprites/board_preview.h"
#include "tools/sprites/contact_sheet.h"
#include "tools/sprites/icon_png.h"
#include "tools/sprites/sprite_compiler.h"
#include "tools/sprites/sprite_png.h"

namespace botnim::sprites {

namespace {

constexpr const char* usage_text =
    "usage: botnim-sprites COMMAND ...\n"
    "  build SRC_DIR OUT_DIR                  compile the picture sources into the 42 image files\n"
    "  png IMAGE.BIN OUT.png [--palette P] [--scale N]\n"
    "                                         an image file as a PNG (palette 0-3, default 2)\n"
    "  icon HEAD.BIN OUT.png SIZE             the program's icon, SIZE x SIZE pixels, transparent\n"
    "  import IN.png OUT.BIN|OUT.txt [--palette P]\n"
    "                                         a PNG back to an image file or a picture source\n"
    "  sheet DIR OUT.png                      all 42 pictures of DIR in the four palettes\n"
    "  preview DIR OUT.png [--palette P] [--scale N]\n"
    "                                         menu, text page and board composed from DIR\n";

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Command {
  std::vector<std::string> operands;
  int palette = 2;
  int scale = 1;
};

int parse_number(const std::string& option, const std::string& text, int low, int high) {
  const auto value = whole_number(text, low, high);
  if (!value)
    throw UsageError(option + " takes a number from " + std::to_string(low) + " to " +
                     std::to_string(high) + ", not \"" + text + "\"");
  return *value;
}

Command parse_command(std::span<const std::string> args, std::size_t operand_count,
                      bool takes_palette, bool takes_scale) {
  Command command;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if ((arg == "--palette" && takes_palette) || (arg == "--scale" && takes_scale)) {
      if (i + 1 == args.size()) throw UsageError(arg + " needs a value");
      if (arg == "--palette")
        command.palette = parse_number(arg, args[++i], 0, 3);
      else
        command.scale = parse_number(arg, args[++i], 1, 16);
    } else if (arg.starts_with("--")) {
      throw UsageError("unknown option " + arg);
    } else {
      command.operands.push_back(arg);
    }
  }
  if (command.operands.size() != operand_count)
    throw UsageError("expects " + std::to_string(operand_count) + " file or directory names");
  return command;
}

}  // namespace

int run_sprite_tool(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
  if (args.empty() || args[0] == "--help" || args[0] == "-h") {
    (args.empty() ? err : out) << usage_text;
    return args.empty() ? 2 : 0;
  }
  const std::string& name = args[0];
  const auto rest = args.subspan(1);
  try {
    if (name == "build") {
      const Command command = parse_command(rest, 2, false, false);
      build_game_files(command.operands[0], command.operands[1]);
    } else if (name == "png") {
      const Command command = parse_command(rest, 2, true, true);
      write_image_png(read_image_file(command.operands[0]), command.operands[1], command.palette,
                      command.scale);
    } else if (name == "icon") {
      const Command command = parse_command(rest, 3, false, false);
      const int size = parse_number("SIZE", command.operands[2], 16, 512);
      const auto rgba = host::robot_icon_rgba(read_image_file(command.operands[0]), size,
                                              host::robot_icon_colours());
      if (rgba.empty()) throw std::runtime_error("not a picture: " + command.operands[0]);
      write_icon_png(command.operands[1], size, rgba);
    } else if (name == "import") {
      const Command command = parse_command(rest, 2, true, false);
      import_png(command.operands[0], command.operands[1], command.palette);
    } else if (name == "sheet") {
      const Command command = parse_command(rest, 2, false, false);
      write_contact_sheet(command.operands[0], command.operands[1]);
    } else if (name == "preview") {
      const Command command = parse_command(rest, 2, true, true);
      write_board_preview(command.operands[0], command.operands[1], command.palette, command.scale);
    } else {
      err << "botnim-sprites: unknown command \"" << name << "\"\n" << usage_text;
      return 2;
    }
  } catch (const UsageError& error) {
    err << "botnim-sprites " << name << ": " << error.what() << "\n" << usage_text;
    return 2;
  } catch (const std::exception& error) {
    err << "botnim-sprites " << name << ": " << error.what() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace botnim::sprites
