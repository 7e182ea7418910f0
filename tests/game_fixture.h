#pragma once
// A machine in the four-colour mode with a sprite store of named blank
// images of the right sizes, so that traces name every picture drawn, and
// helpers to read the game's trace.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "figures/figures.h"
#include "figures/image_catalogue.h"
#include "machine/services.h"
#include "machine_fixture.h"
#include "shell/program_state.h"

namespace botnim::testing {

class GameTest : public MachineTest {
 protected:
  void SetUp() override { enter_game_screen(); }

  void enter_game_screen() {
    ASSERT_EQ(enter_graphics_mode(), 1);
    give_sprites();
    program.delay_count = delay_count_;
    clear_trace();
  }

  void give_sprites() {
    for (const ImageFile& file : image_catalogue())
      store_entry(program.sprites, file) = make_image(file.width, file.height, file.name);
  }

  // Short by default, and easy to tell apart from other waits; tests that
  // let time pass choose a realistic speed so the ticks stay few.
  std::int16_t delay_count_ = 3;

  // The trace line of one busy_delay(tick_count) at the fixture's speed.
  std::string delay_line() const { return "steps " + std::to_string(7 * program.delay_count); }

  std::size_t count_of(const std::string& line) const {
    const auto all = events();
    return static_cast<std::size_t>(std::count(all.begin(), all.end(), line));
  }

  // Frames of one kind of image ("HEAD", "FIRE") put at (x, y), in order.
  std::vector<int> frames_at(const std::string& stem, int x, int y) const {
    std::vector<int> frames;
    const std::string where = " " + std::to_string(x) + " " + std::to_string(y) + " ";
    for (const auto& e : events_starting("image " + stem + "_"))
      if (e.find(where) != std::string::npos) frames.push_back(e[6 + stem.size() + 1] - 'A');
    return frames;
  }

  // Texts printed, as "ROW COL \"CHARS\"".
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const auto& e : events_starting("text ")) out.push_back(e.substr(5));
    return out;
  }
};

// Seeds a probe the way `seed` would and returns its first draws.
inline std::vector<int> first_draws(std::uint32_t seed, int n) {
  RandomGenerator probe;
  probe.seed(seed);
  std::vector<int> out;
  for (int i = 0; i < n; ++i) out.push_back(probe.next());
  return out;
}

}  // namespace botnim::testing
