#pragma once
// The command line of botnim-replay.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tools/replay/replay.h"

namespace botnim {

struct ReplayArguments {
  ReplayOptions options;
  bool show_help = false;
  bool show_version = false;
  // --link BASE_URL: print the address that opens the game in the page at
  // BASE_URL, instead of running it.
  std::optional<std::string> link_base;
  // Said once on stderr before the run, which goes on.
  std::vector<std::string> notes;
};

// Parses the arguments after the program name. On an error returns nullopt
// with a one-line message in *error. --keys-file is read here.
std::optional<ReplayArguments> parse_replay_arguments(std::span<const std::string_view> args,
                                                      std::string* error);

std::string replay_usage();

}  // namespace botnim
