#pragma once
// Turns the speaker's signal into a stream of samples for the sound device,
// each sample at its place in virtual time, so that the clicks of a burst and
// the tones of a sweep sound as they were timed. Samples are made only for
// virtual time already past (nothing can change it any more), and only as
// fast as the device plays them, keeping a short queue: a sound is heard a
// few tens of milliseconds after the program makes it. What has been played
// is dropped from the signal, so a long run uses no more memory.
#include <cstdint>
#include <span>
#include <vector>

#include "machine/speaker_audio.h"
#include "machine/speaker_ports.h"
#include "machine/virtual_time.h"

namespace botnim::host {

class AudioSink {
 public:
  virtual ~AudioSink() = default;
  // Samples queued and not yet played.
  virtual std::int64_t queued_samples() = 0;
  virtual void queue(std::span<const std::int16_t> samples) = 0;
};

class AudioFeed {
 public:
  static constexpr int sample_rate = SpeakerAudio::sample_rate;
  // The queue is kept this long (in samples: 30 ms).
  static constexpr std::int64_t target_queue = sample_rate * 30 / 1000;
  // Sound waiting longer than this behind virtual time (the host stalled, or
  // the device stopped taking samples) is skipped so sound and picture stay
  // together.
  static constexpr std::int64_t largest_backlog = sample_rate * 200 / 1000;

  // Sample 0 belongs to virtual time `start`.
  explicit AudioFeed(virtual_time::Nanoseconds start);

  // Queues what the device needs of the signal up to `now`, then forgets
  // the signal's past.
  void feed(SpeakerSignal& signal, virtual_time::Nanoseconds now, AudioSink& sink);

  // Virtual time of the next sample to be made.
  virtual_time::Nanoseconds position() const { return time_of(next_sample_); }

  // Virtual time of sample n after the start.
  static virtual_time::Nanoseconds sample_time(std::int64_t n);

 private:
  virtual_time::Nanoseconds time_of(std::int64_t n) const { return start_ + sample_time(n); }

  virtual_time::Nanoseconds start_;
  std::int64_t next_sample_ = 0;
  SpeakerAudio audio_;
  std::vector<std::int16_t> buffer_;
};

}  // namespace botnim::host
