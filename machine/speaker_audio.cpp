#include "machine/speaker_audio.h"

#include <cstdio>
#include <system_error>
#include <vector>

namespace botnim {

void SpeakerAudio::render(const SpeakerSignal& signal, virtual_time::Nanoseconds start,
                          std::span<std::int16_t> out) {
  std::vector<float> level(out.size());
  signal.render(start, sample_rate, level);
  constexpr float pole = 0.995f;  // about 38 Hz at 48 kHz
  for (std::size_t i = 0; i < out.size(); ++i) {
    const float filtered = level[i] - previous_input_ + pole * previous_output_;
    previous_input_ = level[i];
    previous_output_ = filtered;
    float sample = filtered * volume;
    if (sample > 32767.0f) sample = 32767.0f;
    if (sample < -32768.0f) sample = -32768.0f;
    out[i] = static_cast<std::int16_t>(sample);
  }
}

namespace {

void put_le(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

}  // namespace

bool write_speaker_wav(const std::filesystem::path& path, const SpeakerSignal& signal,
                       virtual_time::Nanoseconds end, std::string* error) {
  const auto sample_count =
      static_cast<std::size_t>(end <= 0 ? 0 : end * SpeakerAudio::sample_rate / 1'000'000'000);
  std::vector<std::int16_t> samples(sample_count);
  SpeakerAudio audio;
  constexpr std::size_t block = 48000;
  for (std::size_t at = 0; at < sample_count; at += block) {
    const std::size_t n = std::min(block, sample_count - at);
    const auto start =
        static_cast<virtual_time::Nanoseconds>(at) * 1'000'000'000 / SpeakerAudio::sample_rate;
    audio.render(signal, start, std::span<std::int16_t>(samples.data() + at, n));
  }
  const auto data_bytes = static_cast<std::uint32_t>(sample_count * 2);
  std::vector<std::uint8_t> file;
  file.reserve(44 + data_bytes);
  for (char c : std::string("RIFF")) file.push_back(static_cast<std::uint8_t>(c));
  put_le(file, 36 + data_bytes, 4);
  for (char c : std::string("WAVEfmt ")) file.push_back(static_cast<std::uint8_t>(c));
  put_le(file, 16, 4);                             // format chunk size
  put_le(file, 1, 2);                              // PCM
  put_le(file, 1, 2);                              // mono
  put_le(file, SpeakerAudio::sample_rate, 4);      // sample rate
  put_le(file, SpeakerAudio::sample_rate * 2, 4);  // bytes per second
  put_le(file, 2, 2);                              // block align
  put_le(file, 16, 2);                             // bits per sample
  for (char c : std::string("data")) file.push_back(static_cast<std::uint8_t>(c));
  put_le(file, data_bytes, 4);
  for (const std::int16_t s : samples) put_le(file, static_cast<std::uint16_t>(s), 2);

  std::FILE* out = std::fopen(path.c_str(), "wb");
  bool ok = out != nullptr;
  if (ok) {
    ok = std::fwrite(file.data(), 1, file.size(), out) == file.size();
    ok = (std::fclose(out) == 0) && ok;
  }
  if (!ok) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    if (error) *error = "cannot write " + path.string();
  }
  return ok;
}

}  // namespace botnim
