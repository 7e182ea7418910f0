// A recording built from arbitrary input, written as a host writes it, must
// parse back to the same seed, settings, keys, waits (a wait of any length:
// the writer splits what one token cannot hold) and trailing wait.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "hosts/common/key_script.h"
#include "hosts/common/key_script_writer.h"

using namespace botnim;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput in(data, size);
  // A wait of up to about a hundred days, so that the script's century of
  // waits is never the limit hit.
  auto wait = [&]() -> std::int64_t {
    const std::uint32_t low = in.word() | (static_cast<std::uint32_t>(in.word()) << 16);
    return static_cast<std::int64_t>(low % (100 * longest_wait_token_ms));
  };
  KeyRecording recording;
  const std::uint8_t parts = in.byte();
  if (parts & 1) recording.seed = in.word() | (static_cast<std::uint32_t>(in.word()) << 16);
  if (parts & 2) {
    ScriptSettings settings{.file_found = (parts & 4) != 0, .bytes = {}};
    if (settings.file_found) {
      const auto bytes = in.take(in.byte() % (longest_settings_token_bytes + 1));
      settings.bytes.assign(bytes.begin(), bytes.end());
    }
    recording.settings = settings;
  }
  for (int keys = in.byte() % 40; keys > 0 && !in.empty(); --keys) {
    RecordedKey key;
    const std::uint8_t kind = in.byte();
    const std::uint8_t code = in.byte();
    key.codes = kind % 3 == 0   ? host::KeyCodes::character(code)
                : kind % 3 == 1 ? host::KeyCodes::extended(0, code)
                                : host::KeyCodes::extended(0xE0, code);
    key.wait_ms = (kind & 0x80) ? wait() : in.byte();
    key.at = key.wait_ms * 1'000'000;
    recording.keys.push_back(key);
  }
  if (parts & 8) recording.trailing_wait_ms = wait();

  const std::string text = key_recording_text(recording);
  KeyScriptError error;
  const auto script = parse_key_script(text, &error);
  fuzz::check(script.has_value(), "a written recording does not parse");
  fuzz::check(script->seed == recording.seed, "the seed changed");
  fuzz::check(script->settings == recording.settings, "the settings changed");
  fuzz::check(script->keys.size() == recording.keys.size(), "keys were lost or added");
  for (std::size_t i = 0; i < recording.keys.size(); ++i) {
    const host::KeyCodes& codes = recording.keys[i].codes;
    fuzz::check(
        script->keys[i].codes == std::vector<std::uint8_t>(codes.codes, codes.codes + codes.length),
        "a key's codes changed");
    fuzz::check(script->keys[i].delay_ms == recording.keys[i].wait_ms, "a key's wait changed");
  }
  fuzz::check(script->trailing_wait_ms == recording.trailing_wait_ms, "the trailing wait changed");
  return 0;
}
