#include "hosts/common/scripted_keys.h"

#include <utility>

#include "hosts/common/key_translation.h"

namespace botnim::host {

ScriptedKeys::ScriptedKeys(KeyScript script) : script_(std::move(script)) {
  const std::int64_t first_wait =
      script_.keys.empty() ? script_.trailing_wait_ms : script_.keys.front().delay_ms;
  next_arrival_ = virtual_time::from_milliseconds(first_wait);
}

void ScriptedKeys::deliver_due(Machine& machine) {
  if (!next_arrival_ || used_up() || machine.now() < *next_arrival_) return;
  const auto& codes = script_.keys[next_key_].codes;
  machine.keys().push(codes.size() == 2 ? KeyCodes::extended(codes[0], codes[1])
                                        : KeyCodes::character(codes[0]));
  ++next_key_;
  next_arrival_.reset();
}

void ScriptedKeys::poll_keys(Machine& machine) {
  deliver_due(machine);
  if (machine.keys().empty() && used_up() && next_arrival_ && machine.now() >= *next_arrival_)
    throw MachineStop{MachineStop::Reason::script_ended};
}

void ScriptedKeys::wait_for_key(Machine& machine) {
  if (used_up() || !next_arrival_) throw MachineStop{MachineStop::Reason::script_ended};
  machine.spend(*next_arrival_ - machine.now());
  deliver_due(machine);
}

void ScriptedKeys::key_read(Machine& machine) {
  if (!machine.keys().empty()) return;  // the rest of an extended key is still unread
  const std::int64_t wait = used_up() ? script_.trailing_wait_ms : script_.keys[next_key_].delay_ms;
  next_arrival_ = machine.now() + virtual_time::from_milliseconds(wait);
}

}  // namespace botnim::host
