// The animation tick over the board's figures: the random idle animation as
// the game shows it while waiting for a key, every figure redrawn at once,
// the blown-up board of a cancelled game, and the end screen's gunners.
#include <benchmark/benchmark.h>

#include "bench/bench_machine.h"
#include "figures/figures.h"
#include "machine/services.h"
#include "shell/program_state.h"

namespace botnim::bench {
namespace {

// A board as a game starts it, on a fixed random sequence.
struct Board {
  Board() {
    fill_sprite_store(bench.program.sprites);
    put_image(0, 0, bench.program.sprites.screen_image, ImageAction::copy);
    bench.set_up_board();
    seed_random(12345);
  }
  BenchMachine bench;
  ProgramState& program = bench.program;
  void animation_tick(std::int16_t first, std::int16_t last, std::int16_t excluded) {
    bench.animation_tick(first, last, excluded);
  }
};

// Slots 1-18 with their random head turns, arm moves and blinks.
void BM_TickIdle(benchmark::State& state) {
  Board board;
  for (auto _ : state) board.animation_tick(1, 18, 0);
  state.SetItemsProcessed(state.iterations() * 18);
}
BENCHMARK(BM_TickIdle);

// Slots 1..N, each with its head and both arms to be redrawn (three images a
// figure, plus any blink that starts): how a tick grows with the figures drawn.
void BM_TickAllRedrawn(benchmark::State& state) {
  Board board;
  const auto last = static_cast<std::int16_t>(state.range(0));
  for (auto _ : state) {
    for (int k = 1; k <= last; ++k) {
      BotlingSlot& slot = board.program.slots[static_cast<std::size_t>(k)];
      slot.state = 2;
      slot.right_arm_state = 2;
      slot.left_arm_state = 2;
    }
    board.animation_tick(1, last, 0);
  }
  state.SetItemsProcessed(state.iterations() * last);
}
BENCHMARK(BM_TickAllRedrawn)->Arg(1)->Arg(3)->Arg(6)->Arg(12)->Arg(18);

// A cancelled game's board: every botling shows its last blow-up frame again
// (the largest image of a figure) while the gunners go on animating.
void BM_TickBlownUpBoard(benchmark::State& state) {
  Board board;
  for (int k = 1; k <= 15; ++k) {
    board.program.slots[static_cast<std::size_t>(k)].state = 0;
    board.program.slots[static_cast<std::size_t>(k)].blow_frame = 5;
  }
  for (auto _ : state) board.animation_tick(1, 18, 0);
  state.SetItemsProcessed(state.iterations() * 18);
}
BENCHMARK(BM_TickBlownUpBoard);

// The end screen: only the three gunners take part.
void BM_TickGunners(benchmark::State& state) {
  Board board;
  for (auto _ : state) board.animation_tick(16, 18, 0);
  state.SetItemsProcessed(state.iterations() * 3);
}
BENCHMARK(BM_TickGunners);

}  // namespace
}  // namespace botnim::bench
