#include "hosts/common/audio_feed.h"

#include <algorithm>

namespace botnim::host {

namespace {
constexpr std::int64_t ns_per_second = 1'000'000'000;
}

AudioFeed::AudioFeed(virtual_time::Nanoseconds start) : start_(start) {}

virtual_time::Nanoseconds AudioFeed::sample_time(std::int64_t n) {
  return n * ns_per_second / sample_rate;
}

void AudioFeed::feed(SpeakerSignal& signal, virtual_time::Nanoseconds now, AudioSink& sink) {
  // Samples whose whole period lies before `now`.
  const std::int64_t complete = now <= start_ ? 0 : (now - start_) * sample_rate / ns_per_second;
  if (complete - next_sample_ > largest_backlog) next_sample_ = complete - target_queue;

  const std::int64_t wanted = target_queue - sink.queued_samples();
  const std::int64_t count = std::min(wanted, complete - next_sample_);
  if (count > 0) {
    buffer_.resize(static_cast<std::size_t>(count));
    audio_.render(signal, time_of(next_sample_), buffer_);
    sink.queue(buffer_);
    next_sample_ += count;
  }
  signal.discard_before(time_of(next_sample_));
}

}  // namespace botnim::host
