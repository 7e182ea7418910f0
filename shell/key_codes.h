#pragma once
// Key codes as read_key gives them, for the shell's screens.
namespace botnim::key_code {

inline constexpr int enter = 13;
inline constexpr int escape = 27;
// Scan code of F1, the code that follows an extended key's prefix.
inline constexpr int f1_scan = 59;

// An extended key comes as a prefix, 0 or 0xE0, and then its scan code.
constexpr bool is_extended_prefix(int code) { return code == 0 || code == 0xE0; }

}  // namespace botnim::key_code
