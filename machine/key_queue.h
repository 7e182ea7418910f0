#pragma once
// The keyboard buffer: codes as read_key gives them. Like a PC's BIOS buffer
// it holds at most 15 keys; further keys are dropped.
#include <cstdint>
#include <deque>

namespace botnim {

// One key as the keyboard buffer takes it: a character code, or a prefix (0
// or 0xE0) and a scan code for an extended key.
struct KeyCodes {
  std::uint8_t codes[2] = {0, 0};
  std::uint8_t length = 0;  // 0: none, 1: a character code, 2: prefix and scan code

  static KeyCodes character(std::uint8_t code) { return {{code, 0}, 1}; }
  static KeyCodes extended(std::uint8_t prefix, std::uint8_t scan) { return {{prefix, scan}, 2}; }
  bool operator==(const KeyCodes&) const = default;
};

class KeyQueue {
 public:
  static constexpr std::size_t capacity = 15;

  // Queues a key whole, or drops it when the buffer is full (or it has no
  // codes). Returns whether it was queued.
  bool push(KeyCodes key);
  bool empty() const { return codes_.empty(); }
  std::size_t keys() const { return key_lengths_.size(); }
  std::uint8_t pop_code();
  void clear() {
    codes_.clear();
    key_lengths_.clear();
  }

 private:
  std::deque<std::uint8_t> codes_;
  std::deque<std::uint8_t> key_lengths_;  // codes still unread of each queued key
};

}  // namespace botnim
