#include "platform/sdl/key_translation.h"

#include <array>
#include <utility>

namespace botnim::sdl {

namespace {

constexpr std::uint8_t grey_prefix = 0xE0;

// PC scan codes of the letter keys, a to z, as a US keyboard has them.
constexpr std::array<std::uint8_t, 26> letter_scan = {30, 48, 46, 32, 18, 33, 34, 35, 23,
                                                      36, 37, 38, 50, 49, 24, 25, 16, 19,
                                                      31, 20, 22, 47, 17, 45, 21, 44};

// Scan codes a PC BIOS gives for the function keys: F1-F10 alone, with
// Shift, Ctrl and Alt; F11 and F12 in the same four forms.
constexpr std::uint8_t function_scan(int index, bool shift, bool ctrl, bool alt) {
  if (index < 10) {
    const int base = alt ? 104 : ctrl ? 94 : shift ? 84 : 59;
    return static_cast<std::uint8_t>(base + index);
  }
  const int base = alt ? 139 : ctrl ? 137 : shift ? 135 : 133;
  return static_cast<std::uint8_t>(base + index - 10);
}

// The grey cursor and editing keys and the scan codes they share with the
// keypad; the grey ones come with prefix 0xE0, the keypad's with 0.
struct EditingKey {
  SDL_Scancode grey;
  SDL_Scancode keypad;
  std::uint8_t scan;
};
constexpr std::array<EditingKey, 10> editing_keys = {{
    {SDL_SCANCODE_HOME, SDL_SCANCODE_KP_7, 71},
    {SDL_SCANCODE_UP, SDL_SCANCODE_KP_8, 72},
    {SDL_SCANCODE_PAGEUP, SDL_SCANCODE_KP_9, 73},
    {SDL_SCANCODE_LEFT, SDL_SCANCODE_KP_4, 75},
    {SDL_SCANCODE_RIGHT, SDL_SCANCODE_KP_6, 77},
    {SDL_SCANCODE_END, SDL_SCANCODE_KP_1, 79},
    {SDL_SCANCODE_DOWN, SDL_SCANCODE_KP_2, 80},
    {SDL_SCANCODE_PAGEDOWN, SDL_SCANCODE_KP_3, 81},
    {SDL_SCANCODE_INSERT, SDL_SCANCODE_KP_0, 82},
    {SDL_SCANCODE_DELETE, SDL_SCANCODE_KP_PERIOD, 83},
}};

// Unicode of code page 437's characters 128-175 and 224-255, the ones a
// keyboard layout can type (the box-drawing block between them cannot).
constexpr std::array<char32_t, 48> cp437_128 = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB};
constexpr std::array<char32_t, 32> cp437_224 = {
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9,
    0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321,
    0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

int cp437_code(char32_t c) {
  if (c >= 0x20 && c < 0x7F) return static_cast<int>(c);
  for (std::size_t i = 0; i < cp437_128.size(); ++i)
    if (cp437_128[i] == c) return 128 + static_cast<int>(i);
  for (std::size_t i = 0; i < cp437_224.size(); ++i)
    if (cp437_224[i] == c) return 224 + static_cast<int>(i);
  return -1;
}

KeyAction codes(KeyCodes c) { return {KeyAction::Kind::codes, c}; }

// The letter a key types on the player's layout (0 when none): Alt and Ctrl
// combinations follow the layout, as the letters printed on the keys do.
int layout_letter(SDL_Keycode key) {
  if (key >= SDLK_a && key <= SDLK_z) return static_cast<int>(key - SDLK_a);
  return -1;
}

}  // namespace

std::uint8_t pc_scan_code(SDL_Scancode scancode) {
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
    return letter_scan[static_cast<std::size_t>(scancode - SDL_SCANCODE_A)];
  if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_0)
    return static_cast<std::uint8_t>(2 + (scancode - SDL_SCANCODE_1));
  switch (scancode) {
    case SDL_SCANCODE_MINUS:
      return 12;
    case SDL_SCANCODE_EQUALS:
      return 13;
    case SDL_SCANCODE_LEFTBRACKET:
      return 26;
    case SDL_SCANCODE_RIGHTBRACKET:
      return 27;
    case SDL_SCANCODE_SEMICOLON:
      return 39;
    case SDL_SCANCODE_APOSTROPHE:
      return 40;
    case SDL_SCANCODE_GRAVE:
      return 41;
    case SDL_SCANCODE_BACKSLASH:
      return 43;
    case SDL_SCANCODE_COMMA:
      return 51;
    case SDL_SCANCODE_PERIOD:
      return 52;
    case SDL_SCANCODE_SLASH:
      return 53;
    default:
      return 0;
  }
}

