#pragma once
// Key scripts: the keys of a headless run, as text (see docs/headless.md).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace botnim {

struct ScriptedKey {
  std::vector<std::uint8_t> codes;  // one code, or prefix and scan code
  std::int64_t delay_ms = 0;        // after the previous key was read
};

struct KeyScript {
  std::vector<ScriptedKey> keys;
  std::int64_t trailing_wait_ms = 0;  // a wait after the last key: the run goes on that long
  // From a comment line "# seed N": the clock the recorded run started with.
  std::optional<std::uint32_t> seed;
};

struct KeyScriptError {
  std::string token;             // as shown: at most 40 characters, unprintable bytes as \xNN
  std::size_t token_number = 0;  // 1-based
  std::size_t offset = 0;        // 0-based character offset in the script
  std::string message() const;
};

// Parses a script; on a bad token returns nullopt and fills *error. A line
// whose first non-blank character is '#' is a comment.
std::optional<KeyScript> parse_key_script(std::string_view text, KeyScriptError* error);

}  // namespace botnim
