#pragma once
// The program's random numbers: a 32-bit linear congruential generator whose
// draws are bits 16-30 of the state, 0 to 32767.
#include <cstdint>

namespace botnim {

class RandomGenerator {
 public:
  void seed(std::uint32_t seed) { state_ = seed; }
  int next() {
    state_ = state_ * 214013u + 2531011u;
    return static_cast<int>((state_ >> 16) & 0x7FFFu);
  }
  std::uint32_t state() const { return state_; }

 private:
  std::uint32_t state_ = 1;
};

}  // namespace botnim
