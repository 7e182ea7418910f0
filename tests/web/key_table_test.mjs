// The page's key tables (site/key-table.js) against the program's
// (hosts/common/key_translation.h): the actions by their place in
// KeyAction::Kind, and every key place the C++ names by its USB number.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { runInNewContext } from 'node:vm';
import { readText, sourcePath } from './lib/harness.mjs';

const header = readText(sourcePath('hosts/common/key_translation.h'));
const sandbox = { window: {} };
runInNewContext(readText(sourcePath('hosts/web/site/key-table.js')), sandbox);
const table = sandbox.window.botnimKeyTable;

const camelCase = (name) => name.replace(/_([a-z])/g, (m, c) => c.toUpperCase());

test('the page\'s actions are KeyAction::Kind, in its order', () => {
  const body = /enum class Kind \{([^}]*)\}/.exec(header)[1];
  const kinds = body.split('\n').map((line) => line.replace(/\/\/.*/, '').trim())
    .filter(Boolean).map((line) => line.replace(/,$/, ''));
  assert.ok(kinds.length >= 3, `no kinds read from ${body}`);
  assert.deepEqual(Object.entries(table.actions),
    kinds.map((kind, value) => [camelCase(kind), value]));
});

test('every key place the program names has the same number on the page', () => {
  const usage = /namespace usage \{([\s\S]*?)\}\s*\/\/ namespace usage/.exec(header)[1];
  const named = new Map();
  for (const [, list] of usage.matchAll(/std::uint16_t ([^;]*);/g))
    for (const [, name, value] of list.matchAll(/(\w+) = (\d+)/g)) named.set(name, Number(value));
  // The DOM's name for each place (KeyboardEvent.code); ranges by their ends.
  const domCode = { a: 'KeyA', z: 'KeyZ', digit_1: 'Digit1', digit_0: 'Digit0', enter: 'Enter',
    escape: 'Escape', backspace: 'Backspace', tab: 'Tab', space: 'Space', minus: 'Minus',
    equals: 'Equal', left_bracket: 'BracketLeft', right_bracket: 'BracketRight',
    backslash: 'Backslash', semicolon: 'Semicolon', apostrophe: 'Quote', grave: 'Backquote',
    comma: 'Comma', period: 'Period', slash: 'Slash', caps_lock: 'CapsLock', f1: 'F1', f12: 'F12',
    print_screen: 'PrintScreen', scroll_lock: 'ScrollLock', pause: 'Pause', insert: 'Insert',
    home: 'Home', page_up: 'PageUp', delete_key: 'Delete', end: 'End', page_down: 'PageDown',
    right: 'ArrowRight', left: 'ArrowLeft', down: 'ArrowDown', up: 'ArrowUp', num_lock: 'NumLock',
    keypad_enter: 'NumpadEnter', keypad_1: 'Numpad1', keypad_9: 'Numpad9', keypad_0: 'Numpad0',
    keypad_period: 'NumpadDecimal', left_ctrl: 'ControlLeft', left_shift: 'ShiftLeft',
    left_alt: 'AltLeft', left_gui: 'MetaLeft', right_ctrl: 'ControlRight',
    right_shift: 'ShiftRight', right_alt: 'AltRight', right_gui: 'MetaRight' };
  // AltGr of some layouts: browsers report it as AltRight.
  const notOnPages = new Set(['mode_switch']);
  assert.ok(named.size > 40, `only ${named.size} places read`);
  for (const [name, value] of named) {
    if (notOnPages.has(name)) continue;
    assert.ok(domCode[name], `the page has no key for usage::${name}`);
    assert.equal(table.places[domCode[name]], value, `${domCode[name]} (usage::${name})`);
  }
  // Between the named ends the places run on one by one, as on the page.
  const runs = [['KeyA', 'KeyZ', (i) => 'Key' + String.fromCharCode(65 + i)],
    ['F1', 'F12', (i) => 'F' + (i + 1)], ['Numpad1', 'Numpad9', (i) => 'Numpad' + (i + 1)],
    ['Digit1', 'Digit9', (i) => 'Digit' + (i + 1)]];
  for (const [first, last, code] of runs) {
    const span = table.places[last] - table.places[first];
    for (let i = 0; i <= span; ++i) assert.equal(table.places[code(i)], table.places[first] + i, code(i));
  }
  // The modifiers the page holds back are places it knows.
  const known = new Set(Object.values(table.places));
  for (const place of table.modifierPlaces) assert.ok(known.has(place), `modifier place ${place}`);
});
