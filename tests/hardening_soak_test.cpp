// A long run of the whole program on a keyboard that presses random keys
// (seeded, so a failure can be replayed; in a game mostly rows and counts,
// in the menu mostly the start of a game), checking the game's state at every
// step of virtual time: row counts in range and lowered exactly as each move
// says, the standing botlings of each row its highest-numbered slots, every
// slot's fields in their ranges, and resident memory not growing from run to
// run. The program is started again whenever the keys quit it.
//
// The test command runs a short stretch; BOTNIM_SOAK_TICKS asks for a longer
// one (tests/scripts/soak_long.sh, docs/hardening.md).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>

#include "game_files_fixture.h"
#include "machine/machine.h"
#include "shell/program.h"
#include "shell/program_state.h"

namespace botnim {
namespace {

namespace vt = virtual_time;

// Kilobytes of a field of /proc/self/status (VmRSS, VmHWM), 0 if unknown.
long status_kb(const std::string& field) {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind(field + ":", 0) == 0) return std::atol(line.c_str() + field.size() + 1);
  return 0;
}

struct SoakFigures {
  std::int64_t ticks = 0;
  std::int64_t moves = 0;
  std::int64_t games = 0;
  std::int64_t runs = 0;
  std::int64_t keys = 0;
  vt::Nanoseconds virtual_time = 0;
};

// The keyboard of the soak and the checks of the program's state. Keys come
// at random virtual times, mostly the ones the game asks for (rows and
// counts), now and then menu keys, ESC and others.
class SoakBackend : public Backend {
 public:
  SoakBackend(std::uint32_t seed, std::int64_t tick_goal, SoakFigures& figures)
      : random_(seed), tick_goal_(tick_goal), figures_(figures) {}

  // The first thing that went wrong, empty while all is well.
  const std::string& fault() const { return fault_; }
  // The state of the run about to start, which the checks look at.
  void start_run(const ProgramState& program) {
    program_ = &program;
    last_now_ = 0;
    next_key_at_ = 0;
    last_move_number_ = -1;
  }

  bool open_display(Machine&) override { return true; }
  void close_display(Machine&) override {}
  void print_to_terminal(std::string_view text) override {
    if (!text.empty()) report("unexpected terminal output: " + std::string(text));
  }
  std::uint32_t clock_seconds() override { return static_cast<std::uint32_t>(random_()); }
  void poll_keys(Machine& machine) override {
    if (machine.keys().empty() && machine.now() >= next_key_at_) push_random_key(machine);
  }
  void wait_for_key(Machine& machine) override {
    machine.spend(next_key_at_ - machine.now());
    push_random_key(machine);
  }
  void key_read(Machine& machine) override {
    if (!machine.keys().empty()) return;  // the scan code of an extended key is still unread
    next_key_at_ =
        machine.now() + vt::from_milliseconds(static_cast<std::int64_t>(random_() % 2500));
  }
  void time_advanced(Machine& machine) override {
    const vt::Nanoseconds step = machine.now() - last_now_;
    last_now_ = machine.now();
    figures_.virtual_time += step;
    // An animation frame ends with busy_delay(tick_count): a wait of exactly
    // 7 x delay_count empty steps.
    if (program_->delay_count > 0 && step == 7 * program_->delay_count * vt::empty_step) {
      ++figures_.ticks;
    }
    check_state();
    if (!fault_.empty() || figures_.ticks >= tick_goal_)
      throw MachineStop{MachineStop::Reason::time_limit};
  }

 private:
  // Whether a game is under way: a board was set up and botlings stand.
  bool in_game() const {
    const RowTally& rows = program_->game.rows;
    return program_->game.turn.move_number >= 1 &&
           rows[1].count + rows[2].count + rows[3].count > 0;
  }

