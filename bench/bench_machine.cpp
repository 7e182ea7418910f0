/*
 * Supplies benchmarks with a ready headless machine and with images whose contents repeat from run
 * to run. Constructing the bench installs the machine and enters graphics mode; the members then
 * run the program's own routines on the shared `program` state. The same seeded patterns fill
 * either a sprite store in memory or image files on disk, so both routes get equal pixels.
 */
#include "bench/bench_machine.h"

#include <fstream>
#include <stdexcept>

#include "figures/figures.h"
#include "figures/image_catalogue.h"
#include "game/game.h"
#include "machine/services.h"
#include "shell/program.h"
#include "shell/program_state.h"

namespace botnim::bench {

ImageBuffer patterned_image(const ImageKind& kind, std::uint32_t seed, std::string name) {
  ImageBuffer image = make_image(kind.width, kind.height, std::move(name));
  RandomGenerator pattern;
  pattern.seed(seed);
  // Bytes 0 to 3 stay as make_image left them; the pattern covers only what follows.
  for (std::size_t at = 4; at < image.bytes.size(); ++at)
    image.bytes[at] = static_cast<std::uint8_t>(pattern.next() & 0xFF);
  return image;
}

// Members are built in the header's order, since each takes a reference to the one before;
// destruction runs in reverse.
BenchMachine::BenchMachine(KeyScript script)
    : backend_(std::make_unique<HeadlessBackend>(std::move(script))),
      machine_(std::make_unique<Machine>(*backend_)),
      scope_(std::make_unique<MachineScope>(*machine_)) {
  // Takes no machine argument, so it must come after scope_ is built.
  if (enter_graphics_mode() != 1) throw std::runtime_error("no four-colour mode");
}

BenchMachine::~BenchMachine() = default;

void BenchMachine::set_up_board() {
  reset_game_records(program.game);
  // The qualifier is needed: the member of the same name hides the free function.
  botnim::set_up_board(program.slots, program.sprites);
}

void BenchMachine::animation_tick(std::int16_t first, std::int16_t last, std::int16_t excluded) {
  FigureStage stage{program.slots, program.sprites, program.delay_count};
  botnim::animation_tick(stage, first, last, excluded);
}

void BenchMachine::play_game() {
  FigureStage stage{program.slots, program.sprites, program.delay_count};
  GameTable table{program.game, stage, program.options};
  botnim::play_game(table);
}

bool BenchMachine::run_firing_sequence() {
  FigureStage stage{program.slots, program.sprites, program.delay_count};
  GameTable table{program.game, stage, program.options};
  return botnim::run_firing_sequence(table);
}

int BenchMachine::run_botling_nim() { return botnim::run_botling_nim(program).exit_status; }

namespace {

// The pattern's seed of each file: its place in the load order.
std::uint32_t seed_of(const ImageFile& file) {
  const auto& files = image_catalogue();
  // Pointer subtraction, so `file` must be the catalogue's own element, never a copy. The third
  // entry gives 2 + 1 = 3.
  return static_cast<std::uint32_t>(&file - files.data()) + 1;
}

ImageBuffer patterned_file(const ImageFile& file) {
  return patterned_image({file.name.c_str(), file.width, file.height}, seed_of(file), file.name);
}

}  // namespace

void fill_sprite_store(SpriteStore& store) {
  for (const ImageFile& file : image_catalogue()) store_entry(store, file) = patterned_file(file);
}

void write_image_files(const std::filesystem::path& directory) {
  std::filesystem::create_directories(directory);
  for (const ImageFile& file : image_catalogue()) {
    const ImageBuffer image = patterned_file(file);
    std::ofstream out(directory / file.name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(image.bytes.data()),
              static_cast<std::streamsize>(image.bytes.size()));
    // A failed open also sets the stream's fail state, so this catches it too.
    if (!out) throw std::runtime_error("cannot write " + (directory / file.name).string());
  }
}

}  // namespace botnim::bench
