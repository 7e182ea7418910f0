#pragma once
// The headless machine's outside world: a scripted keyboard, a fixed wall
// clock, a display that can be refused, screenshots at chosen virtual times
// and a bound on virtual time. It never sleeps: virtual time only adds up.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "hosts/common/key_script.h"
#include "hosts/common/scripted_keys.h"
#include "machine/machine.h"

namespace botnim {

class HeadlessBackend : public Backend {
 public:
  explicit HeadlessBackend(KeyScript script = {}, bool cga_available = true,
                           std::uint32_t clock_seconds = 0);

  void add_snapshot(std::int64_t at_ms, std::filesystem::path file);
  void set_time_limit_ms(std::int64_t limit_ms) {
    time_limit_ = virtual_time::from_milliseconds(limit_ms);
  }

  // What the program printed after restoring the start mode.
  const std::string& terminal_output() const { return terminal_output_; }
  // Screenshots that could not be written, as messages.
  const std::vector<std::string>& snapshot_errors() const { return snapshot_errors_; }
  // Whether every key of the script has been read.
  bool script_used_up() const { return keys_.used_up(); }

  bool open_display(Machine& machine) override;
  void close_display(Machine& machine) override;
  void print_to_terminal(std::string_view text) override;
  std::uint32_t clock_seconds() override { return clock_seconds_; }
  void poll_keys(Machine& machine) override;
  void wait_for_key(Machine& machine) override;
  void key_read(Machine& machine) override;
  void time_advanced(Machine& machine) override;

 private:
  host::ScriptedKeys keys_;
  bool cga_available_;
  std::uint32_t clock_seconds_;
  std::optional<virtual_time::Nanoseconds> time_limit_;
  struct Snapshot {
    virtual_time::Nanoseconds at;
    std::filesystem::path file;
  };
  std::vector<Snapshot> snapshots_;  // sorted by time, the next one last
  std::vector<std::string> snapshot_errors_;
  std::string terminal_output_;
};

}  // namespace botnim
