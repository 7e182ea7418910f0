#include "hosts/web/script_limits.h"

#include "machine/speaker_audio.h"

namespace botnim::web {

namespace {

constexpr std::int64_t wav_header_bytes = 44;
constexpr std::int64_t bytes_per_sample = 2;

std::string minutes(std::int64_t ms) {
  const std::int64_t whole = ms / 60'000;
  const std::int64_t seconds = (ms % 60'000) / 1000;
  return std::to_string(whole) + " min " + std::to_string(seconds) + " s";
}

}  // namespace

std::optional<std::string> script_refusal(const KeyScript& script) {
  // Waits add up in milliseconds; a script of at most a few thousand
  // characters cannot overflow a 64-bit sum of them, but a wait may itself
  // be huge.
  std::int64_t total = script.trailing_wait_ms;
  for (const ScriptedKey& key : script.keys) {
    total += key.delay_ms;
    if (total > longest_scripted_run_ms) break;
  }
  if (total > longest_scripted_run_ms)
    return "key script too long: its waits come to at least " + minutes(total) +
           " of play, and a scripted run may take at most 30 minutes";
  const std::int64_t wav_bytes =
      wav_header_bytes + total * SpeakerAudio::sample_rate / 1000 * bytes_per_sample;
  if (wav_bytes > largest_scripted_wav_bytes)
    return "key script too long: its sound would take " + std::to_string(wav_bytes) +
           " bytes, and a scripted run's sound may take at most 200 MB";
  return std::nullopt;
}

std::optional<std::string> control_character_refusal(std::string_view name,
                                                     std::string_view value) {
  for (std::size_t i = 0; i < value.size(); ++i) {
    const auto c = static_cast<unsigned char>(value[i]);
    if (c < 32 || c == 127)
      return std::string(name) + " holds a control character (code " + std::to_string(c) +
             ", character " + std::to_string(i + 1) + ")";
  }
  return std::nullopt;
}

std::string run_too_long_message() {
  return "the scripted run stopped after 30 minutes of play, the longest a scripted run may take";
}

}  // namespace botnim::web
