#include "machine/machine.h"

#include <string>

namespace botnim {

namespace {
Machine* current_machine = nullptr;
}

Machine::Machine(Backend& backend) : backend_(backend) {}

void Machine::spend(virtual_time::Nanoseconds duration) {
  if (duration <= 0) return;
  now_ += duration;
  backend_.time_advanced(*this);
  if (time_listener_) time_listener_(*this);
}

void Machine::trace(std::string_view event) {
  if (!trace_) return;
  *trace_ << virtual_time::to_microseconds(now_) << ' ' << event << '\n';
}

Machine& machine() { return *current_machine; }

MachineScope::MachineScope(Machine& machine) : previous_(current_machine) {
  current_machine = &machine;
}
MachineScope::~MachineScope() { current_machine = previous_; }

}  // namespace botnim
