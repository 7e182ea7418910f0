#pragma once
// A game played in the window, written as a key script (docs/headless.md)
// that botnim-replay --keys-file plays back to the same trace and the same
// end screen: the clock the program started with as "# seed N", the
// settings file it started with as a comment, and every key the program
// read with its wait after the key before it.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "hosts/sdl/key_delivery.h"

namespace botnim::sdl {

struct KeyRecording {
  std::uint32_t seed = 0;                             // what the clock read at start
  std::optional<std::vector<std::uint8_t>> settings;  // CONFIG.BOT at start, if there was one
  std::vector<DeliveredKey> keys;
  std::int64_t trailing_wait_ms = 0;  // the run went on this long after the last read
};

// The key script's token for a key's codes.
std::string key_token(const host::KeyCodes& codes);

std::string key_recording_text(const KeyRecording& recording);

// Writes the text to `file`; on failure returns false with a message.
bool write_key_recording(const std::filesystem::path& file, const KeyRecording& recording,
                         std::string* error);

}  // namespace botnim::sdl
