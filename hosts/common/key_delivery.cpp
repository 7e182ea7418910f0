#include "hosts/common/key_delivery.h"

namespace botnim::host {

namespace {
constexpr virtual_time::Nanoseconds ms = 1'000'000;
}  // namespace

void KeyDelivery::arrived(KeyCodes codes, virtual_time::Nanoseconds now) {
  if (codes.length == 0 || waiting_.size() >= capacity) return;
  waiting_.push_back({codes, now});
}

std::int64_t KeyDelivery::wait_from_last_read(virtual_time::Nanoseconds now) const {
  if (now <= last_read_) return 0;
  return (now - last_read_ + ms - 1) / ms;
}

std::optional<virtual_time::Nanoseconds> KeyDelivery::next_due() const {
  if (unread_ || waiting_.empty()) return std::nullopt;
  return last_read_ + wait_from_last_read(waiting_.front().arrived) * ms;
}

void KeyDelivery::deliver_due(Machine& machine) {
  const auto due = next_due();
  if (!due || machine.now() < *due) return;
  const Waiting key = waiting_.front();
  waiting_.pop_front();
  machine.keys().push(key.codes);
  delivered_.push_back({key.codes, (*due - last_read_) / ms, machine.now()});
  unread_ = true;
}

void KeyDelivery::key_read(Machine& machine) {
  // The rest of an extended key is still to be read.
  if (!machine.keys().empty()) return;
  unread_ = false;
  last_read_ = machine.now();
}

}  // namespace botnim::host
