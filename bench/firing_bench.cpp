// A whole firing sequence: the gunner's look, gestures, shots and the ticks
// of every figure in between, with sound on (the speaker's port model runs).
#include <benchmark/benchmark.h>

#include "bench/bench_machine.h"
#include "figures/figures.h"
#include "game/game.h"
#include "machine/services.h"
#include "shell/program_state.h"

namespace botnim::bench {
namespace {

// Arguments: the row and the number taken from a full board. Taking more
// than the row holds plays the refusal instead.
void BM_FiringSequence(benchmark::State& state) {
  BenchMachine bench;
  bench.machine().speaker().signal().set_rendered(false);
  fill_sprite_store(bench.program.sprites);
  seed_random(2024);
  const auto row = static_cast<std::int16_t>(state.range(0));
  const auto take = static_cast<std::int16_t>(state.range(1));
  for (auto _ : state) {
    state.PauseTiming();
    put_image(0, 0, bench.program.sprites.screen_image, ImageAction::copy);
    bench.set_up_board();
    state.ResumeTiming();
    bench.program.game.turn.chosen_row = row;
    bench.program.game.turn.take_count = take;
    const bool carried_out = bench.run_firing_sequence();
    benchmark::DoNotOptimize(carried_out);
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
