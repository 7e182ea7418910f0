#pragma once
// Shared helpers of the fuzz targets: a reader that takes numbers off the
// front of the fuzzer's input, a headless machine in the four-colour mode,
// and a check that aborts with a message (so libFuzzer records the input).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>

#include "hosts/headless/headless_backend.h"
#include "machine/machine.h"
#include "machine/services.h"

namespace botnim::fuzz {

class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  std::uint16_t word() {
    const auto low = byte();
    return static_cast<std::uint16_t>(low | (byte() << 8));
  }
  // The bytes not yet taken.
  std::span<const std::uint8_t> rest() const { return {data_ + at_, size_ - at_}; }
  // Up to n bytes off the front.
  std::span<const std::uint8_t> take(std::size_t n) {
    const std::size_t count = n < size_ - at_ ? n : size_ - at_;
    std::span<const std::uint8_t> out(data_ + at_, count);
    at_ += count;
    return out;
  }
  bool empty() const { return at_ >= size_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// One headless machine per fuzz process, installed for the whole run and put
// back into the four-colour mode for each input.
inline Machine& fuzz_machine() {
  static HeadlessBackend backend;
  static Machine machine(backend);
  static MachineScope scope(machine);
  return machine;
}

[[noreturn]] inline void fail(const char* what) {
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

inline void check(bool ok, const char* what) {
  if (!ok) fail(what);
}

}  // namespace botnim::fuzz
