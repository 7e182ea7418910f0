#include "hosts/headless/headless_backend.h"

#include <algorithm>

#include "machine/png_file.h"

namespace botnim {

HeadlessBackend::HeadlessBackend(KeyScript script, bool cga_available, std::uint32_t clock_seconds)
    : keys_(std::move(script)), cga_available_(cga_available), clock_seconds_(clock_seconds) {}

void HeadlessBackend::add_snapshot(std::int64_t at_ms, std::filesystem::path file) {
  snapshots_.push_back({virtual_time::from_milliseconds(at_ms), std::move(file)});
  std::sort(snapshots_.begin(), snapshots_.end(),
            [](const Snapshot& a, const Snapshot& b) { return a.at > b.at; });
}

bool HeadlessBackend::open_display(Machine&) { return cga_available_; }
void HeadlessBackend::close_display(Machine&) {}
void HeadlessBackend::print_to_terminal(std::string_view text) { terminal_output_ += text; }

void HeadlessBackend::poll_keys(Machine& machine) { keys_.poll_keys(machine); }
void HeadlessBackend::wait_for_key(Machine& machine) { keys_.wait_for_key(machine); }
void HeadlessBackend::key_read(Machine& machine) { keys_.key_read(machine); }

void HeadlessBackend::time_advanced(Machine& machine) {
  while (!snapshots_.empty() && machine.now() >= snapshots_.back().at) {
    std::string error;
    if (!write_screen_png(snapshots_.back().file, machine.screen(), &error))
      snapshot_errors_.push_back(error);
    snapshots_.pop_back();
  }
  if (time_limit_ && machine.now() > *time_limit_)
    throw MachineStop{MachineStop::Reason::time_limit};
}

}  // namespace botnim
