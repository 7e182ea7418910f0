/*
 * Keeps the codes and the lengths of the queued keys in step, so capacity counts keys while
 * reading takes single codes.
 */
#include "machine/key_queue.h"

namespace botnim {

bool KeyQueue::push(KeyCodes key) {
  if (key.length == 0 || key.length > 2 || key_lengths_.size() >= capacity) return false;
  for (std::size_t i = 0; i < key.length; ++i) codes_.push_back(key.codes[i]);
  key_lengths_.push_back(key.length);
  return true;
}

std::uint8_t KeyQueue::pop_code() {
  if (codes_.empty()) return 0;
  const std::uint8_t code = codes_.front();
  codes_.pop_front();
  // An extended key counts until its second code is read.
  if (--key_lengths_.front() == 0) key_lengths_.pop_front();
  return code;
}

}  // namespace botnim
