// Keys of the window as the game receives them: PC character codes, or a
// prefix and a PC scan code.
#include <gtest/gtest.h>

#include "hosts/common/key_translation.h"
#include "hosts/sdl/sdl_keys.h"
#include "machine/cp437_code_points.h"

namespace botnim::host {

// How a failing case shows its actions.
void PrintTo(const KeyAction& a, std::ostream* os) {
  *os << "kind " << static_cast<int>(a.kind) << " codes";
  for (int i = 0; i < a.codes.length; ++i) *os << ' ' << int{a.codes.codes[i]};
}

}  // namespace botnim::host

namespace botnim::sdl {

using host::KeyAction;
using host::KeyCodes;
using host::translate_key_down;
using host::translate_text;

namespace {

struct KeyCase {
  const char* what;
  SDL_Scancode scancode;
  SDL_Keycode key;
  std::uint16_t modifiers;
  KeyAction expected;
};

KeyAction codes(std::uint8_t code) { return {KeyAction::Kind::codes, KeyCodes::character(code)}; }
KeyAction codes(std::uint8_t prefix, std::uint8_t scan) {
  return {KeyAction::Kind::codes, KeyCodes::extended(prefix, scan)};
}
KeyAction kind(KeyAction::Kind k) { return {k, {}}; }

TEST(SdlKeyTranslation, KeysThatTypeNoCharacterGiveTheirPcCodes) {
  const KeyCase cases[] = {
      {"Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, 0, codes(13)},
      {"keypad Enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_NUM, codes(13)},
      {"ESC", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0, codes(27)},
      {"Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, 0, codes(8)},
      {"Tab", SDL_SCANCODE_TAB, SDLK_TAB, 0, codes(9)},
      {"Shift+Tab", SDL_SCANCODE_TAB, SDLK_TAB, KMOD_LSHIFT, codes(0, 15)},
      {"F1", SDL_SCANCODE_F1, SDLK_F1, 0, codes(0, 59)},
      {"F10", SDL_SCANCODE_F10, SDLK_F10, 0, codes(0, 68)},
      {"F11", SDL_SCANCODE_F11, SDLK_F11, 0, codes(0, 133)},
      {"F12", SDL_SCANCODE_F12, SDLK_F12, 0, codes(0, 134)},
      {"Shift+F1", SDL_SCANCODE_F1, SDLK_F1, KMOD_RSHIFT, codes(0, 84)},
      {"Ctrl+F2", SDL_SCANCODE_F2, SDLK_F2, KMOD_LCTRL, codes(0, 95)},
      {"Alt+F3", SDL_SCANCODE_F3, SDLK_F3, KMOD_LALT, codes(0, 106)},
      {"Up", SDL_SCANCODE_UP, SDLK_UP, 0, codes(0xE0, 72)},
      {"Down", SDL_SCANCODE_DOWN, SDLK_DOWN, 0, codes(0xE0, 80)},
      {"Left", SDL_SCANCODE_LEFT, SDLK_LEFT, 0, codes(0xE0, 75)},
      {"Right", SDL_SCANCODE_RIGHT, SDLK_RIGHT, 0, codes(0xE0, 77)},
      {"Home", SDL_SCANCODE_HOME, SDLK_HOME, 0, codes(0xE0, 71)},
      {"End", SDL_SCANCODE_END, SDLK_END, 0, codes(0xE0, 79)},
      {"PgUp", SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, 0, codes(0xE0, 73)},
      {"PgDn", SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, 0, codes(0xE0, 81)},
      {"Ins", SDL_SCANCODE_INSERT, SDLK_INSERT, 0, codes(0xE0, 82)},
      {"Del", SDL_SCANCODE_DELETE, SDLK_DELETE, KMOD_NUM, codes(0xE0, 83)},
      // The keypad's digits are the game's digits, Num Lock on or off; its
      // period, Num Lock off, is Del without the 0xE0 prefix.
      {"keypad 8, Num Lock off", SDL_SCANCODE_KP_8, SDLK_KP_8, 0, codes('8')},
      {"keypad . as Del", SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, 0, codes(0, 83)},
      {"keypad 4 with Shift", SDL_SCANCODE_KP_4, SDLK_KP_4, KMOD_NUM | KMOD_LSHIFT, codes('4')},
      {"keypad digit, Num Lock on", SDL_SCANCODE_KP_2, SDLK_KP_2, KMOD_NUM, codes('2')},
      // The digit row by place: AZERTY's key marked 1 types '&'.
      {"AZERTY 1", SDL_SCANCODE_1, SDLK_AMPERSAND, 0, codes('1')},
      // Alt+letter follows the layout's letter; AZERTY has A where US has Q.
      {"Alt+A", SDL_SCANCODE_A, SDLK_a, KMOD_LALT, codes(0, 30)},
      {"Alt+M", SDL_SCANCODE_M, SDLK_m, KMOD_LALT, codes(0, 50)},
      {"Alt+A on AZERTY", SDL_SCANCODE_Q, SDLK_a, KMOD_LALT, codes(0, 30)},
      {"Alt+1", SDL_SCANCODE_1, SDLK_1, KMOD_LALT, codes(0, 120)},
      {"Alt+=", SDL_SCANCODE_EQUALS, SDLK_EQUALS, KMOD_LALT, codes(0, 131)},
      // Alt with punctuation gives the key's scan code; Alt+] gives 27, which
      // the menu, the help page and the move entry take as ESC.
      {"Alt+[", SDL_SCANCODE_LEFTBRACKET, SDLK_LEFTBRACKET, KMOD_LALT, codes(0, 26)},
      {"Alt+]", SDL_SCANCODE_RIGHTBRACKET, SDLK_RIGHTBRACKET, KMOD_LALT, codes(0, 27)},
      {"Alt+;", SDL_SCANCODE_SEMICOLON, SDLK_SEMICOLON, KMOD_LALT, codes(0, 39)},
      {"Alt+/", SDL_SCANCODE_SLASH, SDLK_SLASH, KMOD_LALT, codes(0, 53)},
      {"Ctrl+C", SDL_SCANCODE_C, SDLK_c, KMOD_RCTRL, codes(3)},
  };
  for (const KeyCase& c : cases)
    EXPECT_EQ(translate_key_down(key_down_from_sdl(c.scancode, c.key, c.modifiers)), c.expected)
        << c.what;
}

TEST(SdlKeyTranslation, CharactersWindowCommandsAndModifiers) {
  const KeyCase cases[] = {
      // Characters come as text, whatever key types them on the layout.
      {"letter", SDL_SCANCODE_A, SDLK_a, 0, kind(KeyAction::Kind::text_follows)},
      {"Space", SDL_SCANCODE_SPACE, SDLK_SPACE, 0, kind(KeyAction::Kind::text_follows)},
      {"keypad +", SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, 0, kind(KeyAction::Kind::text_follows)},
      {"Shift+= types +", SDL_SCANCODE_EQUALS, SDLK_EQUALS, KMOD_LSHIFT,
       kind(KeyAction::Kind::text_follows)},
      // The right Alt is AltGr on many layouts: AltGr+Q types @ on German.
      {"AltGr+Q", SDL_SCANCODE_Q, SDLK_q, KMOD_RALT, kind(KeyAction::Kind::text_follows)},
      {"Alt+Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT,
       kind(KeyAction::Kind::toggle_full_screen)},
      {"right Alt+Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_RALT,
       kind(KeyAction::Kind::toggle_full_screen)},
      {"Print Screen", SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN, 0,
       kind(KeyAction::Kind::screenshot)},
      {"Shift alone", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT, kind(KeyAction::Kind::ignore)},
      {"Alt alone", SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT, kind(KeyAction::Kind::ignore)},
      {"Num Lock", SDL_SCANCODE_NUMLOCKCLEAR, SDLK_NUMLOCKCLEAR, 0, kind(KeyAction::Kind::ignore)},
  };
  for (const KeyCase& c : cases)
    EXPECT_EQ(translate_key_down(key_down_from_sdl(c.scancode, c.key, c.modifiers)), c.expected)
        << c.what;
}

TEST(SdlKeyTranslation, TextBecomesCodePage437Codes) {
  struct TextCase {
    const char* text;
    std::vector<std::uint8_t> expected;
  } cases[] = {
      {"+", {43}},
      {"-", {45}},
      {"2", {50}},
      {"ab", {97, 98}},
      {" ", {32}},
      {"\xC3\xA9", {130}},       // é
      {"\xC3\x9F", {225}},       // ß
      {"\xC2\xA3", {156}},       // £
      {"\xE2\x82\xAC", {}},      // € is not in code page 437
      {"\xF0\x9F\x98\x80", {}},  // neither is an emoji
      {"a\xFF"
       "b",
       {97, 98}},    // an invalid byte is skipped
      {"\xC3", {}},  // a cut-off sequence gives nothing
      {"\xC3"
       "a",
       {97}},        // and does not swallow what follows
      {"\x7F", {}},  // control characters are not typed
  };
  for (const TextCase& c : cases) EXPECT_EQ(translate_text(c.text), c.expected) << c.text;
}

// Typed text goes back through the table the font is drawn from: every code a
// layout can type comes back as itself, the box-drawing block not at all.
TEST(KeyTranslation, TypedTextIsTheScreensOwnCodePage) {
  auto utf8 = [](std::uint32_t c) {
    std::string out;
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
  };
  for (int code = 32; code < 256; ++code) {
    if (code == 127) continue;
    const std::string text = utf8(cp437_code_points[static_cast<std::size_t>(code)]);
    const std::vector<std::uint8_t> expected =
        code >= 176 && code < 224 ? std::vector<std::uint8_t>{}
                                  : std::vector<std::uint8_t>{static_cast<std::uint8_t>(code)};
    EXPECT_EQ(translate_text(text), expected) << code;
  }
  // The graphics shown for control codes are not typed as those codes.
  EXPECT_TRUE(translate_text(utf8(cp437_code_points[1])).empty());
}

}  // namespace
}  // namespace botnim::sdl
