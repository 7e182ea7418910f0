// Whole games on the headless machine, where virtual time only adds up and
// nothing is slept: the CPU a game costs, apart from the window.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "bench/bench_machine.h"
#include "figures/figures.h"
#include "game/game.h"
#include "machine/services.h"
#include "shell/program.h"
#include "shell/program_state.h"

namespace botnim::bench {
namespace {

KeyScript script_of(const std::string& text) {
  KeyScriptError error;
  auto script = parse_key_script(text, &error);
  if (!script) throw std::runtime_error(error.message());
  return *script;
}

// A directory with the 42 image files, removed when the benchmarks end.
class ImageDirectory {
 public:
  ImageDirectory()
      : path_(std::filesystem::temp_directory_path() /
              ("botnim-bench-" + std::to_string(getpid()))) {
    write_image_files(path_);
  }
  ~ImageDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

const ImageDirectory& image_directory() {
  static const ImageDirectory directory;
  return directory;
}

bool board_empty(const ProgramState& program) {
  const RowTally& rows = program.game.rows;
  return rows[1].count == 0 && rows[2].count == 0 && rows[3].count == 0;
}

// The program from start to exit: loading the images, the menu, one game of
// Player 1 against Player 2 (rows 1, 2 and 3 emptied in turn), the end
// screen, and quitting, which writes CONFIG.BOT.
void BM_WholeProgramWithOneGame(benchmark::State& state) {
  const KeyScript script = script_of("ENTER 1 7 2 5 3 3 SPACE 2");
  for (auto _ : state) {
    BenchMachine bench(script);
    bench.machine().set_game_directory(image_directory().path());
    bench.machine().speaker().signal().set_rendered(false);
    const int status = bench.run_botling_nim();
    if (status != 0 || !board_empty(bench.program) || bench.program.game.turn.move_number != 4) {
      state.SkipWithError("the script did not play the whole game");
      break;
    }
  }
  state.SetLabel("3 moves");
}
BENCHMARK(BM_WholeProgramWithOneGame)->Unit(benchmark::kMillisecond);

// One game against the computer at its best, from a fresh board to the end
// screen's key. Player 1 takes one botling from the first row that has any:
// each turn tries rows 1, 2 and 3 in turn, and a refused try is asked again.
void BM_GameAgainstComputer(benchmark::State& state) {
  std::string keys;
  for (int i = 0; i < 15; ++i) keys += "1 1 2 1 3 1 ";
  const KeyScript script = script_of(keys);
  int moves = 0;
  for (auto _ : state) {
    BenchMachine bench(script);
    bench.machine().speaker().signal().set_rendered(false);
    ProgramState& program = bench.program;
    fill_sprite_store(program.sprites);
    seed_random(static_cast<std::uint32_t>(state.range(0)));
    program.options.second_player = computer_player;
    program.options.skill = 1;
    put_image(0, 0, program.sprites.screen_image, ImageAction::copy);
    bench.set_up_board();
    try {
      bench.play_game();
    } catch (const MachineStop&) {
      // The script ran out before the end screen's key.
    }
    if (!board_empty(program)) {
      state.SkipWithError("the game did not reach its end");
      break;
    }
    moves = program.game.turn.move_number - 1;
  }
  state.SetLabel(std::to_string(moves) + " moves");
}
BENCHMARK(BM_GameAgainstComputer)->Arg(1)->Arg(7)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace botnim::bench
