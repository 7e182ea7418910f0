#include "hosts/web/script_limits.h"

#include <algorithm>

namespace botnim::web {

std::optional<std::string> script_refusal(const KeyScript& script) {
  // Each wait counts for no more than the limit and a millisecond, so the
  // sum of a few thousand of them cannot overflow, however large a wait.
  constexpr std::int64_t past_limit = longest_scripted_run_ms + 1;
  std::int64_t total = std::min(script.trailing_wait_ms, past_limit);
  for (const ScriptedKey& key : script.keys) {
    total = std::min(total + std::min(key.delay_ms, past_limit), past_limit);
  }
  if (total > longest_scripted_run_ms)
    return std::string("key script too long: its waits come to more than 30 minutes of play, ") +
           "and a scripted run may take at most 30 minutes";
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
