#include "machine/key_queue.h"

namespace botnim {

bool KeyQueue::push_codes(const std::uint8_t* codes, std::size_t count) {
  if (key_lengths_.size() >= capacity) return false;
  for (std::size_t i = 0; i < count; ++i) codes_.push_back(codes[i]);
  key_lengths_.push_back(static_cast<std::uint8_t>(count));
  return true;
}

std::uint8_t KeyQueue::pop_code() {
  if (codes_.empty()) return 0;
  const std::uint8_t code = codes_.front();
  codes_.pop_front();
  if (--key_lengths_.front() == 0) key_lengths_.pop_front();
  return code;
}

}  // namespace botnim