KeyAction translate_key_down(SDL_Scancode scancode, SDL_Keycode key, std::uint16_t modifiers) {
  const bool shift = (modifiers & KMOD_SHIFT) != 0;
  const bool ctrl = (modifiers & KMOD_CTRL) != 0;
  const bool any_alt = (modifiers & KMOD_ALT) != 0;
  // Only the left Alt makes game combinations: on many layouts the right one
  // is AltGr, which types characters.
  const bool alt = (modifiers & KMOD_LALT) != 0;

  switch (scancode) {
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      if (any_alt) return {KeyAction::Kind::toggle_full_screen, {}};
      return codes(KeyCodes::character(13));
    case SDL_SCANCODE_ESCAPE:
      return codes(KeyCodes::character(27));
    case SDL_SCANCODE_BACKSPACE:
      return codes(KeyCodes::character(8));
    case SDL_SCANCODE_TAB:
      return codes(shift ? KeyCodes::extended(0, 15) : KeyCodes::character(9));
    case SDL_SCANCODE_PRINTSCREEN:
      return {KeyAction::Kind::screenshot, {}};
    default:
      break;
  }
  if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
    return codes(KeyCodes::extended(
        0, function_scan(static_cast<int>(scancode - SDL_SCANCODE_F1), shift, ctrl, alt)));

  const bool num_lock = (modifiers & KMOD_NUM) != 0;
  for (const EditingKey& k : editing_keys) {
    if (scancode == k.grey) return codes(KeyCodes::extended(grey_prefix, k.scan));
    // With Num Lock on (and Shift not reversing it) the keypad types digits.
    if (scancode == k.keypad) {
      if (num_lock != shift) return {KeyAction::Kind::text_follows, {}};
      return codes(KeyCodes::extended(0, k.scan));
    }
  }

  const int letter = layout_letter(key);
  if (alt) {
    if (letter >= 0)
      return codes(KeyCodes::extended(0, letter_scan[static_cast<std::size_t>(letter)]));
    // Alt with the digit row: scan codes 120-131 for 1 ... 0, - and =.
    const std::uint8_t scan = pc_scan_code(scancode);
    if (scan >= 2 && scan <= 13)
      return codes(KeyCodes::extended(0, static_cast<std::uint8_t>(scan + 118)));
    // Alt with a punctuation key gives its own scan code, as a PC's BIOS
    // does; Alt+] is thus the extended key whose scan code equals ESC's code.
    if (scan != 0) return codes(KeyCodes::extended(0, scan));
    return {KeyAction::Kind::ignore, {}};
  }
  if (ctrl && !any_alt && letter >= 0)
    return codes(KeyCodes::character(static_cast<std::uint8_t>(letter + 1)));

  // Everything else that types something arrives as text input; modifiers
  // and keys the PC never had give nothing.
  switch (key) {
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
    case SDLK_LCTRL:
    case SDLK_RCTRL:
    case SDLK_LALT:
    case SDLK_RALT:
    case SDLK_LGUI:
    case SDLK_RGUI:
    case SDLK_CAPSLOCK:
    case SDLK_NUMLOCKCLEAR:
    case SDLK_SCROLLLOCK:
    case SDLK_MODE:
      return {KeyAction::Kind::ignore, {}};
    default:
      return {KeyAction::Kind::text_follows, {}};
  }
}

std::vector<std::uint8_t> translate_text(std::string_view utf8) {
  std::vector<std::uint8_t> out;
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    int extra = lead < 0x80         ? 0
                : (lead >> 5) == 6  ? 1
                : (lead >> 4) == 14 ? 2
                : (lead >> 3) == 30 ? 3
                                    : -1;
    if (extra < 0) {  // a stray continuation byte or an invalid lead: skip it
      ++i;
      continue;
    }
    char32_t c = static_cast<char32_t>(extra == 0 ? lead : (lead & (0x3F >> extra)));
    std::size_t j = i + 1;
    bool valid = true;
    for (int k = 0; k < extra; ++k, ++j) {
      if (j >= utf8.size() || (static_cast<unsigned char>(utf8[j]) & 0xC0) != 0x80) {
        valid = false;
        break;
      }
      c = (c << 6) | (static_cast<unsigned char>(utf8[j]) & 0x3F);
    }
    i = valid ? j : i + 1;
    if (!valid) continue;
    const int code = cp437_code(c);
    if (code >= 0) out.push_back(static_cast<std::uint8_t>(code));
  }
  return out;
}

}  // namespace botnim::sdl
