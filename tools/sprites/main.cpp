// botnim-sprites: the picture tool of Botling Nim (see docs/sprites.md).
#include <iostream>
#include <string>
#include <vector>

#include "machine/file_writer.h"
#include "machine/standard_descriptors.h"
#include "tools/sprites/sprite_tool.h"

int main(int argc, char** argv) {
  botnim::open_closed_standard_descriptors();
  botnim::remove_temporary_files_on_stop_signals();
  const std::vector<std::string> args(argv + 1, argv + argc);
  return botnim::sprites::run_sprite_tool(args, std::cout, std::cerr);
}
