// The drawing primitives every frame is made of: put_image of each image
// kind, with both actions and at each of the four pixel alignments within a
// screen byte, and one line of text.
#include <benchmark/benchmark.h>

#include "bench/bench_machine.h"
#include "machine/services.h"

namespace botnim::bench {
namespace {

constexpr ImageKind kinds[] = {head_kind, body_kind, blow_kind, arm_kind, screen_kind};

// Arguments: the kind's index in `kinds`, the action (0 copy, 1 xor) and
// x mod 4. The full screen only fits at x 0.
void BM_PutImage(benchmark::State& state) {
  const ImageKind& kind = kinds[static_cast<std::size_t>(state.range(0))];
  const ImageAction action = state.range(1) == 0 ? ImageAction::copy : ImageAction::exclusive_or;
  const int x = kind.width == 320 ? 0 : 80 + static_cast<int>(state.range(2));
  const int y = kind.height == 200 ? 0 : 60;
  BenchMachine bench;
  const ImageBuffer image = patterned_image(kind, 7, kind.name);
  for (auto _ : state) {
    put_image(x, y, image, action);
    benchmark::DoNotOptimize(bench.machine().screen().pixels().data());
  }
  state.SetLabel(std::string(kind.name) + (action == ImageAction::copy ? " copy" : " xor") +
                 " x%4=" + std::to_string(x % 4));
  state.SetItemsProcessed(state.iterations() * kind.width * kind.height);
}
BENCHMARK(BM_PutImage)->ArgsProduct({{0, 1, 2, 3}, {0, 1}, {0, 1, 2, 3}});
BENCHMARK(BM_PutImage)->ArgsProduct({{4}, {0, 1}, {0}});

// One 38-character status line, as the game prints them.
void BM_PrintTextLine(benchmark::State& state) {
  BenchMachine bench;
  for (auto _ : state) {
    set_text_position(23, 2);
    print_text(" Take how many from row %d?  ..........", 2);
    benchmark::DoNotOptimize(bench.machine().screen().pixels().data());
  }
  state.SetItemsProcessed(state.iterations() * 38);
}
BENCHMARK(BM_PrintTextLine);

}  // namespace
}  // namespace botnim::bench
