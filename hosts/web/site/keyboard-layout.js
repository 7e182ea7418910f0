// What the page knows of the player's keyboard layout, for the program's
// rule of where '+' and '-' are (hosts/common/layout_keys.h): what the keys
// at the US places of '-' and '=' type, and whether another key of the main
// block types '+' or '-' without Shift. Browsers with a layout map
// (navigator.keyboard) tell; others leave it unknown, and the program then
// takes those two keys for '-' and '+'.
'use strict';

window.botnimKeyboardLayout = (function () {
  // The main block's keys; the digit row gives digits and the keypad is not
  // on every keyboard.
  const MAIN_BLOCK = /^(Key[A-Z]|Bracket|Backslash|Semicolon|Quote|Backquote|Comma|Period|Slash|IntlBackslash)/;
  let known = { atMinus: 0, atEquals: 0, elsewhere: 0 };

  const codePoint = (text) => (text && [...text].length === 1 ? text.codePointAt(0) : 0);

  function read(map) {
    let elsewhere = 0;
    for (const [code, text] of map) {
      if (!MAIN_BLOCK.test(code)) continue;
      if (text === '+') elsewhere |= 1;
      if (text === '-') elsewhere |= 2;
    }
    known = { atMinus: codePoint(map.get('Minus')), atEquals: codePoint(map.get('Equal')),
      elsewhere };
  }

  // Asks again (at start and whenever the page gets the focus back: the
  // player may have switched layouts meanwhile).
  function refresh() {
    const keyboard = navigator.keyboard;
    if (!keyboard || typeof keyboard.getLayoutMap !== 'function') return;
    keyboard.getLayoutMap().then(read, () => { /* not allowed here: stays unknown */ });
  }
  refresh();
  window.addEventListener('focus', refresh);

  return Object.freeze({ current: () => known, refresh });
})();
