#pragma once
// The PC speaker as the program reaches it: port 0x61 (bit 0 gates timer
// channel 2, bit 1 enables the speaker data; the other bits are kept as
// written), the timer's command port 0x43 and channel 2's count on port 0x42.
// From them follows the speaker's level over virtual time, recorded as a list
// of segments that the WAV writer and the window's audio turn into samples.
#include <cstdint>
#include <span>
#include <vector>

#include "machine/virtual_time.h"

namespace botnim {

constexpr std::uint32_t pit_clock_hz = 1193182;

struct SpeakerSegment {
  enum class Kind : std::uint8_t { low, high, square };
  virtual_time::Nanoseconds start = 0;
  Kind kind = Kind::low;
  std::uint32_t count = 0;  // the timer count of a square wave (0 means 65536)
};

class SpeakerSignal {
 public:
  SpeakerSignal() { segments_.push_back({}); }
  void change(virtual_time::Nanoseconds at, SpeakerSegment::Kind kind, std::uint32_t count);
  const std::vector<SpeakerSegment>& segments() const { return segments_; }
  // Whether anything turns this signal into samples (the default). A signal
  // that is rendered keeps every segment until its renderer has made their
  // samples and discards them (discard_before): the program runs ahead of
  // the sound, so a change may come before the samples before it are made.
  // Where nothing renders it (a replay that writes no sound, a benchmark)
  // only the segment in force is kept, so a long run does not grow.
  void set_rendered(bool rendered) { rendered_ = rendered; }
  // Forgets segments that end before the given time (the window's audio
  // calls this once it has played them).
  void discard_before(virtual_time::Nanoseconds at);

  // Fills `out` with the speaker's mean level (0 to 1) over each sample
  // period, the first period starting at `start`. Averaging over the period
  // gives soft edges instead of harsh aliasing.
  void render(virtual_time::Nanoseconds start, int sample_rate, std::span<float> out) const;

 private:
  double high_time_in(virtual_time::Nanoseconds from, virtual_time::Nanoseconds to) const;
  std::vector<SpeakerSegment> segments_;
  bool rendered_ = true;
};

class SpeakerPorts {
 public:
  std::uint8_t read(std::uint16_t port) const;
  void write(std::uint16_t port, std::uint8_t value, virtual_time::Nanoseconds now);

  std::uint8_t control() const { return port_61_; }
  std::uint32_t channel2_count() const { return count_; }
  SpeakerSignal& signal() { return signal_; }
  const SpeakerSignal& signal() const { return signal_; }

 private:
  void update_level(virtual_time::Nanoseconds now);
  std::uint8_t port_61_ = 0;
  std::uint32_t count_ = 0;
  std::uint8_t pending_low_ = 0;
  bool expect_high_byte_ = false;
  SpeakerSignal signal_;
};

}  // namespace botnim
