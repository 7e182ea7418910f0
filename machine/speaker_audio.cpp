#include "machine/speaker_audio.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <string_view>
#include <vector>

namespace botnim {

std::optional<SpeakerSound> speaker_sound_named(std::string_view name) {
  if (name == "model") return SpeakerSound::modelled;
  if (name == "raw") return SpeakerSound::raw;
  return std::nullopt;
}

const char* speaker_sound_name(SpeakerSound sound) {
  return sound == SpeakerSound::raw ? "raw" : "model";
}

double SpeakerAudio::volume_factor(int percent) {
  const double v = std::clamp(percent, 0, 100) / 100.0;
  return v * v;
}

void SpeakerAudio::set_volume(int percent) {
  volume_ = std::clamp(percent, 0, 100);
  factor_ = static_cast<float>(volume_factor(volume_));
}

std::int64_t SpeakerAudio::sample_at_or_after(virtual_time::Nanoseconds at) {
  if (at <= 0) return 0;
  // The grid's times are rounded down to whole nanoseconds.
  const std::int64_t n =
      at / 1'000'000'000 * sample_rate + (at % 1'000'000'000) * sample_rate / 1'000'000'000;
  return grid_time(n) >= at ? n : n + 1;
}

virtual_time::Nanoseconds SpeakerAudio::grid_time(std::int64_t sample) {
  return sample / sample_rate * 1'000'000'000 + sample % sample_rate * 1'000'000'000 / sample_rate;
}

void SpeakerAudio::render(const SpeakerSignal& signal, virtual_time::Nanoseconds start,
                          std::span<std::int16_t> out) {
  if (sound_ == SpeakerSound::raw) {
    render_raw(signal, start, out);
    return;
  }
  modelled_.resize(out.size());
  model_.render(signal, sample_at_or_after(start), modelled_);
  const double gain = modelled_gain * static_cast<double>(factor_);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double sample = std::clamp(std::nearbyint(modelled_[i] * gain), -32768.0, 32767.0);
    out[i] = static_cast<std::int16_t>(sample);
  }
}

void SpeakerAudio::render_raw(const SpeakerSignal& signal, virtual_time::Nanoseconds start,
                              std::span<std::int16_t> out) {
  std::vector<float> level(out.size());
  signal.render(start, sample_rate, level);
  constexpr float pole = 0.995f;  // about 38 Hz at 48 kHz
  for (std::size_t i = 0; i < out.size(); ++i) {
    const float filtered = level[i] - previous_input_ + pole * previous_output_;
    previous_input_ = level[i];
    previous_output_ = filtered;
    float sample = filtered * raw_gain * factor_;
    if (sample > 32767.0f) sample = 32767.0f;
    if (sample < -32768.0f) sample = -32768.0f;
    out[i] = static_cast<std::int16_t>(sample);
  }
}

namespace {

constexpr std::uint64_t samples_a_block = SpeakerAudio::sample_rate;  // one second

void put_le(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

std::uint64_t samples_before(virtual_time::Nanoseconds at) {
  return at <= 0 ? 0 : static_cast<std::uint64_t>(at) * SpeakerAudio::sample_rate / 1'000'000'000;
}

virtual_time::Nanoseconds time_of_sample(std::uint64_t sample) {
  return static_cast<virtual_time::Nanoseconds>(sample * 1'000'000'000 / SpeakerAudio::sample_rate);
}

}  // namespace

SpeakerWavStream::SpeakerWavStream(const std::filesystem::path& path, SpeakerSignal& signal,
                                   SpeakerSound sound)
    : writer_(path), signal_(signal), audio_(sound) {
  // Room for the sizes, filled in at the end where the file allows it.
  write_header(writer_.can_rewrite() ? 0 : largest_sample_count, true);
}

void SpeakerWavStream::write_header(std::uint64_t sample_count, bool at_start) {
  const auto data_bytes = static_cast<std::uint32_t>(sample_count * 2);
  std::vector<std::uint8_t> header;
  for (char c : std::string_view("RIFF")) header.push_back(static_cast<std::uint8_t>(c));
  put_le(header, 36 + data_bytes, 4);
  for (char c : std::string_view("WAVEfmt ")) header.push_back(static_cast<std::uint8_t>(c));
  put_le(header, 16, 4);                             // format chunk size
  put_le(header, 1, 2);                              // PCM
  put_le(header, 1, 2);                              // mono
  put_le(header, SpeakerAudio::sample_rate, 4);      // sample rate
  put_le(header, SpeakerAudio::sample_rate * 2, 4);  // bytes per second
  put_le(header, 2, 2);                              // block align
  put_le(header, 16, 2);                             // bits per sample
  for (char c : std::string_view("data")) header.push_back(static_cast<std::uint8_t>(c));
  put_le(header, data_bytes, 4);
  if (at_start)
    writer_.write(header);
  else
    writer_.write_at(0, header);
}

void SpeakerWavStream::write_block(std::uint64_t count) {
  if (count == 0 || !writer_.is_open()) return;
  if (samples_written_ + count > largest_sample_count) {
    count = largest_sample_count - samples_written_;
    cut_ = true;
    if (count == 0) return;
  }
  samples_.resize(static_cast<std::size_t>(count));
  audio_.render(signal_, time_of_sample(samples_written_), samples_);
  bytes_.clear();
  for (const std::int16_t s : samples_) put_le(bytes_, static_cast<std::uint16_t>(s), 2);
  writer_.write(bytes_);
  samples_written_ += count;
  signal_.discard_before(time_of_sample(samples_written_));
}

void SpeakerWavStream::advance(virtual_time::Nanoseconds now) {
  // Whole blocks only, each starting at a whole second, as one render of
  // the whole run makes them.
  const std::uint64_t due = samples_before(now);
  while (!cut_ && writer_.is_open() && samples_written_ + samples_a_block <= due)
    write_block(samples_a_block);
}

std::optional<FileError> SpeakerWavStream::finish(virtual_time::Nanoseconds end) {
  advance(end);
  const std::uint64_t total = samples_before(end);
  if (!cut_ && total > samples_written_) write_block(total - samples_written_);
  if (writer_.can_rewrite()) write_header(samples_written_, false);
  if (cut_ && writer_.is_open()) {
    // What fits is kept, and said to be cut.
    auto error = writer_.finish();
    if (error) return error;
    return FileError{"write all of", writer_.target().string(),
                     "a WAV file holds no more than " +
                         std::to_string(largest_sample_count / SpeakerAudio::sample_rate) +
                         " seconds; the sound was cut there",
                     EFBIG};
  }
  return writer_.finish();
}

bool write_speaker_wav(const std::filesystem::path& path, const SpeakerSignal& signal,
                       virtual_time::Nanoseconds end, std::string* error, SpeakerSound sound) {
  // The stream forgets what it has written; a copy of the signal keeps the
  // caller's whole.
  SpeakerSignal copy = signal;
  SpeakerWavStream wav(path, copy, sound);
  if (const auto failed = wav.finish(end)) {
    if (error) *error = failed->message();
    return false;
  }
  return true;
}

}  // namespace botnim
