#pragma once
// A whole game as one link: everything a replay needs (the keys with their
// waits, the clock's seed, what the settings read returned) in a short,
// URL-safe text that the page opens as #game=TEXT. Written and read here
// only, for every host and tool: botnim-replay --link, and the page's Share
// and its replay player through the WebAssembly build.
//
// The text is the format's version, a dot, and the payload in base64url
// without padding ("1.BQ..."). The payload of version 1, in bytes:
//   1        what is known: bit 0 the seed; bits 1-2 the settings read
//            (0 not recorded, 1 there was no file, 2 a file, bytes follow)
//   4        the seed, little-endian, when known
//   1 + n    a settings file: n, then its n bytes (n at most 64)
//   varint   the number of keys
//   per key  varint wait_ms * 4 + kind (0 a character, 1 prefix 0 and a
//            scan code, 2 prefix 0xE0 and a scan code), then the code byte
//   varint   the wait after the last key
//   4        CRC-32 of all the bytes before it, little-endian
// A varint is LEB128 (seven bits a byte, low first) in its shortest form,
// and the waits add up to no more than a key script's may. So every game
// has exactly one text, and any text that is not exactly one game's is
// refused with a reason: a link is anyone's to write.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "hosts/common/key_script.h"
#include "hosts/common/key_script_writer.h"

namespace botnim::host {

inline constexpr int game_link_version = 1;
// The longest text taken (about 3,000 keys; a game of Nim needs a few dozen).
inline constexpr std::size_t longest_game_link = 8000;
// The parameter of the page's address (its fragment) that holds the text.
inline constexpr std::string_view game_link_parameter = "game";

// The text of a game; nullopt with the reason in *error when the script
// cannot be one (a key that is no PC key, settings longer than a record,
// more keys than a link holds).
std::optional<std::string> encode_game_link(const KeyScript& script, std::string* error);

// The key script a recording replays as: its keys with their waits, its
// seed, its settings read and its last wait.
KeyScript script_of(const KeyRecording& recording);

// The game a text holds; nullopt with a one-line reason in *error.
std::optional<KeyScript> decode_game_link(std::string_view text, std::string* error);

// The address that opens `text` in the page at `base`: the page's own
// address, with the game as its fragment (any fragment it had replaced).
std::string game_link_address(std::string_view base, std::string_view text);

}  // namespace botnim::host
