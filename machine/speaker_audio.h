#pragma once
// Turns the speaker's level into 16-bit samples. A gentle high-pass filter
// stands in for the cone's coupling, so a level held high fades to silence
// instead of leaving a DC offset, and the volume stays moderate.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "machine/speaker_ports.h"

namespace botnim {

class SpeakerAudio {
 public:
  static constexpr int sample_rate = 48000;
  static constexpr float volume = 9000.0f;

  // Renders out.size() samples whose first period starts at `start`.
  void render(const SpeakerSignal& signal, virtual_time::Nanoseconds start,
              std::span<std::int16_t> out);

 private:
  float previous_input_ = 0;
  float previous_output_ = 0;
};

// The speaker's sound from time 0 to `end` as a 48 kHz 16-bit mono WAV file.
bool write_speaker_wav(const std::filesystem::path& path, const SpeakerSignal& signal,
                       virtual_time::Nanoseconds end, std::string* error = nullptr);

}  // namespace botnim
