#pragma once
// A fresh headless machine and a fresh program state for every test, and the
// program's routines called on that state the way the program calls them.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "figures/figures.h"
#include "game/game.h"
#include "hosts/headless/headless_backend.h"
#include "machine/machine.h"
#include "shell/program.h"
#include "shell/program_state.h"
#include "shell/settings_file.h"
#include "shell/speed_setting.h"
#include "sound/speaker_effects.h"

namespace botnim::testing {

class MachineTest : public ::testing::Test {
 protected:
  MachineTest() { start_machine(KeyScript{}); }

  // Replaces the machine with one whose keyboard plays `script`.
  void start_machine(KeyScript script, bool cga = true, std::uint32_t clock = 0) {
    scope_.reset();
    machine_.reset();
    backend_ = std::make_unique<HeadlessBackend>(std::move(script), cga, clock);
    machine_ = std::make_unique<Machine>(*backend_);
    machine_->set_trace(&trace_);
    scope_ = std::make_unique<MachineScope>(*machine_);
    program = ProgramState{};
    trace_.str("");
  }
  void start_machine_with_keys(const std::string& script_text) {
    KeyScriptError error;
    auto script = parse_key_script(script_text, &error);
    ASSERT_TRUE(script) << error.message();
    start_machine(*script);
  }

  Machine& m() { return *machine_; }
  HeadlessBackend& backend() { return *backend_; }
  CgaScreen& screen() { return machine_->screen(); }

  // The trace lines so far without their time stamps.
  std::vector<std::string> events() const {
    std::vector<std::string> out;
    std::istringstream in(trace_.str());
    for (std::string line; std::getline(in, line);) {
      const auto space = line.find(' ');
      out.push_back(space == std::string::npos ? line : line.substr(space + 1));
    }
    return out;
  }
  std::vector<std::string> events_starting(const std::string& prefix) const {
    std::vector<std::string> out;
    for (auto& e : events())
      if (e.rfind(prefix, 0) == 0) out.push_back(e);
    return out;
  }
  void clear_trace() { trace_.str(""); }

  // The state of the program under test.
  ProgramState program;

  // The routines on `program`, as the shell composes them.
  FigureStage figure_stage() { return {program.slots, program.sprites, program.delay_count}; }
  void set_up_board() {
    reset_game_records(program.game);
    botnim::set_up_board(program.slots, program.sprites);
  }
  void animation_tick(std::int16_t first, std::int16_t last, std::int16_t excluded) {
    FigureStage stage = figure_stage();
    botnim::animation_tick(stage, first, last, excluded);
  }
  void busy_delay(std::int16_t n) { botnim::busy_delay(program.delay_count, n); }
  bool load_sprites() { return botnim::load_sprites(program.sprites); }
  template <typename Body>
  auto with_table(Body body) {
    FigureStage stage = figure_stage();
    GameTable table{program.game, stage, program.options};
    return body(table);
  }
  void play_game() {
    with_table([](GameTable& t) { botnim::play_game(t); });
  }
  MoveEntry enter_human_move() {
    return with_table([](GameTable& t) { return botnim::enter_human_move(t); });
  }
  bool run_firing_sequence() {
    return with_table([](GameTable& t) { return botnim::run_firing_sequence(t); });
  }
  bool choose_computer_move() {
    return botnim::choose_computer_move(program.game, program.options.skill);
  }
  void split_rows() { botnim::split_rows(program.game.rows, program.game.column_sums); }
  bool find_balancing_move() { return botnim::find_balancing_move(program.game); }
  bool sound_on() const { return program.options.sound_on == 1; }
  void speaker_tone(std::uint16_t frequency) { botnim::speaker_tone(frequency, sound_on()); }
  void play_sweep(std::int16_t effect) { botnim::play_sweep(effect, sound_on()); }
  void play_burst(std::int16_t effect) { botnim::play_burst(effect, sound_on()); }
  void speed_up() { botnim::speed_up(program.delay_count, program.speed_mark); }
  void slow_down() { botnim::slow_down(program.delay_count, program.speed_mark); }
  bool read_settings() { return botnim::read_settings(program.settings); }
  void save_settings() { botnim::save_settings(program.settings); }
  int run_botling_nim() { return botnim::run_botling_nim(program).exit_status; }

 private:
  std::ostringstream trace_;
  std::unique_ptr<HeadlessBackend> backend_;
  std::unique_ptr<Machine> machine_;
  std::unique_ptr<MachineScope> scope_;
};

}  // namespace botnim::testing
