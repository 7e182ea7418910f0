#include "machine/speaker_model.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace botnim {

namespace {

constexpr double pi = std::numbers::pi;
constexpr double ns_per_sample = 1e9 / SpeakerModel::sample_rate;
// Table places between two samples, and how long the roll-off's tail is
// followed after the sinc has ended (by then it is 140 dB below the step).
constexpr int phases = 256;
constexpr int tail = 24;
constexpr int shape_span = 2 * SpeakerModel::lookahead + tail;  // samples a step takes
constexpr double kaiser_beta = 9.0;                             // about 90 dB stop band

double bessel_i0(double x) {
  double sum = 1, term = 1;
  for (int k = 1; k < 40; ++k) {
    term *= (x / (2 * k)) * (x / (2 * k));
    sum += term;
    if (term < sum * 1e-17) break;
  }
  return sum;
}

struct Biquad {
  double b0, b1, b2, a1, a2;  // a0 divided out
};

// The bilinear transform of the analog second-order sections, with the
// frequency prewarped (the audio cookbook's formulas).
Biquad low_pass(double hz, double q, double rate) {
  const double w = 2 * pi * hz / rate, c = std::cos(w), alpha = std::sin(w) / (2 * q);
  const double a0 = 1 + alpha;
  return {(1 - c) / 2 / a0, (1 - c) / a0, (1 - c) / 2 / a0, -2 * c / a0, (1 - alpha) / a0};
}
Biquad high_pass(double hz, double q, double rate) {
  const double w = 2 * pi * hz / rate, c = std::cos(w), alpha = std::sin(w) / (2 * q);
  const double a0 = 1 + alpha;
  return {(1 + c) / 2 / a0, -(1 + c) / a0, (1 + c) / 2 / a0, -2 * c / a0, (1 - alpha) / a0};
}

// The shape of one upward step of the speaker's level, from `lookahead`
// samples before the step's place to `shape_span - lookahead` after it, at
// `phases` places a sample: the windowed sinc's integral, then the cone's
// roll-off applied on that fine grid (where the bilinear transform's warping
// at 6.5 kHz is nil).
struct StepShape {
  std::vector<double> values;
  StepShape() {
    constexpr std::size_t count = shape_span * phases + 1;
    const double cut = SpeakerModel::antialias_hz / SpeakerModel::sample_rate;  // cycles a sample
    std::vector<double> integral(count, 0.0);
    double sum = 0, previous = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const double x = -SpeakerModel::lookahead + static_cast<double>(i) / phases;
      double g = 0;
      if (std::abs(x) < SpeakerModel::lookahead) {
        const double r = x / SpeakerModel::lookahead;
        const double window =
            bessel_i0(kaiser_beta * std::sqrt(1 - r * r)) / bessel_i0(kaiser_beta);
        const double arg = 2 * cut * x;
        g = 2 * cut * (arg == 0 ? 1.0 : std::sin(pi * arg) / (pi * arg)) * window;
      }
      if (i > 0) sum += (g + previous) / (2.0 * phases);
      previous = g;
      integral[i] = sum;
    }
    const double whole = sum;
    const Biquad lp = low_pass(SpeakerModel::rolloff_hz, SpeakerModel::rolloff_q,
                               static_cast<double>(SpeakerModel::sample_rate) * phases);
    values.resize(count);
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const double x = integral[i] / whole;
      const double y = lp.b0 * x + lp.b1 * x1 + lp.b2 * x2 - lp.a1 * y1 - lp.a2 * y2;
      x2 = x1;
      x1 = x;
      y2 = y1;
      y1 = y;
      values[i] = y;
    }
    const double end = values.back();
    for (double& v : values) v /= end;
    values.back() = 1.0;
  }
  // The shape at u samples after the step's start (0 <= u <= shape_span).
  double at(double u) const {
    const double place = u * phases;
    const auto i = static_cast<std::size_t>(place);
    if (i + 1 >= values.size()) return 1.0;
    const double f = place - static_cast<double>(i);
    return values[i] + (values[i + 1] - values[i]) * f;
  }
};

const StepShape& step_shape() {
  static const StepShape shape;
  return shape;
}

const Biquad& resonance() {
  static const Biquad filter =
      high_pass(SpeakerModel::resonance_hz, SpeakerModel::resonance_q, SpeakerModel::sample_rate);
  return filter;
}

double square_period_ns(std::uint32_t count) {
  const double ticks = count == 0 ? 65536.0 : static_cast<double>(count);
  return ticks * 1e9 / pit_clock_hz;
}

// The segment in force at time t (ns): the last one starting at or before it.
std::size_t segment_at(const std::vector<SpeakerSegment>& segments, double t) {
  const auto after = std::upper_bound(
      segments.begin(), segments.end(), t,
      [](double time, const SpeakerSegment& s) { return time < static_cast<double>(s.start); });
  return after == segments.begin() ? 0 : static_cast<std::size_t>(after - segments.begin()) - 1;
}

