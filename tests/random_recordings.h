#pragma once
// Random recordings as a host writes them: a seed most of the time, the
// settings read most of the time (now and then no file, or one of any
// length up to a record and beyond), up to 30 keys of any codes with
// mostly short waits, and a wait after the last key. The writer's test
// parses them back; the link's tests carry them through a link and replay
// them. Its shape: waits of a window left idle for days among them, and
// mostly the keys the game takes (so that games are started and played).
#include <cstdint>
#include <iterator>
#include <random>

#include "hosts/common/key_script.h"
#include "hosts/common/key_script_writer.h"
#include "hosts/common/key_translation.h"

namespace botnim::testing {

struct RecordingShape {
  bool long_waits = true;
  bool mostly_game_keys = false;
  std::int64_t longest_short_wait_ms = 5000;
};

inline KeyRecording random_recording(std::mt19937_64& random, RecordingShape shape) {
  static constexpr std::uint8_t game_keys[] = {'\r', '\r', '1', '2', '3', '4', '5', '6',
                                               '7',  ' ',  27,  '+', '-', '1', '2', '3'};
  auto below = [&](std::uint64_t n) { return random() % n; };
  KeyRecording recording;
  if (below(4) != 0) recording.seed = static_cast<std::uint32_t>(random());
  if (below(3) != 0) {
    ScriptSettings settings{.file_found = below(5) != 0, .bytes = {}};
    if (settings.file_found)
      for (std::uint64_t i = below(9); i > 0; --i)
        settings.bytes.push_back(static_cast<std::uint8_t>(random()));
    recording.settings = settings;
  }
  virtual_time::Nanoseconds at = 0;
  for (std::uint64_t i = below(30); i > 0; --i) {
    RecordedKey key;
    key.codes = shape.mostly_game_keys && below(4) != 0
                    ? host::KeyCodes::character(game_keys[below(std::size(game_keys))])
                : below(2) ? host::KeyCodes::character(static_cast<std::uint8_t>(random()))
                           : host::KeyCodes::extended(below(2) ? 0 : 0xE0,
                                                      static_cast<std::uint8_t>(random()));
    // Mostly short, now and then days long.
    key.wait_ms = shape.long_waits && below(10) == 0
                      ? static_cast<std::int64_t>(below(5 * longest_wait_token_ms))
                      : static_cast<std::int64_t>(
                            below(static_cast<std::uint64_t>(shape.longest_short_wait_ms)));
    at += key.wait_ms * 1'000'000 + static_cast<std::int64_t>(below(1'000'000));
    key.at = at;
    recording.keys.push_back(key);
  }
  const std::uint64_t longest_trailing =
      shape.long_waits ? 3 * longest_wait_token_ms
                       : static_cast<std::uint64_t>(shape.longest_short_wait_ms);
  recording.trailing_wait_ms = below(2) ? static_cast<std::int64_t>(below(longest_trailing)) : 0;
  return recording;
}

}  // namespace botnim::testing
