#pragma once
// What a page's address may ask of a scripted run. The address is anyone's
// to write, and a run keeps its whole sound and trace in the page's memory
// until it ends, so a run is bounded before it starts: its waits may add up
// to no more than half an hour of play, and its sound file to no more than
// 200 MB. The bound on play holds during the run too (the program's own
// time between keys counts there).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "hosts/common/key_script.h"

namespace botnim::web {

constexpr std::int64_t longest_scripted_run_ms = 30 * 60 * 1000;
constexpr std::int64_t largest_scripted_wav_bytes = 200'000'000;

// The message refusing a script the limits do not allow, or nothing.
std::optional<std::string> script_refusal(const KeyScript& script);
// The message refusing a parameter of the address holding a control
// character (a NUL would cut it short on its way into the program).
std::optional<std::string> control_character_refusal(std::string_view name, std::string_view value);
// The message for a run stopped at the bound on play.
std::string run_too_long_message();

}  // namespace botnim::web
