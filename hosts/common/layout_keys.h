#pragma once
// The game is played with digits, '+' and '-', and players expect the keys
// where those are printed on a US keyboard to work whatever layout the
// system has. The digit row and the keypad give their digit by place (with
// Shift, on AZERTY, with Num Lock off); and where a layout has no '+' or
// '-' without Shift, the keys at the US places of '-' and '=' give them.
#include <cstdint>

namespace botnim::host {

// What the host knows of the layout in use: what the keys at the US places
// of '-' and '=' type without modifiers (0: not known), and whether some
// other key of the main block types '+' or '-' without Shift.
struct LayoutSigns {
  char32_t at_minus_place = 0;
  char32_t at_equals_place = 0;
  bool plus_elsewhere = false;
  bool minus_elsewhere = false;
};

// The digit ('0'-'9') of the key at this place, by place: the digit row and
// the keypad. 0 for every other key.
char digit_at_place(std::uint16_t place);

// The sign ('+' or '-') the key at this place gives pressed without Shift on
// such a layout, or 0 where it types its own character. A key of the pair
// that types a sign itself keeps it (Belgian AZERTY has '-' at the US '=');
// its neighbour gives the other.
char sign_at_place(std::uint16_t place, const LayoutSigns& layout);

// The places a host looks at to fill LayoutSigns: not the digit row, the
// keypad or the pair itself.
bool counts_for_signs_elsewhere(std::uint16_t place);

}  // namespace botnim::host
