#pragma once
// The writer beside the key-script parser (key_script.h): a game played on
// any host, written as a key script that botnim-replay --keys-file plays
// back to the same trace and the same end screen. A recording is written
// as the run goes, one piece at a time (the lines below), so that a run
// that dies leaves what it did so far; key_recording_text joins them for a
// run known as a whole.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "hosts/common/key_script.h"
#include "hosts/common/key_translation.h"
#include "machine/virtual_time.h"

namespace botnim {

struct RecordedKey {
  host::KeyCodes codes;
  std::int64_t wait_ms = 0;          // after the previous key was read (the first: after time 0)
  virtual_time::Nanoseconds at = 0;  // when it was put into the keyboard buffer
};

// The key script's token for a key's codes.
std::string key_token(const host::KeyCodes& codes);
// "wait:N" tokens, space-separated, that add up to `ms`: a wait longer than
// one token holds is split into several. Empty for 0.
std::string wait_tokens(std::int64_t ms);
// "settings:HEX", "settings:empty" or "settings:none".
std::string settings_token(const ScriptSettings& settings);

// The lines of a recording, each ending in a line break.
std::string recording_header_lines();
std::string recording_seed_line(std::uint32_t seed);
std::string recording_settings_line(const ScriptSettings& settings);
std::string recording_key_lines(const RecordedKey& key);
std::string recording_trailing_wait_line(std::int64_t ms);  // empty for 0

struct KeyRecording {
  std::optional<std::uint32_t> seed;       // what the clock read at start
  std::optional<ScriptSettings> settings;  // what the settings read returned
  std::vector<RecordedKey> keys;
  std::int64_t trailing_wait_ms = 0;  // the run went on this long after the last read
};

std::string key_recording_text(const KeyRecording& recording);

}  // namespace botnim
