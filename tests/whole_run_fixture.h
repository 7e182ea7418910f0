#pragma once
// Whole runs of the program on the headless machine, in a temporary game
// directory with the 42 image files, through the runner's in-process API.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "game_files_fixture.h"
#include "tools/replay/replay.h"

namespace botnim::testing {

class WholeRunFixture : public ::testing::Test {
 protected:
  ReplayResult run(const std::string& keys, bool cga = true) {
    KeyScriptError error;
    auto script = parse_key_script(keys, &error);
    EXPECT_TRUE(script) << error.message();
    ReplayOptions options;
    options.directory = files_.path();
    options.keys = script ? *script : KeyScript{};
    options.clock_seconds = clock_;
    options.cga_available = cga;
    options.capture_trace = true;
    options.max_ms = max_ms_;  // a run that hangs fails instead of blocking the suite
    options.state = &program;
    return run_replay(options);
  }

 public:
  // Trace lines without their time stamps.
  static std::vector<std::string> events(const ReplayResult& result) {
    std::vector<std::string> out;
    std::istringstream in(result.trace);
    for (std::string line; std::getline(in, line);) out.push_back(line.substr(line.find(' ') + 1));
    return out;
  }
  static std::vector<std::string> starting(const std::vector<std::string>& lines,
                                           const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& line : lines)
      if (line.rfind(prefix, 0) == 0) out.push_back(line);
    return out;
  }
  // The lines after the last key read: the menu pass that was waiting when
  // the script ran out.
  static std::vector<std::string> after_last_key(const std::vector<std::string>& lines) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (lines[i].rfind("key ", 0) == 0) start = i + 1;
    return {lines.begin() + static_cast<std::ptrdiff_t>(start), lines.end()};
  }

 protected:
  void write_config(const std::vector<std::uint8_t>& bytes) { files_.write("CONFIG.BOT", bytes); }
  std::vector<std::uint8_t> config() const {
    std::ifstream in(files_.path() / "CONFIG.BOT", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  bool config_exists() const { return std::filesystem::exists(files_.path() / "CONFIG.BOT"); }

  ProgramState program;  // the state of the last run
  GameFilesDirectory files_;
  std::uint32_t clock_ = 0;        // what the clock reads at start
  std::int64_t max_ms_ = 600'000;  // virtual time a run may take
};

}  // namespace botnim::testing
