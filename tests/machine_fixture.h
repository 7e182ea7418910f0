#pragma once
// A fresh headless machine and a fresh program state for every test.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/headless/headless_backend.h"
#include "platform/machine.h"
#include "shell/program_state.h"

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
    reset_program_state();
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

 private:
  std::ostringstream trace_;
  std::unique_ptr<HeadlessBackend> backend_;
  std::unique_ptr<Machine> machine_;
  std::unique_ptr<MachineScope> scope_;
};

}  // namespace botnim::testing
