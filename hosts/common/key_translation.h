#pragma once
// What a key press means to the game: the PC key codes it gives (one
// character code, or a prefix and a scan code), or a host command (full
// screen, screenshot) that the game never sees. Every host describes its key
// presses in the neutral terms below and gets the same codes.
//
// Characters come from the host's text input, so a key gives the character
// it produces on the player's layout; key presses supply the keys that type
// no character (Enter, ESC, the function and cursor keys, Alt and Ctrl
// combinations) and the game's keys by place (layout_keys.h): the digit row
// and the keypad's digits, and '+'/'-' where the layout lacks them.
#include <cstdint>
#include <string_view>
#include <vector>

#include "hosts/common/layout_keys.h"
#include "machine/key_queue.h"

namespace botnim::host {

// A key's place on the keyboard as its USB HID usage (keyboard page). SDL's
// scancodes have these values, and a browser's KeyboardEvent.code names the
// same places.
namespace usage {
inline constexpr std::uint16_t a = 4, z = 29;
inline constexpr std::uint16_t digit_1 = 30, digit_0 = 39;
inline constexpr std::uint16_t enter = 40, escape = 41, backspace = 42, tab = 43, space = 44;
inline constexpr std::uint16_t minus = 45, equals = 46, left_bracket = 47, right_bracket = 48;
inline constexpr std::uint16_t backslash = 49, semicolon = 51, apostrophe = 52, grave = 53;
inline constexpr std::uint16_t comma = 54, period = 55, slash = 56, caps_lock = 57;
inline constexpr std::uint16_t f1 = 58, f12 = 69;
inline constexpr std::uint16_t print_screen = 70, scroll_lock = 71, pause = 72;
inline constexpr std::uint16_t insert = 73, home = 74, page_up = 75, delete_key = 76, end = 77;
inline constexpr std::uint16_t page_down = 78, right = 79, left = 80, down = 81, up = 82;
inline constexpr std::uint16_t num_lock = 83, keypad_enter = 88;
inline constexpr std::uint16_t keypad_1 = 89, keypad_9 = 97, keypad_0 = 98, keypad_period = 99;
inline constexpr std::uint16_t left_ctrl = 224, left_shift = 225, left_alt = 226, left_gui = 227;
inline constexpr std::uint16_t right_ctrl = 228, right_shift = 229, right_alt = 230;
inline constexpr std::uint16_t right_gui = 231;
inline constexpr std::uint16_t mode_switch = 257;  // AltGr on some layouts
}  // namespace usage

struct KeyModifiers {
  bool shift = false;
  bool ctrl = false;
  bool left_alt = false;  // only the left Alt makes game combinations
  bool any_alt = false;   // the right one is AltGr on many layouts
  bool num_lock = false;
};

// One key going down (not the system's own repeats: the hosts make their own).
struct KeyDown {
  std::uint16_t place = 0;  // usage::...
  char layout_letter = 0;   // 'a'-'z' when the key is that letter on the layout, else 0
  KeyModifiers modifiers;
  LayoutSigns layout;  // where the layout has '+' and '-'
};

using botnim::KeyCodes;  // the keyboard buffer's key (machine/key_queue.h)

struct KeyAction {
  enum class Kind {
    ignore,              // nothing for the game (a modifier, an unknown key)
    codes,               // `codes` go to the game now
    text_follows,        // the character arrives as text input
    toggle_full_screen,  // Alt+Enter
    screenshot,          // Print Screen
  };
  Kind kind = Kind::ignore;
  KeyCodes codes;
  bool operator==(const KeyAction&) const = default;
};

KeyAction translate_key_down(const KeyDown& key);

// The codes of the characters of one text input event (UTF-8): ASCII as it
// is, other characters by their place in code page 437, characters that
// page lacks dropped.
std::vector<std::uint8_t> translate_text(std::string_view utf8);

// The PC scan code of the key at this place of the keyboard (0: none).
std::uint8_t pc_scan_code(std::uint16_t place);

}  // namespace botnim::host
