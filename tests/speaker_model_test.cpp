// The modelled speaker: its response to the timer's tones against the
// design's curve, how far below the game's 3 kHz tone its aliasing lies (and
// that the measure sees the raw signal's), that the samples do not depend on
// how the rendering is cut into calls, and the volume's gains.
#include "machine/speaker_model.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <vector>

#include "gtest/gtest.h"
#include "machine/speaker_audio.h"

namespace botnim {
namespace {

using Kind = SpeakerSegment::Kind;
constexpr double pi = std::numbers::pi;
constexpr virtual_time::Nanoseconds ms = 1'000'000;

double tone_hz(std::uint32_t count) { return pit_clock_hz / static_cast<double>(count); }

SpeakerSignal tone(std::uint32_t count, virtual_time::Nanoseconds from,
                   virtual_time::Nanoseconds to) {
  SpeakerSignal signal;
  signal.change(from, Kind::square, count);
  signal.change(to, Kind::low, 0);
  return signal;
}

std::vector<double> modelled(const SpeakerSignal& signal, std::int64_t count,
                             std::int64_t chunk = 4096) {
  SpeakerModel model;
  std::vector<double> out(static_cast<std::size_t>(count));
  for (std::int64_t at = 0; at < count; at += chunk) {
    const std::int64_t n = std::min(chunk, count - at);
    model.render(signal, at,
                 std::span(out).subspan(static_cast<std::size_t>(at), static_cast<std::size_t>(n)));
  }
  return out;
}

// Four-term Blackman-Harris: side lobes 92 dB down.
double blackman_harris(std::size_t i, std::size_t n) {
  const double x = 2 * pi * static_cast<double>(i) / static_cast<double>(n - 1);
  return 0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2 * x) - 0.01168 * std::cos(3 * x);
}

// The amplitude of the component at `hz` in `samples` (windowed).
double amplitude_at(const std::vector<double>& samples, double hz) {
  std::complex<double> sum = 0;
  double weight = 0;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const double w = blackman_harris(i, samples.size());
    const double phase = 2 * pi * hz * static_cast<double>(i) / SpeakerModel::sample_rate;
    sum += w * samples[i] * std::complex<double>(std::cos(phase), -std::sin(phase));
    weight += w;
  }
  return 2 * std::abs(sum) / weight;
}

