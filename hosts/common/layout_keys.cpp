#include "hosts/common/layout_keys.h"

#include "hosts/common/key_translation.h"

namespace botnim::host {

namespace {
constexpr std::uint16_t keypad_divide = 84, keypad_period = 99, intl_backslash = 100;
}  // namespace

char digit_at_place(std::uint16_t place) {
  if (place >= usage::digit_1 && place < usage::digit_0)
    return static_cast<char>('1' + (place - usage::digit_1));
  if (place == usage::digit_0 || place == usage::keypad_0) return '0';
  if (place >= usage::keypad_1 && place <= usage::keypad_9)
    return static_cast<char>('1' + (place - usage::keypad_1));
  return 0;
}

char sign_at_place(std::uint16_t place, const LayoutSigns& layout) {
  if (place != usage::minus && place != usage::equals) return 0;
  const auto is_sign = [](char32_t c) { return c == '+' || c == '-'; };
  const bool plus =
      layout.plus_elsewhere || layout.at_minus_place == '+' || layout.at_equals_place == '+';
  const bool minus =
      layout.minus_elsewhere || layout.at_minus_place == '-' || layout.at_equals_place == '-';
  if (plus && minus) return 0;
  const char32_t own = place == usage::minus ? layout.at_minus_place : layout.at_equals_place;
  const char32_t other = place == usage::minus ? layout.at_equals_place : layout.at_minus_place;
  if (is_sign(own)) return 0;  // it types the sign already
  if (is_sign(other)) return other == '+' ? '-' : '+';
  return place == usage::minus ? '-' : '+';
}

bool counts_for_signs_elsewhere(std::uint16_t place) {
  if (place == usage::minus || place == usage::equals) return false;
  if (digit_at_place(place) != 0) return false;
  if (place >= keypad_divide && place <= keypad_period) return false;
  return (place >= usage::a && place <= usage::slash) || place == intl_backslash;
}

}  // namespace botnim::host
