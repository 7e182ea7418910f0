#pragma once
// Held keys repeat as a PC keyboard made them: the key held last repeats its
// codes after half a second, then ten times a second, until it is released.
// The window's own system repeats are ignored so every desktop feels alike.
#include <cstdint>
#include <optional>

#include "hosts/common/key_translation.h"
#include "machine/virtual_time.h"

namespace botnim::host {

class Typematic {
 public:
  static constexpr virtual_time::Nanoseconds first_delay = 500'000'000;
  static constexpr virtual_time::Nanoseconds interval = 100'000'000;

  // The key `key_id` went down at `now` and gave `codes`. Only the latest
  // key repeats, as on a PC.
  void pressed(int key_id, KeyCodes codes, virtual_time::Nanoseconds now);
  void released(int key_id);
  // Forget the held key (focus lost: its release may never arrive).
  void release_all() { held_.reset(); }

  // Codes of one repeat when one is due at `now` (call until it gives none).
  std::optional<KeyCodes> due(virtual_time::Nanoseconds now);
  // When the next repeat falls due, if a key is held.
  std::optional<virtual_time::Nanoseconds> next_due() const;

 private:
  struct Held {
    int key_id;
    KeyCodes codes;
    virtual_time::Nanoseconds next;
  };
  std::optional<Held> held_;
};

}  // namespace botnim::host