void fft(std::vector<std::complex<double>>& a) {
  const std::size_t n = a.size();
  for (std::size_t i = 1, j = 0; i < n; ++i) {
    std::size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (std::size_t len = 2; len <= n; len <<= 1) {
    const double angle = -2 * pi / static_cast<double>(len);
    const std::complex<double> step(std::cos(angle), std::sin(angle));
    for (std::size_t i = 0; i < n; i += len) {
      std::complex<double> w = 1;
      for (std::size_t k = 0; k < len / 2; ++k, w *= step) {
        const auto u = a[i + k], v = a[i + k + len / 2] * w;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
      }
    }
  }
}

// How far (dB) the strongest component that is no odd harmonic of `hz`
// (what aliasing folds back) lies below the fundamental, from 20 Hz to
// `top` Hz.
double alias_margin_db(const std::vector<double>& samples, double hz, double top) {
  const std::size_t n = samples.size();
  std::vector<std::complex<double>> spectrum(n);
  for (std::size_t i = 0; i < n; ++i) spectrum[i] = samples[i] * blackman_harris(i, n);
  fft(spectrum);
  const double bin_hz = static_cast<double>(SpeakerModel::sample_rate) / static_cast<double>(n);
  double fundamental = 0, strongest_other = 0;
  for (std::size_t b = 1; b < n / 2; ++b) {
    const double f = static_cast<double>(b) * bin_hz;
    const double magnitude = std::abs(spectrum[b]);
    const double harmonic = std::round(f / hz);
    const bool near_harmonic =
        static_cast<std::int64_t>(harmonic) % 2 == 1 && std::abs(f - harmonic * hz) < 8 * bin_hz;
    if (near_harmonic && harmonic == 1) fundamental = std::max(fundamental, magnitude);
    if (!near_harmonic && f > 20 && f < top) strongest_other = std::max(strongest_other, magnitude);
  }
  return 20 * std::log10(fundamental / strongest_other);
}

TEST(SpeakerModel, TonesFollowTheDesignCurveFrom250HzTo12kHz) {
  // A square wave of 0 and 1 has a fundamental of amplitude 2/pi.
  const std::vector<double> asked = {250,  315,  400,  500,  630,  800,  1000, 1250,  1600,
                                     2000, 2500, 3150, 4000, 5000, 6300, 8000, 10000, 12000};
  for (const double hz : asked) {
    const auto count = static_cast<std::uint32_t>(std::lround(pit_clock_hz / hz));
    const double f = tone_hz(count);
    const std::vector<double> out = modelled(tone(count, 0, 2000 * ms), 96000);
    // A second of the steady tone, after the resonance has settled.
    const std::vector<double> steady(out.begin() + 24000, out.begin() + 72000);
    const double gain_db = 20 * std::log10(amplitude_at(steady, f) / (2 / pi));
    const double design_db = 20 * std::log10(SpeakerModel::design_gain(f));
    std::printf("  %8.1f Hz  measured %+6.2f dB  design %+6.2f dB\n", f, gain_db, design_db);
    EXPECT_NEAR(gain_db, design_db, 0.5) << f << " Hz";
  }
  // The curve itself: little below the resonance, a peak near it, flat in
  // the middle, and the cone's roll-off at the top.
  EXPECT_LT(SpeakerModel::design_gain(100), 0.3);
  EXPECT_GT(SpeakerModel::design_gain(250), 1.2);
  EXPECT_NEAR(SpeakerModel::design_gain(1500), 1.0, 0.1);
  EXPECT_LT(SpeakerModel::design_gain(12000), 0.3);
}

TEST(SpeakerModel, TheGames3kHzToneAliasesMoreThan70dBDown) {
  const std::uint32_t count = 397;  // the sweep's third tone, 3005.5 Hz
  const double f = tone_hz(count);
  const SpeakerSignal signal = tone(count, 0, 3000 * ms);
  constexpr std::size_t n = 65536;
  const std::vector<double> out = modelled(signal, 12000 + n, 1000);
  const std::vector<double> steady(out.begin() + 12000, out.end());
  const double modelled_margin = alias_margin_db(steady, f, 20000);
  std::printf("  aliasing of the %.1f Hz tone: %.1f dB below it\n", f, modelled_margin);
  EXPECT_GE(modelled_margin, 70.0);

  // The measure sees the folding of the raw, box-averaged signal.
  SpeakerAudio raw(SpeakerSound::raw);
  std::vector<std::int16_t> raw_out(12000 + n);
  raw.render(signal, 0, raw_out);
  const std::vector<double> raw_steady(raw_out.begin() + 12000, raw_out.end());
  const double raw_margin = alias_margin_db(raw_steady, f, 20000);
  std::printf("  the raw signal's: %.1f dB below it\n", raw_margin);
  EXPECT_LT(raw_margin, 40.0);
}

TEST(SpeakerModel, SamplesDoNotDependOnHowTheRenderIsCut) {
  // Clicks, a tone and a held level, with edges near the cuts.
  SpeakerSignal signal;
  signal.change(1 * ms, Kind::high, 0);
  signal.change(1 * ms + 400'000, Kind::low, 0);
  signal.change(2 * ms + 20'833, Kind::square, 433);
  signal.change(9 * ms, Kind::high, 0);
  signal.change(30 * ms, Kind::low, 0);
  const std::vector<double> whole = modelled(signal, 4800, 4800);
  for (const std::int64_t chunk : {1, 7, 64, 100, 1023}) {
    const std::vector<double> cut = modelled(signal, 4800, chunk);
    for (std::size_t i = 0; i < whole.size(); ++i)
      ASSERT_NEAR(cut[i], whole[i], 1e-12) << "chunk " << chunk << " sample " << i;
  }
  // A sound is made of the past alone: nothing shows before the first edge.
  for (std::size_t i = 0; i <= 48; ++i) EXPECT_EQ(whole[i], 0.0) << i;
  EXPECT_NE(whole[49], 0.0);
  // A level held high fades out (the cone holds no DC).
  EXPECT_LT(std::abs(whole[1430]), 0.02);
}

TEST(SpeakerModel, ARenderThatSkipsAheadStartsAtRestOnTheLevelThere) {
  SpeakerSignal signal;
  signal.change(0, Kind::high, 0);
  SpeakerModel model;
  std::vector<double> out(100);
  model.render(signal, 0, out);
  EXPECT_GT(std::abs(out[30]), 0.5);
  // Far on, the level still high: at rest, silent from the first sample.
  model.render(signal, 480000, out);
  for (const double s : out) EXPECT_EQ(s, 0.0);
}

TEST(SpeakerAudio, VolumeScalesTheSamplesByASquareLaw) {
  const SpeakerSignal signal = tone(433, 0, 100 * ms);
  std::vector<std::int16_t> full(4800), half(4800), none(4800);
  for (const SpeakerSound sound : {SpeakerSound::modelled, SpeakerSound::raw}) {
    SpeakerAudio a(sound), b(sound), c(sound);
    b.set_volume(50);
    c.set_volume(0);
    a.render(signal, 0, full);
    b.render(signal, 0, half);
    c.render(signal, 0, none);
    int loudest = 0;
    for (std::size_t i = 0; i < full.size(); ++i) {
      loudest = std::max(loudest, std::abs(static_cast<int>(full[i])));
      EXPECT_NEAR(half[i], full[i] * 0.25, 1.0) << i;
      EXPECT_EQ(none[i], 0) << i;
    }
    EXPECT_GT(loudest, 4000);
  }
  SpeakerAudio clamped;
  clamped.set_volume(130);
  EXPECT_EQ(clamped.volume(), 100);
  clamped.set_volume(-4);
  EXPECT_EQ(clamped.volume(), 0);
}

TEST(SpeakerAudio, TheGridsTimesAndSamplesAgree) {
  for (const std::int64_t n : {0LL, 1LL, 2LL, 47999LL, 48000LL, 48001LL, 123456789LL}) {
    EXPECT_EQ(SpeakerAudio::sample_at_or_after(SpeakerAudio::grid_time(n)), n) << n;
    EXPECT_EQ(SpeakerAudio::sample_at_or_after(SpeakerAudio::grid_time(n) + 1), n + 1) << n;
  }
  EXPECT_EQ(SpeakerAudio::grid_time(3), 62500);
  EXPECT_EQ(SpeakerAudio::grid_time(1), 20833);
}

}  // namespace
}  // namespace botnim
