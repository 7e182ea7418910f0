#pragma once
// What a key press in the window means to the game: the PC key codes it
// gives (one character code, or a prefix and a scan code), or a window
// command (full screen, screenshot) that the game never sees.
//
// Characters come from SDL's text input, so a key gives the character it
// produces on the player's layout; key-down events supply only the keys that
// type no character (Enter, ESC, the function and cursor keys, Alt and Ctrl
// combinations).
#include <SDL.h>

#include <cstdint>
#include <string_view>
#include <vector>

namespace botnim::sdl {

struct KeyCodes {
  std::uint8_t codes[2] = {0, 0};
  std::uint8_t length = 0;  // 0: none, 1: a character code, 2: prefix and scan code

  static KeyCodes character(std::uint8_t code) { return {{code, 0}, 1}; }
  static KeyCodes extended(std::uint8_t prefix, std::uint8_t scan) { return {{prefix, scan}, 2}; }
  bool operator==(const KeyCodes&) const = default;
};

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

// A key going down (not the system's own repeats: the window makes its own).
KeyAction translate_key_down(SDL_Scancode scancode, SDL_Keycode key, std::uint16_t modifiers);

// The codes of the characters of one text input event (UTF-8): ASCII as it
// is, other characters by their place in code page 437, characters that
// page lacks dropped.
std::vector<std::uint8_t> translate_text(std::string_view utf8);

// The PC scan code of the key at this position of the keyboard (0: none).
std::uint8_t pc_scan_code(SDL_Scancode scancode);

}  // namespace botnim::sdl
