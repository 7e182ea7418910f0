#pragma once
// Turns the speaker's signal into a stream of samples for the sound device,
// each sample at its place in virtual time, so that the clicks of a burst and
// the tones of a sweep sound as they were timed. Samples are made only for
// virtual time already past (nothing can change it any more), and only as
// fast as the device plays them, keeping a short queue: a sound is heard a
// few tens of milliseconds after the program makes it. What has been played
// is dropped from the signal, so a long run uses no more memory.
//
// Silence costs nothing: while the speaker is still and its sound has faded
// out, no samples are made (the device plays its own silence, or is shut),
// and the stream moves on with virtual time, a queue's length behind it, so
// the next sound is queued as deep as a running stream would have it.
// sounding() tells the host when the device must be running at all.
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
  // The device keeps running this long (virtual time) after the last sound,
  // so the clicks of one burst do not each start it anew.
  static constexpr virtual_time::Nanoseconds linger = 1'000'000'000;

  // What happens to the signal once its samples are made.
  enum class Played { forgotten, kept };

  // The stream starts at the first sample at or after virtual time `start`
  // (on the one grid of samples every host and the WAV writer share, so the
  // same signal gives the same samples). A run that writes its whole sound
  // to a file afterwards keeps the signal's history (Played::kept).
  explicit AudioFeed(virtual_time::Nanoseconds start, Played played = Played::forgotten,
                     SpeakerSound sound = SpeakerSound::modelled);

  // 0-100, heard from the next samples made on.
  void set_volume(int percent) { audio_.set_volume(percent); }
  int volume() const { return audio_.volume(); }
  // The modelled speaker or the raw signal, from the next samples made on
  // (the new one starts at rest on the level there).
  void set_sound(SpeakerSound sound);

  // Queues what the device needs of the signal up to `now`, then forgets
  // the signal's past. While quiet() it makes no samples and queues nothing.
  void feed(SpeakerSignal& signal, virtual_time::Nanoseconds now, AudioSink& sink);

  // Nothing audible is left to make: the speaker has not changed since the
  // stream's position, holds no tone, and the last sample made was silent.
  bool quiet(const SpeakerSignal& signal) const;
  // Whether the sound device must be running: something is to be made or
  // still queued (`queued` samples), or the last sound ended within linger.
  bool sounding(const SpeakerSignal& signal, std::int64_t queued) const;

  // Virtual time of the next sample to be made.
  virtual_time::Nanoseconds position() const { return time_of(next_sample_); }

  // Virtual time of sample n after the start.
  static virtual_time::Nanoseconds sample_time(std::int64_t n);

 private:
  virtual_time::Nanoseconds time_of(std::int64_t n) const {
    return SpeakerAudio::grid_time(first_sample_ + n);
  }
  // Drops the signal before the position (unless it is kept), noting the
  // level it ends on.
  void forget_played(SpeakerSignal& signal);

  std::int64_t first_sample_;  // on the grid
  virtual_time::Nanoseconds start_;
  Played played_;
  std::int64_t next_sample_ = 0;
  SpeakerAudio audio_;
  std::vector<std::int16_t> buffer_;
  bool last_sample_silent_ = true;
  // The speaker's level just before the position: what the samples made so
  // far (or skipped as silence) ended on.
  SpeakerSegment::Kind level_behind_ = SpeakerSegment::Kind::low;
  virtual_time::Nanoseconds last_sound_ = 0;  // virtual time of the last audible sample
  bool ever_sounded_ = false;
};

}  // namespace botnim::host
