#include "hosts/common/audio_feed.h"

#include <algorithm>

namespace botnim::host {

namespace {
constexpr std::int64_t ns_per_second = 1'000'000'000;
}

AudioFeed::AudioFeed(virtual_time::Nanoseconds start, Played played, SpeakerSound sound)
    : first_sample_(SpeakerAudio::sample_at_or_after(start)),
      start_(SpeakerAudio::grid_time(first_sample_)),
      played_(played),
      audio_(sound) {}

virtual_time::Nanoseconds AudioFeed::sample_time(std::int64_t n) {
  return n * ns_per_second / sample_rate;
}

void AudioFeed::set_sound(SpeakerSound sound) {
  if (sound == audio_.sound()) return;
  const int volume = audio_.volume();
  audio_ = SpeakerAudio(sound);
  audio_.set_volume(volume);
}

bool AudioFeed::quiet(const SpeakerSignal& signal) const {
  const auto& segments = signal.segments();
  if (segments.empty()) return last_sample_silent_;
  // The signal is kept from the segment in force at the position on. A
  // change at the position itself is still to be made, unless it leaves the
  // level the samples behind it already had.
  const SpeakerSegment& last = segments.back();
  const bool made =
      last.start < position() || (last.start == position() && last.kind == level_behind_);
  return made && last.kind != SpeakerSegment::Kind::square && last_sample_silent_;
}

void AudioFeed::forget_played(SpeakerSignal& signal) {
  const virtual_time::Nanoseconds at = position();
  // The last segment that starts before the position (a kept history is
  // long; what lies after the position is short).
  const auto& segments = signal.segments();
  for (auto segment = segments.rbegin(); segment != segments.rend(); ++segment) {
    if (segment->start < at) {
      level_behind_ = segment->kind;
      break;
    }
  }
  if (played_ == Played::forgotten) signal.discard_before(at);
}

bool AudioFeed::sounding(const SpeakerSignal& signal, std::int64_t queued) const {
  if (queued > 0 || !quiet(signal)) return true;
  return ever_sounded_ && position() - last_sound_ < linger;
}

void AudioFeed::feed(SpeakerSignal& signal, virtual_time::Nanoseconds now, AudioSink& sink) {
  // Samples whose whole period lies before `now`.
  const std::int64_t complete = now <= start_ ? 0 : (now - start_) * sample_rate / ns_per_second;
  if (quiet(signal)) {
    // Rendering would give zeros: move on without making them. The filter
    // of SpeakerAudio sees the same level throughout, so skipping it leaves
    // it where rendering would (its output below one step of a sample).
    next_sample_ = std::max(next_sample_, complete - target_queue);
    forget_played(signal);
    return;
  }
  if (complete - next_sample_ > largest_backlog) next_sample_ = complete - target_queue;

  const std::int64_t wanted = target_queue - sink.queued_samples();
  const std::int64_t count = std::min(wanted, complete - next_sample_);
  if (count > 0) {
    buffer_.resize(static_cast<std::size_t>(count));
    audio_.render(signal, time_of(next_sample_), buffer_);
    sink.queue(buffer_);
    const auto loud =
        std::find_if(buffer_.rbegin(), buffer_.rend(), [](std::int16_t s) { return s != 0; });
    if (loud != buffer_.rend()) {
      ever_sounded_ = true;
      last_sound_ = time_of(next_sample_ + static_cast<std::int64_t>(buffer_.rend() - loud) - 1);
    }
    last_sample_silent_ = buffer_.back() == 0;
    next_sample_ += count;
  }
  forget_played(signal);
}

}  // namespace botnim::host
