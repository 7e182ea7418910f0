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

// What a recorded run's settings read returned: the settings file's bytes
// as read (at most a record's worth), or that there was no file. A
// recording holds it as the token "settings:HEX" ("settings:none" for no
// file, "settings:empty" for an empty one), so that a replay can serve the
// same bytes wherever it runs.
struct ScriptSettings {
  bool file_found = false;
  std::vector<std::uint8_t> bytes;
  bool operator==(const ScriptSettings&) const = default;
};

// The longest wait one token holds (a day), and the most bytes a settings
// token holds.
inline constexpr std::int64_t longest_wait_token_ms = 86'400'000;
inline constexpr std::size_t longest_settings_token_bytes = 64;
// The waits of a whole script add up to at most a century of virtual time,
// so that the clock, counted in nanoseconds in 64 bits, cannot overflow
// however many wait tokens a script holds.
inline constexpr std::int64_t longest_total_wait_ms = 100LL * 365 * longest_wait_token_ms;

struct KeyScript {
  std::vector<ScriptedKey> keys;
  std::int64_t trailing_wait_ms = 0;  // a wait after the last key: the run goes on that long
  // From a comment line "# seed N": the clock the recorded run started with.
  std::optional<std::uint32_t> seed;
  // From a "settings:" token; unset in a script without one (older
  // recordings, hand-written scripts): the run reads the real file.
  std::optional<ScriptSettings> settings;
};

// The most keys one script holds. A key costs some 64 bytes once parsed,
// and a script of the largest size read (16 MiB) could name 8 million; at
// this bound a script stays a few tens of megabytes whatever it holds,
// while a recording of it would be days of play.
inline constexpr std::size_t largest_key_count = 200'000;

struct KeyScriptError {
  std::string token;             // as shown: at most 40 characters, unprintable bytes as \xNN
  std::size_t token_number = 0;  // 1-based
  std::size_t offset = 0;        // 0-based character offset in the script
  bool too_many_keys = false;    // the token is a key past largest_key_count
  std::string message() const;
};

// A recording's first line starts so (key_script_writer.h writes it).
inline constexpr std::string_view recording_first_line = "# Botling Nim, played in the window";

// A recording is written a line at a time, and one cut short (a full disk,
// a killed run) may end in part of a line: "wait:1" of "wait:1500 ESC", or
// "w" of "wait:", which would read as other keys. In the text of a
// recording (it starts with recording_first_line), a last line without its
// line break is therefore not whole and is left out; *cut says whether
// one was. Other scripts (written by hand, given on a command line) are
// taken as they are.
std::string_view whole_recorded_lines(std::string_view text, bool* cut);

// Parses a script; on a bad token returns nullopt and fills *error. A line
// whose first non-blank character is '#' is a comment.
std::optional<KeyScript> parse_key_script(std::string_view text, KeyScriptError* error);

}  // namespace botnim
