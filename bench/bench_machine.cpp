#include "bench/bench_machine.h"

#include <fstream>
#include <stdexcept>

#include "platform/services.h"
#include "shell/program_state.h"

namespace botnim::bench {

ImageBuffer patterned_image(const ImageKind& kind, std::uint32_t seed, std::string name) {
  ImageBuffer image = make_image(kind.width, kind.height, std::move(name));
  RandomGenerator pattern;
  pattern.seed(seed);
  for (std::size_t at = 4; at < image.bytes.size(); ++at)
    image.bytes[at] = static_cast<std::uint8_t>(pattern.next() & 0xFF);
  return image;
}

BenchMachine::BenchMachine(KeyScript script)
    : backend_(std::make_unique<HeadlessBackend>(std::move(script))),
      machine_(std::make_unique<Machine>(*backend_)),
      scope_(std::make_unique<MachineScope>(*machine_)) {
  reset_program_state();
  if (enter_graphics_mode() != 1) throw std::runtime_error("no four-colour mode");
}

BenchMachine::~BenchMachine() = default;

namespace {

template <std::size_t N>
void fill_table(std::array<ImageBuffer, N>& table, const ImageKind& kind, std::uint32_t seed) {
  for (std::size_t i = 0; i < N; ++i)
    table[i] = patterned_image(kind, seed + static_cast<std::uint32_t>(i));
}

// The files and their kinds, as the loader expects them.
struct FileSet {
  const char* pattern;  // X stands for the letter
  int count;
  ImageKind kind;
};
constexpr FileSet file_sets[] = {
    {"HEAD_X.BIN", 9, head_kind},   {"BLINK_X.BIN", 9, head_kind}, {"ARMS_X.BIN", 10, arm_kind},
    {"FIRE_X.BIN", 6, head_kind},   {"BLOW_X.BIN", 6, blow_kind},  {"BODY.BIN", 1, body_kind},
    {"SCREEN.BIN", 1, screen_kind},
};

}  // namespace

void fill_sprite_store() {
  SpriteStore& s = program.sprites;
  fill_table(s.head_frames, head_kind, 100);
  fill_table(s.blink_frames, head_kind, 200);
  s.body_image = patterned_image(body_kind, 300);
  fill_table(s.blow_frames, blow_kind, 400);
  fill_table(s.arm_frames, arm_kind, 500);
  fill_table(s.fire_frames, head_kind, 600);
  s.screen_image = patterned_image(screen_kind, 700);
}

void write_image_files(const std::filesystem::path& directory) {
  std::filesystem::create_directories(directory);
  std::uint32_t seed = 1;
  for (const FileSet& set : file_sets) {
    for (int i = 0; i < set.count; ++i) {
      std::string name = set.pattern;
      if (const auto x = name.find('X'); x != std::string::npos)
        name[x] = static_cast<char>('A' + i);
      const ImageBuffer image = patterned_image(set.kind, seed++);
      std::ofstream out(directory / name, std::ios::binary);
      out.write(reinterpret_cast<const char*>(image.bytes.data()),
                static_cast<std::streamsize>(image.bytes.size()));
      if (!out) throw std::runtime_error("cannot write " + (directory / name).string());
    }
  }
}

}  // namespace botnim::bench
