// The game's keys by place: the digit row and the keypad give digits on
// every layout, and '+'/'-' are reachable without Shift where a layout has
// none of its own. Layouts are described as the hosts see them (what the
// keys at the US '-' and '=' type, and whether another key types a sign).
#include <gtest/gtest.h>

#include <string>

#include "hosts/common/key_translation.h"
#include "hosts/common/layout_keys.h"

namespace botnim::host {
namespace {

KeyAction character(char c) {
  return {KeyAction::Kind::codes, KeyCodes::character(static_cast<std::uint8_t>(c))};
}
const KeyAction text_follows{KeyAction::Kind::text_follows, {}};

std::string shown(const KeyAction& a) {
  std::string s = "kind " + std::to_string(static_cast<int>(a.kind));
  for (int i = 0; i < a.codes.length; ++i) s += " " + std::to_string(a.codes.codes[i]);
  return s;
}

KeyDown key(std::uint16_t place, KeyModifiers modifiers = {}, LayoutSigns layout = {}) {
  KeyDown down;
  down.place = place;
  down.modifiers = modifiers;
  down.layout = layout;
  return down;
}

constexpr KeyModifiers shift{.shift = true};
constexpr KeyModifiers num_lock{.num_lock = true};
constexpr KeyModifiers shift_num_lock{.shift = true, .num_lock = true};
constexpr KeyModifiers alt_gr{.any_alt = true};
constexpr KeyModifiers left_alt{.left_alt = true, .any_alt = true};

TEST(LayoutKeys, DigitRowAndKeypadGiveDigitsByPlace) {
  const char digits[] = "1234567890";
  for (int i = 0; i < 10; ++i) {
    const char d = digits[i];
    const auto row = static_cast<std::uint16_t>(usage::digit_1 + i);
    const auto pad = static_cast<std::uint16_t>(usage::keypad_1 + i);  // 89-97, then 98 is 0
    for (const KeyModifiers m : {KeyModifiers{}, shift, num_lock, shift_num_lock}) {
      EXPECT_EQ(shown(translate_key_down(key(row, m))), shown(character(d))) << "row " << d;
      EXPECT_EQ(shown(translate_key_down(key(pad, m))), shown(character(d))) << "keypad " << d;
    }
  }
  // AltGr types the layout's character there (AZERTY's @ on 0); the left
  // Alt keeps its PC combinations (scan codes 120-129).
  EXPECT_EQ(translate_key_down(key(usage::digit_0, alt_gr)), text_follows);
  EXPECT_EQ(translate_key_down(key(usage::digit_1, left_alt)),
            (KeyAction{KeyAction::Kind::codes, KeyCodes::extended(0, 120)}));
  // The keypad's period stays Del with Num Lock off and types with it on.
  EXPECT_EQ(translate_key_down(key(usage::keypad_period)),
            (KeyAction{KeyAction::Kind::codes, KeyCodes::extended(0, 83)}));
  EXPECT_EQ(translate_key_down(key(usage::keypad_period, num_lock)), text_follows);
  // Nothing else is a digit by place.
  for (std::uint16_t place = 0; place < 256; ++place) {
    const bool digit_place = (place >= usage::digit_1 && place <= usage::digit_0) ||
                             (place >= usage::keypad_1 && place <= usage::keypad_0);
    EXPECT_EQ(digit_at_place(place) != 0, digit_place) << place;
  }
}

// What each layout types at the US places of '-' and '=' without modifiers
// (0 for a dead key), whether other keys type '+' or '-' without Shift, and
// so what those two places give the game.
struct LayoutCase {
  const char* layout;
  LayoutSigns signs;
  char at_minus;   // what the US '-' place gives unshifted (0: its own character)
  char at_equals;  // the same for the US '=' place
};

TEST(LayoutKeys, PlusAndMinusWithoutShiftOnEveryLayout) {
  const LayoutCase cases[] = {
      // US, UK and Russian have '-' and '=' there; '+' needs Shift.
      {"us", {'-', '=', false, false}, 0, '+'},
      {"gb", {'-', '=', false, false}, 0, '+'},
      {"ru", {'-', '=', false, false}, 0, '+'},
      // French AZERTY: ')' and '='; its '-' is on the 6, which is now 6.
      {"fr", {')', '=', false, false}, '-', '+'},
      // Belgian AZERTY: ')' and '-'; the '-' key keeps '-', its neighbour '+'.
      {"be", {')', '-', false, false}, '+', 0},
      // German, Spanish and Italian have '+' and '-' of their own unshifted.
      {"de", {U'\u00DF', 0, true, true}, 0, 0},
      {"es", {'\'', U'\u00A1', true, true}, 0, 0},
      {"it", {'\'', U'\u00EC', true, true}, 0, 0},
      // Swiss German: '-' of its own, '+' only with Shift.
      {"ch", {'\'', 0, false, true}, '-', '+'},
      // Dvorak: '[' and ']' there, its '-' where US has the quote.
      {"dvorak", {'[', ']', false, true}, '-', '+'},
      // A host that cannot tell (a browser without a layout map).
      {"unknown", {}, '-', '+'},
  };
  for (const LayoutCase& c : cases) {
    EXPECT_EQ(sign_at_place(usage::minus, c.signs), c.at_minus) << c.layout;
    EXPECT_EQ(sign_at_place(usage::equals, c.signs), c.at_equals) << c.layout;
    // Pressed: a sign goes to the game; otherwise the key types as before.
    const KeyAction minus_key = translate_key_down(key(usage::minus, {}, c.signs));
    const KeyAction equals_key = translate_key_down(key(usage::equals, {}, c.signs));
    EXPECT_EQ(shown(minus_key), shown(c.at_minus ? character(c.at_minus) : text_follows))
        << c.layout;
    EXPECT_EQ(shown(equals_key), shown(c.at_equals ? character(c.at_equals) : text_follows))
        << c.layout;
    // Shift, Ctrl and AltGr leave the key its own character.
    for (const KeyModifiers m : {shift, KeyModifiers{.ctrl = true}, alt_gr})
      EXPECT_NE(translate_key_down(key(usage::equals, m, c.signs)).codes, KeyCodes::character('+'))
          << c.layout;
  }
  // Other places never give a sign by place.
  for (std::uint16_t place = 0; place < 256; ++place) {
    if (place != usage::minus && place != usage::equals) {
      EXPECT_EQ(sign_at_place(place, {}), 0) << place;
    }
  }
}

TEST(LayoutKeys, WhichPlacesTellWhetherALayoutHasSigns) {
  // The main block's keys do; the digit row (digits by place), the keypad
  // (a laptop has none) and the pair itself do not.
  EXPECT_TRUE(counts_for_signs_elsewhere(usage::slash));          // de, ch, es, it: '-'
  EXPECT_TRUE(counts_for_signs_elsewhere(usage::right_bracket));  // de, es, it: '+'
  EXPECT_TRUE(counts_for_signs_elsewhere(usage::apostrophe));     // dvorak: '-'
  EXPECT_TRUE(counts_for_signs_elsewhere(usage::a));
  EXPECT_FALSE(counts_for_signs_elsewhere(usage::digit_1 + 5));  // fr: '-' on the 6
  EXPECT_FALSE(counts_for_signs_elsewhere(usage::minus));
  EXPECT_FALSE(counts_for_signs_elsewhere(usage::equals));
  EXPECT_FALSE(counts_for_signs_elsewhere(86));  // keypad '-'
  EXPECT_FALSE(counts_for_signs_elsewhere(87));  // keypad '+'
  EXPECT_FALSE(counts_for_signs_elsewhere(usage::f1));
}

}  // namespace
}  // namespace botnim::host
