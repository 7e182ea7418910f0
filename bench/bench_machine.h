#pragma once
// What every benchmark stands on: a headless machine in the four-colour mode
// with a fresh program state, and images of each kind's size filled with a
// fixed pattern, so that no benchmark depends on the picture files.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "hosts/headless/headless_backend.h"
#include "machine/image_buffer.h"
#include "machine/machine.h"
#include "shell/program_state.h"

namespace botnim::bench {

// The sizes of the image kinds, in pixels.
struct ImageKind {
  const char* name;
  int width;
  int height;
};
inline constexpr ImageKind head_kind{"head", 24, 18};
inline constexpr ImageKind body_kind{"body", 24, 27};
inline constexpr ImageKind blow_kind{"blow", 24, 42};
inline constexpr ImageKind arm_kind{"arm", 10, 18};
inline constexpr ImageKind screen_kind{"screen", 320, 200};

// An image of the kind's size whose pixels are all four colours in a pattern
// that differs with `seed`.
ImageBuffer patterned_image(const ImageKind& kind, std::uint32_t seed, std::string name = {});

// Installs a headless machine (keys from `script`, none by default), resets
// the program state, enters the four-colour mode and turns tracing off, as
// the window's run has it.
class BenchMachine {
 public:
  explicit BenchMachine(KeyScript script = {});
  ~BenchMachine();
  BenchMachine(const BenchMachine&) = delete;
  BenchMachine& operator=(const BenchMachine&) = delete;

  Machine& machine() { return *machine_; }
  HeadlessBackend& backend() { return *backend_; }

  // The state of the program under measure, and its routines on it.
  ProgramState program;
  void set_up_board();
  void animation_tick(std::int16_t first, std::int16_t last, std::int16_t excluded);
  void play_game();
  bool run_firing_sequence();
  int run_botling_nim();

 private:
  std::unique_ptr<HeadlessBackend> backend_;
  std::unique_ptr<Machine> machine_;
  std::unique_ptr<MachineScope> scope_;
};

// Fills the store with patterned images of every entry's size.
void fill_sprite_store(SpriteStore& store);

// Writes the 42 image files, patterned, into `directory` (created), for runs
// of the whole program.
void write_image_files(const std::filesystem::path& directory);

}  // namespace botnim::bench
