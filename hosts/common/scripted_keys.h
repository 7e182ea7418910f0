#pragma once
// A key script played into the machine's keyboard: each key arrives its
// wait after the key before it was read (the first, after time 0), and once
// the last key has been read and the trailing wait has passed, the run ends
// (MachineStop script_ended). Used by every host that plays a script.
#include <cstddef>
#include <optional>

#include "hosts/common/key_script.h"
#include "machine/machine.h"

namespace botnim::host {

class ScriptedKeys {
 public:
  explicit ScriptedKeys(KeyScript script = {});

  // Whether every key of the script has been read.
  bool used_up() const { return next_key_ >= script_.keys.size(); }
  // How many of the script's keys have been put into the keyboard so far.
  std::size_t keys_delivered() const { return next_key_; }

  // The keys not yet delivered are dropped: the script puts nothing more
  // into the keyboard and never ends the run (a player has taken over).
  void drop_rest() {
    next_key_ = script_.keys.size();
    next_arrival_.reset();
  }

  // As Backend's: a poll hands over a key that is due (or ends a used-up
  // script); a wait lets virtual time run on to the next key.
  void poll_keys(Machine& machine);
  void wait_for_key(Machine& machine);
  void key_read(Machine& machine);

 private:
  void deliver_due(Machine& machine);

  KeyScript script_;
  std::size_t next_key_ = 0;
  // Virtual time at which the next key of the script arrives (or, when the
  // script is used up, at which the run ends); unset while a key is unread.
  std::optional<virtual_time::Nanoseconds> next_arrival_;
};

}  // namespace botnim::host
