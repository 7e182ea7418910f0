#pragma once
// The window's keys reach the program as a key script's keys reach it on the
// headless machine (docs/headless.md), so that every game played in the
// window can be replayed exactly: a key waits until the one before it has
// been read, and then arrives at the first look at the keyboard that comes a
// whole number of virtual milliseconds after that read, no earlier than the
// key was typed. That number of milliseconds is the key's `wait:N`; the
// window holds a key back by less than a millisecond for it.
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "hosts/common/key_script_writer.h"
#include "hosts/common/key_translation.h"
#include "machine/machine.h"

namespace botnim::host {

// A delivered key is what a recording writes of it.
using DeliveredKey = RecordedKey;

class KeyDelivery {
 public:
  // Keys typed ahead and not yet delivered; more are dropped, as a PC's
  // keyboard buffer dropped them.
  static constexpr std::size_t capacity = KeyQueue::capacity;

  // The window took in a key at virtual time `now`.
  void arrived(KeyCodes codes, virtual_time::Nanoseconds now);
  // Puts the next key into machine.keys() if it is due at machine.now().
  void deliver_due(Machine& machine);
  // When the next key is due, if one is waiting and none is unread.
  std::optional<virtual_time::Nanoseconds> next_due() const;
  // A code was taken from the machine's keyboard buffer.
  void key_read(Machine& machine);

  // Whole milliseconds from the last read to the first moment at or after
  // `now`: the wait that ends a run at `now` (a trailing `wait:N`).
  std::int64_t wait_from_last_read(virtual_time::Nanoseconds now) const;
  virtual_time::Nanoseconds last_read() const { return last_read_; }

  // Every key delivered so far, in order.
  const std::vector<DeliveredKey>& delivered() const { return delivered_; }
  // The keys typed ahead, not delivered yet, in order.
  std::vector<KeyCodes> waiting() const {
    std::vector<KeyCodes> codes;
    for (const Waiting& key : waiting_) codes.push_back(key.codes);
    return codes;
  }

 private:
  struct Waiting {
    KeyCodes codes;
    virtual_time::Nanoseconds arrived = 0;
  };
  std::deque<Waiting> waiting_;
  virtual_time::Nanoseconds last_read_ = 0;
  bool unread_ = false;  // a delivered key is still (partly) in the buffer
  std::vector<DeliveredKey> delivered_;
};

}  // namespace botnim::host
