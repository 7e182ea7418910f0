#pragma once
// Whole runs of the program on the headless machine in a temporary game
// directory holding the 42 image files, for the hardening tests.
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

class HardeningRunTest : public ::testing::Test {
 protected:
  ReplayResult run(const std::string& keys) {
    KeyScriptError error;
    auto script = parse_key_script(keys, &error);
    EXPECT_TRUE(script) << error.message();
    ReplayOptions options;
    options.directory = files_.path();
    options.keys = script ? *script : KeyScript{};
    options.clock_seconds = 0;
    options.capture_trace = true;
    options.max_ms = 3'600'000;  // a run that hangs fails instead of blocking the suite
    return run_replay(options);
  }

  // Trace lines without their time stamps, and those that start with a prefix.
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

  void write_config(const std::vector<std::uint8_t>& bytes) { files_.write("CONFIG.BOT", bytes); }
  std::vector<std::uint8_t> config() const {
    std::ifstream in(files_.path() / "CONFIG.BOT", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  bool config_exists() const { return std::filesystem::exists(files_.path() / "CONFIG.BOT"); }

  GameFilesDirectory files_;
};

}  // namespace botnim::testing
