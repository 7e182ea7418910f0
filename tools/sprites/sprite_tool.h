#pragma once
// The command line of botnim-sprites, kept apart from main so that tests can
// run it.
#include <ostream>
#include <span>
#include <string>

namespace botnim::sprites {

// Runs one subcommand (args without the program name). Messages go to `err`;
// returns the exit status: 0 done, 1 failed, 2 bad command line.
int run_sprite_tool(std::span<const std::string> args, std::ostream& out, std::ostream& err);

}  // namespace botnim::sprites
