#include "hosts/common/key_translation.h"

#include <array>

#include "machine/cp437_code_points.h"
#include "machine/pc_keys.h"

namespace botnim::host {

namespace {

// The grey cursor and editing keys and the scan codes they share with the
// keypad; the grey ones come with prefix 0xE0, the keypad's with 0.
struct EditingKey {
  std::uint16_t grey;
  std::uint16_t keypad;
  std::uint8_t scan;
};
constexpr std::array<EditingKey, 10> editing_keys = {{
    {usage::home, usage::keypad_1 + 6, pc_key::home_scan},
    {usage::up, usage::keypad_1 + 7, pc_key::up_scan},
    {usage::page_up, usage::keypad_9, pc_key::page_up_scan},
    {usage::left, usage::keypad_1 + 3, pc_key::left_scan},
    {usage::right, usage::keypad_1 + 5, pc_key::right_scan},
    {usage::end, usage::keypad_1, pc_key::end_scan},
    {usage::down, usage::keypad_1 + 1, pc_key::down_scan},
    {usage::page_down, usage::keypad_1 + 2, pc_key::page_down_scan},
    {usage::insert, usage::keypad_0, pc_key::insert_scan},
    {usage::delete_key, usage::keypad_period, pc_key::delete_scan},
}};

// The code page 437 code typed text stands for: the printable ones, less
// the box-drawing block 176-223, which no keyboard layout types.
int typed_code(char32_t c) {
  const int code = cp437_code(c);
  return code >= 176 && code < 224 ? -1 : code;
}

KeyAction codes(KeyCodes c) { return {KeyAction::Kind::codes, c}; }

bool is_modifier_or_lock(std::uint16_t place) {
  return (place >= usage::left_ctrl && place <= usage::right_gui) || place == usage::caps_lock ||
         place == usage::num_lock || place == usage::scroll_lock || place == usage::mode_switch;
}

}  // namespace

std::uint8_t pc_scan_code(std::uint16_t place) {
  if (place >= usage::a && place <= usage::z)
    return pc_key::letter_scan[static_cast<std::size_t>(place - usage::a)];
  if (place >= usage::digit_1 && place <= usage::digit_0)
    return pc_key::digit_row_scan(place - usage::digit_1);
  switch (place) {
    case usage::minus:
      return pc_key::digit_row_scan(10);
    case usage::equals:
      return pc_key::digit_row_scan(11);
    case usage::left_bracket:
      return pc_key::left_bracket_scan;
    case usage::right_bracket:
      return pc_key::right_bracket_scan;
    case usage::semicolon:
      return pc_key::semicolon_scan;
    case usage::apostrophe:
      return pc_key::apostrophe_scan;
    case usage::grave:
      return pc_key::grave_scan;
    case usage::backslash:
      return pc_key::backslash_scan;
    case usage::comma:
      return pc_key::comma_scan;
    case usage::period:
      return pc_key::period_scan;
    case usage::slash:
      return pc_key::slash_scan;
    default:
      return 0;
  }
}

KeyAction translate_key_down(const KeyDown& key) {
  const KeyModifiers& m = key.modifiers;
  switch (key.place) {
    case usage::enter:
    case usage::keypad_enter:
      if (m.any_alt) return {KeyAction::Kind::toggle_full_screen, {}};
      return codes(KeyCodes::character(pc_key::enter));
    case usage::escape:
      return codes(KeyCodes::character(pc_key::escape));
    case usage::backspace:
      return codes(KeyCodes::character(pc_key::backspace));
    case usage::tab:
      return codes(m.shift ? KeyCodes::extended(pc_key::extended_prefix, pc_key::shift_tab_scan)
                           : KeyCodes::character(pc_key::tab));
    case usage::print_screen:
      return {KeyAction::Kind::screenshot, {}};
    default:
      break;
  }
  if (key.place >= usage::f1 && key.place <= usage::f12)
    return codes(KeyCodes::extended(
        pc_key::extended_prefix,
        pc_key::function_scan(key.place - usage::f1, m.shift, m.ctrl, m.left_alt)));

  // The game's digits by place, whatever the layout types there and whether
  // Shift or Num Lock is on; AltGr still types what it types, and the left
  // Alt makes its combinations below.
  if (const char digit = digit_at_place(key.place); digit != 0 && !m.any_alt)
    return codes(KeyCodes::character(static_cast<std::uint8_t>(digit)));
  if (const char sign = sign_at_place(key.place, key.layout);
      sign != 0 && !m.shift && !m.ctrl && !m.any_alt)
    return codes(KeyCodes::character(static_cast<std::uint8_t>(sign)));

  for (const EditingKey& k : editing_keys) {
    if (key.place == k.grey) return codes(KeyCodes::extended(pc_key::grey_prefix, k.scan));
    // The keypad's digits were taken above; its period is Del with Num Lock
    // off (and Shift not reversing it).
    if (key.place == k.keypad) {
      if (m.num_lock != m.shift) return {KeyAction::Kind::text_follows, {}};
      return codes(KeyCodes::extended(pc_key::extended_prefix, k.scan));
    }
  }

  // Alt and Ctrl combinations follow the layout, as the letters printed on
  // the keys do.
  const int letter =
      key.layout_letter >= 'a' && key.layout_letter <= 'z' ? key.layout_letter - 'a' : -1;
  if (m.left_alt) {
    if (letter >= 0)
      return codes(KeyCodes::extended(pc_key::extended_prefix,
                                      pc_key::letter_scan[static_cast<std::size_t>(letter)]));
    // Alt with the digit row: scan codes 120-131 for 1 ... 0, - and =.
    const std::uint8_t scan = pc_scan_code(key.place);
    if (scan >= pc_key::digit_row_scan(0) && scan <= pc_key::digit_row_scan(11))
      return codes(KeyCodes::extended(
          pc_key::extended_prefix, static_cast<std::uint8_t>(scan + pc_key::alt_digit_row_offset)));
    // Alt with a punctuation key gives its own scan code, as a PC's BIOS
    // does; Alt+] is thus the extended key whose scan code equals ESC's code.
    if (scan != 0) return codes(KeyCodes::extended(pc_key::extended_prefix, scan));
    return {KeyAction::Kind::ignore, {}};
  }
  if (m.ctrl && !m.any_alt && letter >= 0)
    return codes(KeyCodes::character(static_cast<std::uint8_t>(letter + 1)));

  // Everything else that types something arrives as text input; modifiers
  // and keys the PC never had give nothing.
  if (is_modifier_or_lock(key.place)) return {KeyAction::Kind::ignore, {}};
  return {KeyAction::Kind::text_follows, {}};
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
    const int code = typed_code(c);
    if (code >= 0) out.push_back(static_cast<std::uint8_t>(code));
  }
  return out;
}

}  // namespace botnim::host
