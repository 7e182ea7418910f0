#pragma once
// Turns the speaker's level into 16-bit samples. A gentle high-pass filter
// stands in for the cone's coupling, so a level held high fades to silence
// instead of leaving a DC offset, and the volume stays moderate.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "machine/file_writer.h"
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

// The speaker's sound from time 0 on as a 48 kHz 16-bit mono WAV file,
// written as the run goes: each whole second is rendered and written once
// virtual time has passed it, and the signal then forgets that second, so
// memory stays flat however long the run. The samples are those of one
// render of the whole run.
//
// A WAV file's sizes are 32-bit; kept below 2^31, as many readers take them
// as signed, they hold a little over six hours. A longer run is cut there
// and finish() says so. A file (or a new one) gets its sizes filled in at
// the end; a device or pipe, where nothing can be gone back over, gets the
// largest sizes, which readers of a stream take as "until the end".
class SpeakerWavStream {
 public:
  static constexpr std::uint64_t largest_sample_count = (0x7FFF'FFFFull - 36) / 2;
  static constexpr virtual_time::Nanoseconds longest =
      static_cast<virtual_time::Nanoseconds>(largest_sample_count) * 1'000'000'000 /
      SpeakerAudio::sample_rate;

  SpeakerWavStream(const std::filesystem::path& path, SpeakerSignal& signal);
  // Why the file could not be opened, if it could not: a run should then
  // not be made for it (the sound would be kept and never written).
  const std::optional<FileError>& open_error() const { return writer_.error(); }
  // Writes the whole seconds before `now`.
  void advance(virtual_time::Nanoseconds now);
  // Writes the rest up to `end` and puts the file in place; the first error
  // of the whole write, if any.
  std::optional<FileError> finish(virtual_time::Nanoseconds end);

 private:
  void write_header(std::uint64_t sample_count, bool at_start);
  void write_block(std::uint64_t count);

  FileWriter writer_;
  SpeakerSignal& signal_;
  SpeakerAudio audio_;
  std::uint64_t samples_written_ = 0;
  bool cut_ = false;
  std::vector<std::int16_t> samples_;
  std::vector<std::uint8_t> bytes_;
};

// The speaker's sound from time 0 to `end` as a 48 kHz 16-bit mono WAV file.
bool write_speaker_wav(const std::filesystem::path& path, const SpeakerSignal& signal,
                       virtual_time::Nanoseconds end, std::string* error = nullptr);

}  // namespace botnim
