#pragma once
// What a page's address may ask of a scripted run. The address is anyone's
// to write, and a run keeps its whole sound and trace in the page's memory
// until it ends, so a run is bounded before it starts: its waits may add up
// to no more than half an hour of play. The bound holds during the run too
// (the program's own time between keys counts there), and it bounds the
// sound file, whose length is the run's: half an hour of 48 kHz 16-bit
// samples is 173 MB, within the 200 MB a page's run may write.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "hosts/common/key_script.h"
#include "machine/speaker_audio.h"

namespace botnim::web {

constexpr std::int64_t longest_scripted_run_ms = 30 * 60 * 1000;
constexpr std::int64_t largest_scripted_wav_bytes = 200'000'000;
// The sound file of a run of `ms` milliseconds.
constexpr std::int64_t scripted_wav_bytes(std::int64_t ms) {
  return 44 + ms * SpeakerAudio::sample_rate / 1000 * 2;
}
static_assert(scripted_wav_bytes(longest_scripted_run_ms) <= largest_scripted_wav_bytes);

// The message refusing a script the limits do not allow, or nothing.
std::optional<std::string> script_refusal(const KeyScript& script);
// The message refusing a parameter of the address holding a control
// character (a NUL would cut it short on its way into the program).
std::optional<std::string> control_character_refusal(std::string_view name, std::string_view value);
// The message for a run stopped at the bound on play.
std::string run_too_long_message();

}  // namespace botnim::web
