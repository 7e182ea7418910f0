#pragma once
// The keyboard buffer: codes as read_key gives them. Like a PC's BIOS buffer
// it holds at most 15 keys; further keys are dropped.
#include <cstdint>
#include <deque>

namespace botnim {

class KeyQueue {
 public:
  static constexpr std::size_t capacity = 15;

  // A key is one code, or two (prefix and scan code) for an extended key; a
  // key that does not fit whole is dropped. Returns whether it was queued.
  bool push_key(std::uint8_t code) { return push_codes(&code, 1); }
  bool push_extended(std::uint8_t prefix, std::uint8_t scan_code) {
    const std::uint8_t codes[2] = {prefix, scan_code};
    return push_codes(codes, 2);
  }
  bool empty() const { return codes_.empty(); }
  std::size_t keys() const { return key_lengths_.size(); }
  std::uint8_t pop_code();
  void clear() {
    codes_.clear();
    key_lengths_.clear();
  }

 private:
  bool push_codes(const std::uint8_t* codes, std::size_t count);
  std::deque<std::uint8_t> codes_;
  std::deque<std::uint8_t> key_lengths_;  // codes still unread of each queued key
};

}  // namespace botnim
