#pragma once
// The PC's key codes as read_key gives them: an ordinary key gives its
// character code; an extended key gives a prefix, 0 or 0xE0 (the grey cursor
// and editing keys), and then its scan code. Every host and every screen of
// the program takes its codes from here.
#include <array>
#include <cstdint>

namespace botnim::pc_key {

inline constexpr std::uint8_t backspace = 8;
inline constexpr std::uint8_t tab = 9;
inline constexpr std::uint8_t enter = 13;
inline constexpr std::uint8_t escape = 27;
inline constexpr std::uint8_t space = 32;

inline constexpr std::uint8_t extended_prefix = 0;
inline constexpr std::uint8_t grey_prefix = 0xE0;
constexpr bool is_extended_prefix(int code) {
  return code == extended_prefix || code == grey_prefix;
}

// Scan codes.
inline constexpr std::uint8_t f1_scan = 59;
inline constexpr std::uint8_t shift_tab_scan = 15;

// The letter keys, a to z, as a US keyboard has them.
inline constexpr std::array<std::uint8_t, 26> letter_scan = {30, 48, 46, 32, 18, 33, 34, 35, 23,
                                                             36, 37, 38, 50, 49, 24, 25, 16, 19,
                                                             31, 20, 22, 47, 17, 45, 21, 44};

// The digit row: 1 ... 9, 0 give 2 ... 11, then - 12 and = 13. With Alt
// they give 120 ... 131.
constexpr std::uint8_t digit_row_scan(int index) { return static_cast<std::uint8_t>(2 + index); }
inline constexpr int alt_digit_row_offset = 118;

// The function keys F1 ... F12 (index 0 ... 11) alone, with Shift, Ctrl and
// Alt, as a PC BIOS gives them.
constexpr std::uint8_t function_scan(int index, bool shift = false, bool ctrl = false,
                                     bool alt = false) {
  if (index < 10) {
    const int base = alt ? 104 : ctrl ? 94 : shift ? 84 : 59;
    return static_cast<std::uint8_t>(base + index);
  }
  const int base = alt ? 139 : ctrl ? 137 : shift ? 135 : 133;
  return static_cast<std::uint8_t>(base + index - 10);
}

// The cursor and editing keys; the grey ones come with prefix 0xE0, their
// twins on the keypad (Num Lock off) with prefix 0.
inline constexpr std::uint8_t home_scan = 71;
inline constexpr std::uint8_t up_scan = 72;
inline constexpr std::uint8_t page_up_scan = 73;
inline constexpr std::uint8_t left_scan = 75;
inline constexpr std::uint8_t right_scan = 77;
inline constexpr std::uint8_t end_scan = 79;
inline constexpr std::uint8_t down_scan = 80;
inline constexpr std::uint8_t page_down_scan = 81;
inline constexpr std::uint8_t insert_scan = 82;
inline constexpr std::uint8_t delete_scan = 83;

// Punctuation keys of the main block.
inline constexpr std::uint8_t left_bracket_scan = 26;
inline constexpr std::uint8_t right_bracket_scan = 27;
inline constexpr std::uint8_t semicolon_scan = 39;
inline constexpr std::uint8_t apostrophe_scan = 40;
inline constexpr std::uint8_t grave_scan = 41;
inline constexpr std::uint8_t backslash_scan = 43;
inline constexpr std::uint8_t comma_scan = 51;
inline constexpr std::uint8_t period_scan = 52;
inline constexpr std::uint8_t slash_scan = 53;

}  // namespace botnim::pc_key
