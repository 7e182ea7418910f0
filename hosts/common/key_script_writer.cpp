#include "hosts/common/key_script_writer.h"

#include <cstdio>

#include "machine/pc_keys.h"

namespace botnim {

std::string key_token(const host::KeyCodes& codes) {
  const int first = codes.codes[0];
  if (codes.length == 2) {
    const std::string number = std::to_string(codes.codes[1]);
    return first == pc_key::grey_prefix ? "exte0:" + number : "ext:" + number;
  }
  switch (first) {
    case pc_key::backspace:
      return "BACKSPACE";
    case pc_key::tab:
      return "TAB";
    case pc_key::enter:
      return "ENTER";
    case pc_key::escape:
      return "ESC";
    case pc_key::space:
      return "SPACE";
    default:
      break;
  }
  // '#' would start a comment at the start of a line.
  if (first > ' ' && first <= '~' && first != '#') return std::string(1, static_cast<char>(first));
  return "code:" + std::to_string(first);
}

std::string wait_tokens(std::int64_t ms) {
  std::string out;
  for (; ms > 0; ms -= longest_wait_token_ms) {
    if (!out.empty()) out += ' ';
    out += "wait:" + std::to_string(ms < longest_wait_token_ms ? ms : longest_wait_token_ms);
  }
  return out;
}

std::string settings_token(const ScriptSettings& settings) {
  if (!settings.file_found) return "settings:none";
  if (settings.bytes.empty()) return "settings:empty";
  std::string token = "settings:";
  char byte[3];
  for (const std::uint8_t b : settings.bytes) {
    std::snprintf(byte, sizeof byte, "%02x", b);
    token += byte;
  }
  return token;
}

std::string recording_header_lines() {
  return std::string(recording_first_line) +
         ": botnim-replay --keys-file FILE\n"
         "# each key: the virtual time it arrived at, then its wait after the\n"
         "# previous key was read, and the key\n";
}

std::string recording_seed_line(std::uint32_t seed) {
  return "# seed " + std::to_string(seed) + "\n";
}

std::string recording_settings_line(const ScriptSettings& settings) {
  return "# what the settings read returned at start\n" + settings_token(settings) + "\n";
}

std::string recording_key_lines(const RecordedKey& key) {
  char at[48];
  std::snprintf(at, sizeof at, "# at %.3f ms\n", static_cast<double>(key.at) / 1e6);
  const std::string wait = wait_tokens(key.wait_ms);
  return at + (wait.empty() ? "wait:0" : wait) + " " + key_token(key.codes) + "\n";
}

std::string recording_trailing_wait_line(std::int64_t ms) {
  return ms > 0 ? wait_tokens(ms) + "\n" : std::string();
}

std::string key_recording_text(const KeyRecording& recording) {
  std::string text = recording_header_lines();
  if (recording.seed) text += recording_seed_line(*recording.seed);
  if (recording.settings) text += recording_settings_line(*recording.settings);
  for (const RecordedKey& key : recording.keys) text += recording_key_lines(key);
  text += recording_trailing_wait_line(recording.trailing_wait_ms);
  return text;
}

}  // namespace botnim
