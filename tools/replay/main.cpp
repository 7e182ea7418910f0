// botnim-replay: runs Botling Nim headless from a key script (see
// docs/headless.md).
#include <exception>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/common/command_line.h"
#include "hosts/common/game_link.h"
#include "machine/file_writer.h"
#include "machine/standard_descriptors.h"
#include "tools/replay/replay.h"
#include "tools/replay/replay_arguments.h"

int main(int argc, char** argv) {
  botnim::open_closed_standard_descriptors();
  botnim::remove_temporary_files_on_stop_signals();
  std::vector<std::string_view> args(argv + 1, argv + argc);
  std::string error;
  const auto parsed = botnim::parse_replay_arguments(args, &error);
  if (!parsed) {
    std::cerr << "botnim-replay: " << botnim::host::printable(error) << "\n"
              << "Try botnim-replay --help.\n";
    return botnim::bad_usage_status;
  }
  if (parsed->show_help) {
    std::cout << botnim::replay_usage();
    return 0;
  }
  if (parsed->show_version) {
    std::cout << "botnim-replay (Botling Nim) " << BOTNIM_VERSION << "\n";
    return 0;
  }
  if (parsed->link_base) {
    // The seed the run would have (--seed, or the recording's) goes along.
    botnim::KeyScript game = parsed->options.keys;
    game.seed = parsed->options.clock_seconds;
    const auto text = botnim::host::encode_game_link(game, &error);
    if (!text) {
      std::cerr << "botnim-replay: --link: " << error << "\n";
      return botnim::bad_usage_status;
    }
    std::cout << botnim::host::game_link_address(*parsed->link_base, *text) << "\n";
    return 0;
  }
  for (const auto& note : parsed->notes)
    std::cerr << "botnim-replay: " << botnim::host::printable(note) << "\n";
  try {
    const botnim::ReplayResult result = botnim::run_replay(parsed->options);
    std::cout << result.terminal_output << std::flush;
    for (const auto& note : result.notes)
      std::cerr << "botnim-replay: " << botnim::host::printable(note) << "\n";
    for (const auto& message : result.errors)
      std::cerr << "botnim-replay: " << botnim::host::printable(message) << "\n";
    if (result.ending == botnim::ReplayResult::Ending::time_limit)
      std::cerr << "botnim-replay: stopped at the bound of " << *parsed->options.max_ms
                << " virtual ms\n";
    if (!result.errors.empty()) return botnim::output_failed_status;
    return result.exit_status;
  } catch (const std::exception& e) {
    std::cerr << "botnim-replay: " << botnim::host::printable(e.what()) << "\n";
    return botnim::output_failed_status;
  }
}
