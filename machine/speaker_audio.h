#pragma once
// Turns the speaker's level into 16-bit samples, for every host and the WAV
// writer alike. Two sounds:
// - modelled (the default): the small speaker of a PC case (SpeakerModel),
//   at a gain that puts the game's shots at about -18 LUFS;
// - raw: the level box-averaged over each sample period and a gentle
//   high-pass filter (38 Hz) against a DC offset, at a fixed gain: the bare
//   square wave the program made before the model, kept sample for sample.
// A volume (0-100, a square law: 50 is a quarter of the amplitude) scales
// either.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "machine/file_writer.h"
#include "machine/speaker_model.h"
#include "machine/speaker_ports.h"

namespace botnim {

enum class SpeakerSound : std::uint8_t { modelled, raw };

// "model" or "raw" (the option --speaker=...); nullopt for anything else.
std::optional<SpeakerSound> speaker_sound_named(std::string_view name);
const char* speaker_sound_name(SpeakerSound sound);

class SpeakerAudio {
 public:
  static constexpr int sample_rate = SpeakerModel::sample_rate;
  static constexpr float raw_gain = 9000.0f;
  // Full scale for a step of the modelled speaker's level at volume 100.
  static constexpr double modelled_gain = 19400.0;
  static constexpr int default_volume = 100;

  explicit SpeakerAudio(SpeakerSound sound = SpeakerSound::modelled) : sound_(sound) {}

  SpeakerSound sound() const { return sound_; }
  // 0 (silence) to 100; from the next sample rendered on.
  void set_volume(int percent);
  int volume() const { return volume_; }
  // The amplitude a volume gives, relative to 100.
  static double volume_factor(int percent);

  // Renders out.size() samples whose first period starts at `start`, a
  // time of the sample grid (sample n at n / 48000 s).
  void render(const SpeakerSignal& signal, virtual_time::Nanoseconds start,
              std::span<std::int16_t> out);

  // The sample of the grid at or after `at`, and its time.
  static std::int64_t sample_at_or_after(virtual_time::Nanoseconds at);
  static virtual_time::Nanoseconds grid_time(std::int64_t sample);

 private:
  void render_raw(const SpeakerSignal& signal, virtual_time::Nanoseconds start,
                  std::span<std::int16_t> out);

  SpeakerSound sound_;
  int volume_ = default_volume;
  float factor_ = 1.0f;
  float previous_input_ = 0;
  float previous_output_ = 0;
  SpeakerModel model_;
  std::vector<double> modelled_;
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

  SpeakerWavStream(const std::filesystem::path& path, SpeakerSignal& signal,
                   SpeakerSound sound = SpeakerSound::modelled);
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
                       virtual_time::Nanoseconds end, std::string* error = nullptr,
                       SpeakerSound sound = SpeakerSound::modelled);

}  // namespace botnim
