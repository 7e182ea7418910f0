#include "hosts/headless/headless_backend.h"

#include <algorithm>

#include "machine/png_file.h"

namespace botnim {

HeadlessBackend::HeadlessBackend(KeyScript script, bool cga_available, std::uint32_t clock_seconds)
    : script_(std::move(script)), cga_available_(cga_available), clock_seconds_(clock_seconds) {
  const std::int64_t first_wait =
      script_.keys.empty() ? script_.trailing_wait_ms : script_.keys.front().delay_ms;
  next_arrival_ = virtual_time::from_milliseconds(first_wait);
}

void HeadlessBackend::add_snapshot(std::int64_t at_ms, std::filesystem::path file) {
  snapshots_.push_back({virtual_time::from_milliseconds(at_ms), std::move(file)});
  std::sort(snapshots_.begin(), snapshots_.end(),
            [](const Snapshot& a, const Snapshot& b) { return a.at > b.at; });
}

bool HeadlessBackend::open_display(Machine&) { return cga_available_; }
void HeadlessBackend::close_display(Machine&) {}
void HeadlessBackend::print_to_terminal(std::string_view text) { terminal_output_ += text; }

void HeadlessBackend::deliver_due_keys(Machine& machine) {
  if (!next_arrival_ || script_used_up() || machine.now() < *next_arrival_) return;
  const auto& codes = script_.keys[next_key_].codes;
  if (codes.size() == 2)
    machine.keys().push_extended(codes[0], codes[1]);
  else
    machine.keys().push_key(codes[0]);
  ++next_key_;
  next_arrival_.reset();
}

void HeadlessBackend::poll_keys(Machine& machine) {
  deliver_due_keys(machine);
  if (machine.keys().empty() && script_used_up() && next_arrival_ &&
      machine.now() >= *next_arrival_)
    throw MachineStop{MachineStop::Reason::script_ended};
}

void HeadlessBackend::wait_for_key(Machine& machine) {
  if (script_used_up() || !next_arrival_) throw MachineStop{MachineStop::Reason::script_ended};
  machine.spend(*next_arrival_ - machine.now());
  deliver_due_keys(machine);
}

void HeadlessBackend::key_read(Machine& machine) {
  if (!machine.keys().empty()) return;  // the rest of an extended key is still unread
  const std::int64_t wait =
      script_used_up() ? script_.trailing_wait_ms : script_.keys[next_key_].delay_ms;
  next_arrival_ = machine.now() + virtual_time::from_milliseconds(wait);
}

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
