#include "machine/speaker_ports.h"

#include <algorithm>
#include <cmath>

namespace botnim {

namespace {

constexpr double ns_per_second = 1e9;

double square_period_ns(std::uint32_t count) {
  const double ticks = count == 0 ? 65536.0 : static_cast<double>(count);
  return ticks * ns_per_second / pit_clock_hz;
}

// Time spent high in [0, t) by a square wave that starts high at 0. Mode 3
// keeps the output high for the first half of each period.
double square_high_until(double t, double period) {
  const double whole = std::floor(t / period);
  const double rest = t - whole * period;
  return whole * period / 2 + std::min(rest, period / 2);
}

}  // namespace

void SpeakerSignal::change(virtual_time::Nanoseconds at, SpeakerSegment::Kind kind,
                           std::uint32_t count) {
  SpeakerSegment& last = segments_.back();
  if (last.kind == kind && (kind != SpeakerSegment::Kind::square || last.count == count)) return;
  if (last.start == at) {
    last.kind = kind;
    last.count = count;
    return;
  }
  if (!rendered_) segments_.clear();
  segments_.push_back({at, kind, count});
}

void SpeakerSignal::discard_before(virtual_time::Nanoseconds at) {
  auto first_needed = std::upper_bound(
      segments_.begin(), segments_.end(), at,
      [](virtual_time::Nanoseconds t, const SpeakerSegment& s) { return t < s.start; });
  if (first_needed != segments_.begin()) --first_needed;
  segments_.erase(segments_.begin(), first_needed);
}

double SpeakerSignal::high_time_in(virtual_time::Nanoseconds from,
                                   virtual_time::Nanoseconds to) const {
  double high = 0;
  auto first = std::upper_bound(
      segments_.begin(), segments_.end(), from,
      [](virtual_time::Nanoseconds t, const SpeakerSegment& s) { return t < s.start; });
  if (first != segments_.begin()) --first;
  for (auto i = static_cast<std::size_t>(first - segments_.begin()); i < segments_.size(); ++i) {
    const auto& segment = segments_[i];
    if (segment.start >= to) break;
    const virtual_time::Nanoseconds end =
        i + 1 < segments_.size() ? segments_[i + 1].start : INT64_MAX;
    const virtual_time::Nanoseconds a = std::max(from, segment.start);
    const virtual_time::Nanoseconds b = std::min(to, end);
    if (a >= b) continue;
    switch (segment.kind) {
      case SpeakerSegment::Kind::low:
        break;
      case SpeakerSegment::Kind::high:
        high += static_cast<double>(b - a);
        break;
      case SpeakerSegment::Kind::square: {
        const double period = square_period_ns(segment.count);
        high += square_high_until(static_cast<double>(b - segment.start), period) -
                square_high_until(static_cast<double>(a - segment.start), period);
        break;
      }
    }
  }
  return high;
}

void SpeakerSignal::render(virtual_time::Nanoseconds start, int sample_rate,
                           std::span<float> out) const {
  const double step = ns_per_second / sample_rate;
  for (std::size_t n = 0; n < out.size(); ++n) {
    const auto a =
        start + static_cast<virtual_time::Nanoseconds>(std::llround(step * static_cast<double>(n)));
    const auto b = start + static_cast<virtual_time::Nanoseconds>(
                               std::llround(step * static_cast<double>(n + 1)));
    out[n] = b > a ? static_cast<float>(high_time_in(a, b) / static_cast<double>(b - a)) : 0.0f;
  }
}

std::uint8_t SpeakerPorts::read(std::uint16_t port) const {
  if (port == 0x61) return port_61_;
  return 0xFF;  // nothing else is wired up
}

void SpeakerPorts::write(std::uint16_t port, std::uint8_t value, virtual_time::Nanoseconds now) {
  switch (port) {
    case 0x61:
      port_61_ = value;
      break;
    case 0x43:
      // Only channel 2 in low-then-high byte order matters to the speaker;
      // any command for channel 2 restarts the byte order.
      if ((value & 0xC0) == 0x80) expect_high_byte_ = false;
      break;
    case 0x42:
      if (!expect_high_byte_) {
        pending_low_ = value;
        expect_high_byte_ = true;
      } else {
        count_ = static_cast<std::uint32_t>(pending_low_ | (value << 8));
        expect_high_byte_ = false;
      }
      break;
    default:
      return;
  }
  update_level(now);
}

void SpeakerPorts::update_level(virtual_time::Nanoseconds now) {
  const bool gate = (port_61_ & 1) != 0;
  const bool data = (port_61_ & 2) != 0;
  if (gate && data)
    signal_.change(now, SpeakerSegment::Kind::square, count_);
  else if (data)
    signal_.change(now, SpeakerSegment::Kind::high, 0);
  else
    signal_.change(now, SpeakerSegment::Kind::low, 0);
}

}  // namespace botnim