  void push_random_key(Machine& machine) {
    ++figures_.keys;
    const auto pick = random_() % 100;
    const auto key = [&](const char* choices) {
      const std::string_view all(choices);
      machine.keys().push(
          KeyCodes::character(static_cast<std::uint8_t>(all[random_() % all.size()])));
    };
    if (pick < 3) {
      machine.keys().push(KeyCodes::extended(0, 59));  // F1: help in the menu
    } else if (pick < 6) {
      // Any code at all, an extended key's prefix with any scan code too.
      const auto code = static_cast<std::uint8_t>(random_());
      if (code == 0 || code == 0xE0)
        machine.keys().push(KeyCodes::extended(code, static_cast<std::uint8_t>(random_())));
      else
        machine.keys().push(KeyCodes::character(code));
    } else if (in_game()) {
      // Rows and counts most, the space bar to choose again, ESC to cancel.
      if (pick < 8)
        machine.keys().push(KeyCodes::character(27));
      else
        key("1231231234567 ");
    } else {
      // The menu (or the end screen): start games mostly, change options,
      // quit now and then.
      if (pick < 8)
        key("2\x1b");
      else
        key("1\r1\r1\r345567+-");
    }
  }

  void report(const std::string& what) {
    if (!fault_.empty()) return;
    std::ostringstream out;
    out << what << " (tick " << figures_.ticks << ", move " << figures_.moves << ", run "
        << figures_.runs << ")";
    fault_ = out.str();
  }

  static bool in(int value, int low, int high) { return value >= low && value <= high; }

  void check_state() {
    const RowTally& rows = program_->game.rows;
    const TurnState& turn = program_->game.turn;
    if (rows[0].count != 0) report("row record 0 holds botlings");
    for (std::size_t r = 1; r <= 3; ++r)
      if (!in(rows[r].count, 0, row_sizes[r])) report("row count out of range");
    for (int k = 1; k <= slot_count; ++k) {
      const BotlingSlot& s = program_->slots[static_cast<std::size_t>(k)];
      if (turn.move_number == 0) break;  // no board set up yet in this run
      const bool ok = in(s.state, 0, 2) && in(s.head_frame, 0, 8) && in(s.head_target, 0, 8) &&
                      in(s.right_arm_state, 1, 2) && in(s.right_arm_frame, 0, 3) &&
                      in(s.left_arm_state, 1, 2) && in(s.left_arm_frame, 5, 8) &&
                      in(s.blink_state, 1, 2) && in(s.blow_frame, 0, 5);
      if (!ok) report("slot " + std::to_string(k) + " has a field out of range");
      if (k > 15 && s.state == 0) report("a gunner blew up");
    }

    // A new board: move 1 and full rows.
    if (turn.move_number == 1 && last_move_number_ != 1) {
      if (rows[1].count != 7 || rows[2].count != 5 || rows[3].count != 3)
        report("a new board without rows of 7, 5 and 3");
      ++figures_.games;
      remember_rows();
    } else if (turn.move_number == last_move_number_ + 1 && last_move_number_ >= 1) {
      // A turn has just closed: either a person cancelled (rows as they were)
      // or one move was carried out, lowering its row by its count.
      bool unchanged = true;
      for (std::size_t r = 1; r <= 3; ++r)
        unchanged = unchanged && rows[r].count == rows_before_[r];
      if (!unchanged) {
        for (std::size_t r = 1; r <= 3; ++r) {
          const int expected = r != static_cast<std::size_t>(turn.chosen_row)
                                   ? rows_before_[r]
                                   : rows_before_[r] - turn.take_count;
          if (rows[r].count != expected) report("a row count does not follow the move");
        }
        if (!in(turn.take_count, 1, 7)) report("a move took a count out of 1..7");
        ++figures_.moves;
      }
      check_standing_slots();
      remember_rows();
    } else if (turn.move_number != last_move_number_ && last_move_number_ >= 1) {
      report("move_number jumped from " + std::to_string(last_move_number_) + " to " +
             std::to_string(turn.move_number));
    }
    last_move_number_ = turn.move_number;
  }

