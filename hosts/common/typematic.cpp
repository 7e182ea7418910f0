#include "hosts/common/typematic.h"

namespace botnim::host {

void Typematic::pressed(int key_id, KeyCodes codes, virtual_time::Nanoseconds now) {
  if (codes.length == 0) {
    held_.reset();
    return;
  }
  held_ = Held{key_id, codes, now + first_delay};
}

void Typematic::released(int key_id) {
  if (held_ && held_->key_id == key_id) held_.reset();
}

std::optional<KeyCodes> Typematic::due(virtual_time::Nanoseconds now) {
  if (!held_ || now < held_->next) return std::nullopt;
  held_->next += interval;
  // After a long stall (the host asleep) repeat once, not a flood.
  if (held_->next <= now) held_->next = now + interval;
  return held_->codes;
}

std::optional<virtual_time::Nanoseconds> Typematic::next_due() const {
  if (!held_) return std::nullopt;
  return held_->next;
}

}  // namespace botnim::host
