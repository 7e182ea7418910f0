// A whole firing sequence: the gunner's look, gestures, shots and the ticks
// of every figure in between, with sound on (the speaker's port model runs).
#include <benchmark/benchmark.h>

#include "bench/bench_machine.h"
#include "figures/figures.h"
#include "game/game.h"
#include "platform/services.h"
#include "shell/program_state.h"

namespace botnim::bench {
namespace {

// Arguments: the row and the number taken from a full board. Taking more
// than the row holds plays the refusal instead.
void BM_FiringSequence(benchmark::State& state) {
  BenchMachine bench;
  bench.machine().speaker().signal().keep_history(false);
  fill_sprite_store();
  seed_random(2024);
  const auto row = static_cast<std::int16_t>(state.range(0));
  const auto take = static_cast<std::int16_t>(state.range(1));
  for (auto _ : state) {
    state.PauseTiming();
    put_image(0, 0, program.sprites.screen_image, ImageAction::copy);
    set_up_board();
    state.ResumeTiming();
    program.turn.chosen_row = row;
    program.turn.take_count = take;
    run_firing_sequence();
    benchmark::DoNotOptimize(program.turn.move_done);
  }
  constexpr std::int16_t full_row[] = {0, 7, 5, 3};
  state.SetLabel(take <= full_row[row] ? "legal" : "refused");
}
BENCHMARK(BM_FiringSequence)
    ->Args({1, 7})  // the longest: seven shots, each longer than the last
    ->Args({3, 1})  // the shortest legal move
    ->Args({3, 4})  // refused
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace botnim::bench
