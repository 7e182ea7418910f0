#pragma once
// Waiting for one key while something keeps moving, the way every screen of
// the game does it.
#include <concepts>

#include "machine/pc_keys.h"
#include "machine/services.h"

namespace botnim {

// Runs `idle` while no key is waiting, then reads one key. An extended key's
// prefix is followed at once by its scan code, which is returned in its place.
template <std::invocable Idle>
int read_whole_key(Idle idle) {
  while (key_waiting() == 0) idle();
  int code = read_key();
  if (pc_key::is_extended_prefix(code)) code = read_key();
  return code;
}

}  // namespace botnim