// The level just before time t (ns): what the samples before it ended on. A
// change at t itself is still to be made. Before the first segment the
// speaker is at rest, low.
int level_before(const std::vector<SpeakerSegment>& segments, double t) {
  const auto after = std::lower_bound(
      segments.begin(), segments.end(), t,
      [](const SpeakerSegment& s, double time) { return static_cast<double>(s.start) < time; });
  if (after == segments.begin()) return 0;
  const SpeakerSegment& s = *(after - 1);
  switch (s.kind) {
    case SpeakerSegment::Kind::low:
      return 0;
    case SpeakerSegment::Kind::high:
      return 1;
    case SpeakerSegment::Kind::square: {
      // Mode 3: high for the first half of each period.
      const double half = square_period_ns(s.count) / 2;
      const double into = t - static_cast<double>(s.start);
      // Just before t: an edge at t itself is still to come.
      return static_cast<std::int64_t>(std::ceil(into / half) - 1) % 2 == 0 ? 1 : 0;
    }
  }
  return 0;
}

}  // namespace

double SpeakerModel::design_gain(double hz) {
  const double h = hz / resonance_hz, l = hz / rolloff_hz;
  const double high_pass_gain =
      h * h / std::sqrt((1 - h * h) * (1 - h * h) + (h / resonance_q) * (h / resonance_q));
  const double low_pass_gain =
      1 / std::sqrt((1 - l * l) * (1 - l * l) + (l / rolloff_q) * (l / rolloff_q));
  return high_pass_gain * low_pass_gain;
}

void SpeakerModel::restart(const SpeakerSignal& signal, std::int64_t first_sample) {
  pending_shape_.clear();
  pending_settle_.clear();
  next_sample_ = first_sample;
  edges_done_until_ = static_cast<double>(first_sample);
  level_ = level_before(signal.segments(), static_cast<double>(first_sample) * ns_per_sample);
  settled_ = level_;
  // A level held for ever: the filter at rest on it.
  x1_ = x2_ = settled_;
  y1_ = y2_ = 0;
}

void SpeakerModel::add_edge(double at, double height) {
  // The step shows from the first sample after its place, `lookahead` late,
  // and has settled `shape_span` samples after it.
  const auto first = static_cast<std::int64_t>(std::floor(at)) + 1;
  const auto settle = static_cast<std::int64_t>(std::floor(at + shape_span)) + 1;
  const std::int64_t from = std::max(first, next_sample_);
  const auto needed = static_cast<std::size_t>(settle - next_sample_ + 1);
  if (pending_shape_.size() < needed) {
    pending_shape_.resize(needed, 0.0);
    pending_settle_.resize(needed, 0.0);
  }
  const StepShape& shape = step_shape();
  for (std::int64_t n = from; n < settle; ++n)
    pending_shape_[static_cast<std::size_t>(n - next_sample_)] +=
        height * shape.at(static_cast<double>(n) - at);
  pending_settle_[static_cast<std::size_t>(std::max(settle, next_sample_) - next_sample_)] +=
      height;
}

void SpeakerModel::add_edges(const SpeakerSignal& signal, double from, double to) {
  const auto& segments = signal.segments();
  if (segments.empty()) return;
  const double a = from * ns_per_sample, b = to * ns_per_sample;
  const double to_samples = 1.0 / ns_per_sample;
  for (std::size_t i = segment_at(segments, a); i < segments.size(); ++i) {
    const SpeakerSegment& s = segments[i];
    const auto start = static_cast<double>(s.start);
    if (start >= b) break;
    const double end = i + 1 < segments.size() ? static_cast<double>(segments[i + 1].start) : b;
    if (end <= a) continue;
    if (start >= a) {
      const int level = s.kind == SpeakerSegment::Kind::low ? 0 : 1;
      if (level != level_) add_edge(start * to_samples, level - level_);
      level_ = level;
    }
    if (s.kind != SpeakerSegment::Kind::square) continue;
    const double half = square_period_ns(s.count) / 2;
    const double stop = std::min(b, end);
    auto k = static_cast<std::int64_t>(std::max(1.0, std::ceil((a - start) / half)));
    for (double t = start + static_cast<double>(k) * half; t < stop;
         ++k, t = start + static_cast<double>(k) * half) {
      if (t < a) continue;
      const int level = k % 2 == 0 ? 1 : 0;
      if (level != level_) add_edge(t * to_samples, level - level_);
      level_ = level;
    }
  }
}

void SpeakerModel::render(const SpeakerSignal& signal, std::int64_t first_sample,
                          std::span<double> out) {
  if (first_sample != next_sample_) restart(signal, first_sample);
  const auto count = static_cast<std::int64_t>(out.size());
  if (pending_shape_.size() < out.size()) {
    pending_shape_.resize(out.size(), 0.0);
    pending_settle_.resize(out.size(), 0.0);
  }
  add_edges(signal, edges_done_until_, static_cast<double>(first_sample + count));
  edges_done_until_ = static_cast<double>(first_sample + count);
  const Biquad& hp = resonance();
  for (std::size_t i = 0; i < out.size(); ++i) {
    settled_ += pending_settle_[i];
    const double x = settled_ + pending_shape_[i];
    double y = hp.b0 * x + hp.b1 * x1_ + hp.b2 * x2_ - hp.a1 * y1_ - hp.a2 * y2_;
    // Far below a sample's step the filter's decay would go on into
    // subnormal numbers, which cost a hundred times the time.
    if (std::abs(y) < 1e-30) y = 0;
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    out[i] = y;
  }
  pending_shape_.erase(pending_shape_.begin(), pending_shape_.begin() + count);
  pending_settle_.erase(pending_settle_.begin(), pending_settle_.begin() + count);
  next_sample_ = first_sample + count;
}

}  // namespace botnim
