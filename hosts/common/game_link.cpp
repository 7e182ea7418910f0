#include "hosts/common/game_link.h"

#include <array>
#include <cstdint>
#include <vector>

namespace botnim::host {

namespace {

constexpr std::string_view alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

constexpr std::uint8_t seed_known = 1;
constexpr std::uint8_t settings_shift = 1;
constexpr std::uint8_t settings_mask = 3;
enum SettingsKind : std::uint8_t { not_recorded = 0, no_file = 1, a_file = 2 };
enum KeyKind : std::uint8_t { character = 0, prefix_zero = 1, prefix_e0 = 2 };
constexpr std::uint64_t key_kinds = 4;  // a key's varint holds wait * 4 + kind
// The payload's bytes besides the keys: the flags, seed, settings, count,
// trailing wait and check.
constexpr std::size_t check_bytes = 4;

std::uint32_t crc32(const std::vector<std::uint8_t>& bytes, std::size_t length) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < length; ++i) c = table[(c ^ bytes[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

void put_varint(std::vector<std::uint8_t>& out, std::uint64_t value) {
  while (value >= 0x80) {
    out.push_back(static_cast<std::uint8_t>(value | 0x80));
    value >>= 7;
  }
  out.push_back(static_cast<std::uint8_t>(value));
}

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

std::string base64url(const std::vector<std::uint8_t>& bytes) {
  std::string out;
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t v =
        (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
    for (int shift = 18; shift >= 0; shift -= 6) out += alphabet[(v >> shift) & 63];
  }
  const std::size_t rest = bytes.size() - i;
  if (rest == 1) {
    const std::uint32_t v = std::uint32_t{bytes[i]} << 16;
    out += alphabet[(v >> 18) & 63];
    out += alphabet[(v >> 12) & 63];
  } else if (rest == 2) {
    const std::uint32_t v = (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8);
    out += alphabet[(v >> 18) & 63];
    out += alphabet[(v >> 12) & 63];
    out += alphabet[(v >> 6) & 63];
  }
  return out;
}

int sextet(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '-') return 62;
  if (c == '_') return 63;
  return -1;
}

// The payload's reader: each take fails once the bytes run out.
class Reader {
 public:
  Reader(const std::vector<std::uint8_t>& bytes, std::size_t end) : bytes_(bytes), end_(end) {}
  bool byte(std::uint8_t& value) {
    if (at_ >= end_) return false;
    value = bytes_[at_++];
    return true;
  }
  bool u32(std::uint32_t& value) {
    value = 0;
    for (int i = 0; i < 4; ++i) {
      std::uint8_t b = 0;
      if (!byte(b)) return false;
      value |= std::uint32_t{b} << (8 * i);
    }
    return true;
  }
  // A varint in its shortest form, at most `largest`.
  enum class Varint { ok, short_input, bad };
  Varint varint(std::uint64_t largest, std::uint64_t& value) {
    value = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      std::uint8_t b = 0;
      if (!byte(b)) return Varint::short_input;
      const std::uint64_t part = b & 0x7F;
      if (shift == 63 && part > 1) return Varint::bad;
      value |= part << shift;
      if ((b & 0x80) == 0) {
        // A last byte of 0 after others is a longer form of a shorter number.
        if (part == 0 && shift > 0) return Varint::bad;
        return value <= largest ? Varint::ok : Varint::bad;
      }
    }
    return Varint::bad;
  }
  std::size_t left() const { return end_ - at_; }

 private:
  const std::vector<std::uint8_t>& bytes_;
  std::size_t end_;
  std::size_t at_ = 0;
};

bool refuse(std::string* error, std::string message) {
  if (error) *error = std::move(message);
  return false;
}

const std::string cut_or_damaged = "the link is damaged or cut short";

}  // namespace

KeyScript script_of(const KeyRecording& recording) {
  KeyScript script;
  script.seed = recording.seed;
  script.settings = recording.settings;
  for (const RecordedKey& key : recording.keys)
    script.keys.push_back({{key.codes.codes, key.codes.codes + key.codes.length}, key.wait_ms});
  script.trailing_wait_ms = recording.trailing_wait_ms;
  return script;
}

std::optional<std::string> encode_game_link(const KeyScript& script, std::string* error) {
  std::vector<std::uint8_t> payload;
  std::uint8_t flags = script.seed ? seed_known : 0;
  SettingsKind settings = not_recorded;
  if (script.settings) settings = script.settings->file_found ? a_file : no_file;
  flags |= static_cast<std::uint8_t>(settings << settings_shift);
  payload.push_back(flags);
  if (script.seed) put_u32(payload, *script.seed);
  if (settings == a_file) {
    const auto& bytes = script.settings->bytes;
    if (bytes.size() > longest_settings_token_bytes) {
      refuse(error, "the settings read are " + std::to_string(bytes.size()) +
                        " bytes, more than a link holds (" +
                        std::to_string(longest_settings_token_bytes) + ")");
      return std::nullopt;
    }
    payload.push_back(static_cast<std::uint8_t>(bytes.size()));
    payload.insert(payload.end(), bytes.begin(), bytes.end());
  }
  put_varint(payload, script.keys.size());
  std::int64_t total_wait = 0;
  auto add_wait = [&](std::int64_t ms) {
    if (ms < 0 || ms > longest_total_wait_ms - total_wait) return false;
    total_wait += ms;
    return true;
  };
  for (std::size_t i = 0; i < script.keys.size(); ++i) {
    const ScriptedKey& key = script.keys[i];
    KeyKind kind = character;
    if (key.codes.size() == 2 && key.codes[0] == 0)
      kind = prefix_zero;
    else if (key.codes.size() == 2 && key.codes[0] == 0xE0)
      kind = prefix_e0;
    else if (key.codes.size() != 1) {
      refuse(error, "key " + std::to_string(i + 1) + " is not a PC key's codes");
      return std::nullopt;
    }
    if (!add_wait(key.delay_ms)) {
      refuse(error, "the waits add up to more than a key script holds");
      return std::nullopt;
    }
    put_varint(payload, static_cast<std::uint64_t>(key.delay_ms) * key_kinds + kind);
    payload.push_back(key.codes.back());
  }
  if (!add_wait(script.trailing_wait_ms)) {
    refuse(error, "the waits add up to more than a key script holds");
    return std::nullopt;
  }
  put_varint(payload, static_cast<std::uint64_t>(script.trailing_wait_ms));
  put_u32(payload, crc32(payload, payload.size()));

  std::string text = std::to_string(game_link_version) + "." + base64url(payload);
  if (text.size() > longest_game_link) {
    refuse(error, "the game is too long for a link (" + std::to_string(script.keys.size()) +
                      " keys: " + std::to_string(text.size()) + " characters, at most " +
                      std::to_string(longest_game_link) + ")");
    return std::nullopt;
  }
  return text;
}

std::optional<KeyScript> decode_game_link(std::string_view text, std::string* error) {
  auto fail = [&](std::string message) -> std::optional<KeyScript> {
    refuse(error, std::move(message));
    return std::nullopt;
  };
  if (text.empty()) return fail("the link holds no game");
  if (text.size() > longest_game_link)
    return fail("the link is too long (" + std::to_string(text.size()) + " characters, at most " +
                std::to_string(longest_game_link) + ")");
  const std::string expected =
      "(a game link starts with \"" + std::to_string(game_link_version) + ".\")";
  const std::size_t dot = text.find('.');
  if (dot == std::string_view::npos || dot == 0 || dot > 4)
    return fail("this is not a game link " + expected);
  for (std::size_t i = 0; i < dot; ++i)
    if (text[i] < '0' || text[i] > '9') return fail("this is not a game link " + expected);
  const std::string_view version = text.substr(0, dot);
  if (version != std::to_string(game_link_version))
    return fail("the link is of version " + std::string(version) + "; this page reads version " +
                std::to_string(game_link_version) + " " + expected);

  const std::string_view body = text.substr(dot + 1);
  std::vector<std::uint8_t> bytes;
  std::uint32_t bits = 0;
  int bit_count = 0;
  for (std::size_t i = 0; i < body.size(); ++i) {
    const int value = sextet(body[i]);
    if (value < 0) {
      const auto byte = static_cast<unsigned char>(body[i]);
      std::string what = byte >= 33 && byte < 127 ? "\"" + std::string(1, body[i]) + "\""
                                                  : "a byte of code " + std::to_string(byte);
      return fail("the link holds " + what + " at character " + std::to_string(dot + 2 + i) +
                  ", which no link holds (A-Z a-z 0-9 - _)");
    }
    bits = (bits << 6) | static_cast<std::uint32_t>(value);
    bit_count += 6;
    if (bit_count >= 8) {
      bit_count -= 8;
      bytes.push_back(static_cast<std::uint8_t>(bits >> bit_count));
      bits &= (1u << bit_count) - 1;
    }
  }
  // A last character that holds fewer than eight bits, or left-over bits
  // that are not zero, is no encoder's.
  if (bit_count >= 6 || bits != 0) return fail(cut_or_damaged);
  if (bytes.size() < 1 + check_bytes) return fail(cut_or_damaged);
  const std::size_t end = bytes.size() - check_bytes;
  std::uint32_t check = 0;
  for (std::size_t i = 0; i < check_bytes; ++i) check |= std::uint32_t{bytes[end + i]} << (8 * i);
  if (check != crc32(bytes, end)) return fail(cut_or_damaged + " (its check does not match)");

  // The check matched, so what follows fails only for a text made to fail.
  const std::string malformed = "the link is malformed";
  Reader in(bytes, end);
  KeyScript script;
  std::uint8_t flags = 0;
  in.byte(flags);
  const auto settings = static_cast<std::uint8_t>((flags >> settings_shift) & settings_mask);
  if ((flags & ~(seed_known | (settings_mask << settings_shift))) != 0 || settings > a_file)
    return fail(malformed + " (unknown flags)");
  if (flags & seed_known) {
    std::uint32_t seed = 0;
    if (!in.u32(seed)) return fail(malformed + " (no seed)");
    script.seed = seed;
  }
  if (settings == no_file) script.settings = ScriptSettings{};
  if (settings == a_file) {
    std::uint8_t count = 0;
    if (!in.byte(count) || count > longest_settings_token_bytes)
      return fail(malformed + " (settings)");
    ScriptSettings read{.file_found = true, .bytes = {}};
    for (std::uint8_t i = 0; i < count; ++i) {
      std::uint8_t b = 0;
      if (!in.byte(b)) return fail(malformed + " (settings)");
      read.bytes.push_back(b);
    }
    script.settings = std::move(read);
  }
  std::uint64_t key_count = 0;
  // Each key takes two bytes at least.
  if (in.varint(in.left() / 2, key_count) != Reader::Varint::ok)
    return fail(malformed + " (the number of keys)");
  std::uint64_t total_wait = 0;
  const auto longest_wait = static_cast<std::uint64_t>(longest_total_wait_ms);
  for (std::uint64_t i = 0; i < key_count; ++i) {
    std::uint64_t value = 0;
    std::uint8_t code = 0;
    if (in.varint(longest_wait * key_kinds + key_kinds - 1, value) != Reader::Varint::ok ||
        !in.byte(code))
      return fail(malformed + " (key " + std::to_string(i + 1) + ")");
    const std::uint64_t kind = value % key_kinds;
    const std::uint64_t wait = value / key_kinds;
    if (kind > prefix_e0 || wait > longest_wait - total_wait)
      return fail(malformed + " (key " + std::to_string(i + 1) + ")");
    total_wait += wait;
    ScriptedKey key;
    key.delay_ms = static_cast<std::int64_t>(wait);
    if (kind == character)
      key.codes = {code};
    else
      key.codes = {static_cast<std::uint8_t>(kind == prefix_zero ? 0 : 0xE0), code};
    script.keys.push_back(std::move(key));
  }
  std::uint64_t trailing = 0;
  if (in.varint(longest_wait - total_wait, trailing) != Reader::Varint::ok)
    return fail(malformed + " (the last wait)");
  script.trailing_wait_ms = static_cast<std::int64_t>(trailing);
  if (in.left() != 0) return fail(malformed + " (bytes after the game)");
  return script;
}

std::string game_link_address(std::string_view base, std::string_view text) {
  // In the fragment: it never reaches a server (whose logs it stays out of,
  // and whose limits on an address's length it does not meet), only the page.
  std::string address(base.substr(0, base.find('#')));
  address += '#';
  address += game_link_parameter;
  address += '=';
  address += text;
  return address;
}

}  // namespace botnim::host
