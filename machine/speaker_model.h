#pragma once
// What a player heard from the small speaker in a PC case, as 48 kHz
// samples of the cone's sound pressure (a level of 1 is one full step of the
// speaker's data line).
//
// Two stages, each chosen after what such speakers measure:
//
// 1. Band-limited edges. The speaker's level only ever jumps between 0 and 1,
//    at exact virtual times. Every jump is added as a step whose shape is the
//    response of the cone's upper roll-off (a second-order low-pass at
//    6.5 kHz, Q 0.6: the paper cone of a 57 mm speaker stops following
//    above 5-8 kHz) and of an anti-aliasing low-pass (a Kaiser-windowed
//    sinc, cut off at 19.5 kHz, more than 90 dB down from 23.8 kHz on), so
//    nothing above half the sample rate folds back into the audible band.
//    The steps come from a table of that shape at 256 places between two
//    samples. The sinc is centred, so the table is applied a fixed
//    `lookahead` late and every sample is still made from the past only: a
//    sample depends on no change after its own time.
// 2. The cone's resonance: a second-order high-pass at 200 Hz, Q 1.2 (a
//    small cone in a case gives little below its resonance of about 200 Hz,
//    and a little more at it), which also takes the level's DC away.
//
// Samples are numbered on one grid for every host: sample n belongs to
// virtual time n / 48000 s. Rendering is stateful: consecutive calls carry
// the edges' tails over; a call that does not follow the previous one starts
// afresh from the level in force at its first sample.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "machine/speaker_ports.h"

namespace botnim {

class SpeakerModel {
 public:
  static constexpr int sample_rate = 48000;
  // The design's figures.
  static constexpr double resonance_hz = 200.0;
  static constexpr double resonance_q = 1.2;
  static constexpr double rolloff_hz = 6500.0;
  static constexpr double rolloff_q = 0.6;
  static constexpr double antialias_hz = 19500.0;
  // Half the length of the anti-aliasing sinc, in samples: how late a step
  // starts to show, and how long it takes.
  static constexpr int lookahead = 16;

  // The design's gain at `hz` (the analog curve both stages approximate).
  static double design_gain(double hz);

  // Fills `out` with samples first_sample, first_sample + 1, ...
  void render(const SpeakerSignal& signal, std::int64_t first_sample, std::span<double> out);

 private:
  void restart(const SpeakerSignal& signal, std::int64_t first_sample);
  // Adds the edges of the signal in [from, to) (in samples) to pending_.
  void add_edges(const SpeakerSignal& signal, double from, double to);
  void add_edge(double at, double height);

  std::int64_t next_sample_ = INT64_MIN;  // the sample a following call starts at
  double edges_done_until_ = 0;           // edges before this sample position are added
  int level_ = 0;                         // the speaker's level at edges_done_until_
  double settled_ = 0;                    // the sum of all steps whose shape is over
  // From next_sample_ on: the shaped parts of the steps under way, and the
  // steps that settle at each sample.
  std::vector<double> pending_shape_;
  std::vector<double> pending_settle_;
  // The resonance's filter, direct form I.
  double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

}  // namespace botnim