  // A row of n botlings holds its n highest-numbered slots, the rest blown up.
  void check_standing_slots() {
    static constexpr int first_slot[4] = {0, 1, 8, 13};
    for (std::size_t r = 1; r <= 3; ++r) {
      const int standing_from = first_slot[r] + row_sizes[r] - program_->game.rows[r].count;
      for (int k = first_slot[r]; k < first_slot[r] + row_sizes[r]; ++k) {
        const bool standing = program_->slots[static_cast<std::size_t>(k)].state != 0;
        if (standing != (k >= standing_from))
          report("slot " + std::to_string(k) + " does not match its row's count");
      }
    }
  }

  void remember_rows() {
    for (std::size_t r = 1; r <= 3; ++r) rows_before_[r] = program_->game.rows[r].count;
  }

  static constexpr int row_sizes[4] = {0, 7, 5, 3};
  std::mt19937 random_;
  std::int64_t tick_goal_;
  SoakFigures& figures_;
  vt::Nanoseconds last_now_ = 0;
  vt::Nanoseconds next_key_at_ = 0;
  int last_move_number_ = -1;
  int rows_before_[4] = {};
  std::string fault_;
  const ProgramState* program_ = nullptr;
};

// Runs the program again and again until the backend has counted the ticks.
SoakFigures soak(std::uint32_t seed, std::int64_t ticks, std::string& fault, long& rss_growth_kb) {
  testing::GameFilesDirectory files;
  SoakFigures figures;
  SoakBackend backend(seed, ticks, figures);
  long rss_after_first_run = 0;
  for (bool running = true; running;) {
    Machine machine(backend);
    machine.set_game_directory(files.path());
    // The sound's history would grow with every shot; the soak keeps none.
    machine.speaker().signal().set_rendered(false);
    MachineScope scope(machine);
    ProgramState program;
    backend.start_run(program);
    try {
      const int status = run_botling_nim(program).exit_status;
      if (status != 0) fault = "the program ended with status " + std::to_string(status);
    } catch (const MachineStop&) {
      running = false;
    }
    ++figures.runs;
    if (figures.runs == 1) rss_after_first_run = status_kb("VmRSS");
    if (!fault.empty()) break;
  }
  if (fault.empty()) fault = backend.fault();
  rss_growth_kb = status_kb("VmRSS") - rss_after_first_run;
  return figures;
}

TEST(SoakTest, RandomKeysForManyTicksKeepTheBoardAndTheSlotsSound) {
  const char* asked = std::getenv("BOTNIM_SOAK_TICKS");
  const std::int64_t ticks = asked ? std::atoll(asked) : 20'000;
  const char* seed_text = std::getenv("BOTNIM_SOAK_SEED");
  const auto seed = static_cast<std::uint32_t>(seed_text ? std::atoll(seed_text) : 1987);

  std::string fault;
  long rss_growth_kb = 0;
  const SoakFigures figures = soak(seed, ticks, fault, rss_growth_kb);
  EXPECT_EQ(fault, "") << "seed " << seed;
  EXPECT_GE(figures.ticks, ticks);
  // The keys really played: games were set up and moves carried out.
  EXPECT_GT(figures.games, 0);
  EXPECT_GT(figures.moves, 0);
  // Nothing is kept from run to run or game to game: after the first run has
  // loaded everything, resident memory stays put (some slack for the heap).
  EXPECT_LT(rss_growth_kb, 4096);

  std::cout << "soak: seed " << seed << ", " << figures.ticks << " ticks, "
            << figures.virtual_time / 1'000'000'000 << " s of virtual time, " << figures.keys
            << " keys, " << figures.moves << " moves, " << figures.games << " games, "
            << figures.runs << " runs, resident memory growth " << rss_growth_kb
            << " kB, peak resident " << status_kb("VmHWM") << " kB\n";
}

}  // namespace
}  // namespace botnim
