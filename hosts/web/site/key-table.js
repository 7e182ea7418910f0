// The page's keys in the program's terms (hosts/common/key_translation.h):
// where each KeyboardEvent.code is on the keyboard, as USB numbers it, and
// the actions botnim_key_down answers with, in the order of
// KeyAction::Kind. tests/web/key_table_test.mjs holds both to the C++.
'use strict';

window.botnimKeyTable = (function () {
  const places = { Enter: 40, Escape: 41, Backspace: 42, Tab: 43, Space: 44, Minus: 45,
    Equal: 46, BracketLeft: 47, BracketRight: 48, Backslash: 49, Semicolon: 51, Quote: 52,
    Backquote: 53, Comma: 54, Period: 55, Slash: 56, CapsLock: 57, PrintScreen: 70,
    ScrollLock: 71, Pause: 72, Insert: 73, Home: 74, PageUp: 75, Delete: 76, End: 77,
    PageDown: 78, ArrowRight: 79, ArrowLeft: 80, ArrowDown: 81, ArrowUp: 82, NumLock: 83,
    NumpadDivide: 84, NumpadMultiply: 85, NumpadSubtract: 86, NumpadAdd: 87, NumpadEnter: 88,
    Numpad0: 98, NumpadDecimal: 99, IntlBackslash: 100, ControlLeft: 224, ShiftLeft: 225,
    AltLeft: 226, MetaLeft: 227, ControlRight: 228, ShiftRight: 229, AltRight: 230,
    MetaRight: 231 };
  for (let i = 0; i < 26; ++i) places['Key' + String.fromCharCode(65 + i)] = 4 + i;
  for (let i = 1; i <= 9; ++i) places['Digit' + i] = 29 + i;
  places.Digit0 = 39;
  for (let i = 1; i <= 12; ++i) places['F' + i] = 57 + i;
  for (let i = 1; i <= 9; ++i) places['Numpad' + i] = 88 + i;

  // Keys that are held with others and give nothing by themselves.
  const modifierPlaces = [224, 225, 226, 227, 228, 229, 230, 231, 57, 71, 83];

  const actions = Object.freeze({ ignore: 0, codes: 1, textFollows: 2, toggleFullScreen: 3,
    screenshot: 4 });

  return Object.freeze({ places: Object.freeze(places), modifierPlaces, actions });
})();
