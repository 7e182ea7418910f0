// How the program ends when the machine is stopped from outside: a closed
// window or SIGINT/SIGTERM ends it in order; the headless runner's reasons
// go back to the runner.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "game_files_fixture.h"
#include "machine_fixture.h"
#include "shell/program.h"

namespace botnim {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The headless machine, with the window "closed" once virtual time passes a
// given moment.
class ClosingBackend : public HeadlessBackend {
 public:
  ClosingBackend(KeyScript script, virtual_time::Nanoseconds close_at)
      : HeadlessBackend(std::move(script)), close_at_(close_at) {}
  void time_advanced(Machine& machine) override {
    if (machine.now() >= close_at_) throw MachineStop{MachineStop::Reason::quit_requested};
    HeadlessBackend::time_advanced(machine);
  }

 private:
  virtual_time::Nanoseconds close_at_;
};

class QuitRequestTest : public ::testing::Test {
 protected:
  struct Run {
    int status;
    std::vector<std::string> trace;
  };
  Run run(const std::string& keys, std::int64_t close_at_ms) {
    KeyScriptError error;
    auto script = parse_key_script(keys, &error);
    EXPECT_TRUE(script) << error.message();
    ClosingBackend backend(script.value_or(KeyScript{}),
                           virtual_time::from_milliseconds(close_at_ms));
    Machine machine(backend);
    machine.set_game_directory(files_.path());
    std::ostringstream trace;
    machine.set_trace(&trace);
    MachineScope scope(machine);
    ProgramState program;
    Run result{run_botling_nim(program).exit_status, {}};
    std::istringstream in(trace.str());
    for (std::string line; std::getline(in, line);)
      result.trace.push_back(line.substr(line.find(' ') + 1));
    return result;
  }
  Bytes config() const {
    std::ifstream in(files_.path() / "CONFIG.BOT", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  testing::GameFilesDirectory files_;
};

TEST_F(QuitRequestTest, ClosingInTheMenuOrOnTheHelpPageSavesTheLiveValues) {
  // In the menu's head sweep, and on the help page's plain wait.
  for (const char* keys : {"+ + 6 wait:5000 2", "+ + 6 F1 wait:5000 ESC"}) {
    files_.remove("CONFIG.BOT");
    const Run result = run(keys, 3000);
    EXPECT_EQ(result.status, 0) << keys;
    EXPECT_EQ(config(), (Bytes{0x30, 0x75, 0x03, 0x00, 0x03, 0x00})) << keys;
    ASSERT_GE(result.trace.size(), 2u);
    EXPECT_EQ(result.trace[result.trace.size() - 2], "open CONFIG.BOT wb ok") << keys;
    EXPECT_EQ(result.trace.back(), "mode restore") << keys;
  }
}

TEST_F(QuitRequestTest, ClosingDuringAGameSavesToo) {
  const Run result = run("6 ENTER wait:60000 ESC", 5000);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(config(), (Bytes{0x00, 0x7D, 0x03, 0x00, 0x01, 0x00}));
}

TEST_F(QuitRequestTest, ClosingBeforeTheSettingsWereReadLeavesTheFileAlone) {
  files_.write("CONFIG.BOT", {0x0A, 0x00, 0x01, 0x00, 0x09, 0x00});
  // The first thing that takes time is entering the graphics mode.
  const Run result = run("2", 1);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.trace, std::vector<std::string>{"mode restore"});
  EXPECT_EQ(config(), (Bytes{0x0A, 0x00, 0x01, 0x00, 0x09, 0x00}));
}

class OtherStopTest : public testing::MachineTest {};

TEST_F(OtherStopTest, TheRunnersOwnStopsGoBackToTheRunnerWithoutSaving) {
  testing::GameFilesDirectory files;
  m().set_game_directory(files.path());
  // An empty script ends at the first poll for a key.
  try {
    run_botling_nim();
    ADD_FAILURE() << "the program ended by itself";
  } catch (const MachineStop& stop) {
    EXPECT_EQ(stop.reason, MachineStop::Reason::script_ended);
  }
  EXPECT_FALSE(std::filesystem::exists(files.path() / "CONFIG.BOT"));
  EXPECT_TRUE(events_starting("mode restore").empty());
}

}  // namespace
}  // namespace botnim
