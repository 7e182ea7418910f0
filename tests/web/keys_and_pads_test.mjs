// The page on the player's keyboard layout and with a game pad, headed
// Chromium on an X server of its own: keys typed by keycode under setxkbmap
// fr and de (so the layout applies as it does for a player) reach the game
// as the digits, '+' and '-' the docs name; keys with Ctrl are the
// browser's; a scripted pad (navigator.getGamepads and gamepadconnected)
// plays the menu, a whole game, Play again, a cancelled game and the quit. What the game was given is
// read back from the program (botnim_keys_given), not from the page.
//   node --test keys_and_pads_test.mjs   (settings: see lib/harness.mjs)
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchHeadedChromium, startServer, startX, xTool } from './lib/harness.mjs';

let x;
let server;
let browser;

before(async () => {
  // -noreset: a server that resets when its last client leaves forgets the
  // layout setxkbmap gave it.
  x = await startX('1024x768x24', ['-noreset']);
  server = await startServer();
  browser = await launchHeadedChromium(x);
});

after(async () => {
  if (browser) await browser.close();
  if (server) await server.stop();
  if (x) await x.stop();
});

const given = (page) => page.evaluate(() => Module.UTF8ToString(Module._botnim_keys_given()));
const waitForGiven = (page, wanted, timeout = 10000) =>
  page.waitForFunction((w) => Module.UTF8ToString(Module._botnim_keys_given()) === w, wanted,
    { timeout }).catch(async () => {
    assert.equal(await given(page), wanted);
  });

async function openMenu(initScript) {
  const context = await browser.newContext({ viewport: { width: 1000, height: 740 } });
  const page = await context.newPage();
  if (initScript) await page.addInitScript(initScript);
  await page.goto(`${server.origin}/index.html`);
  await page.waitForFunction(() => document.body.dataset.state === 'running', null, { timeout: 30000 });
  await page.waitForFunction(() => Array.from(document.querySelectorAll('#said p'))
    .some((p) => p.textContent.includes('Play Botling Nim')), null, { timeout: 30000 });
  return { context, page };
}

// X keycodes: the digit row's and the keypad's 1-7, Shift, Num Lock.
const ROW = [10, 11, 12, 13, 14, 15, 16];
const PAD = [87, 88, 89, 83, 84, 85, 79];
const SHIFT = 50, NUM_LOCK = 77;
// The keys that give '-' and '+' without Shift (docs/web.md).
const SIGNS = { fr: [20, 21], de: [61, 35] };

for (const layout of ['fr', 'de']) {
  test(`${layout}: the digit row and the keypad give digits, and - and + need no Shift`, async () => {
    xTool(x.display, 'setxkbmap', [layout]);
    const { context, page } = await openMenu();
    const window = xTool(x.display, 'xdotool', ['search', '--sync', '--onlyvisible', '--name', 'Botling Nim'])
      .trim().split('\n')[0];
    const press = (...keys) =>
      xTool(x.display, 'xdotool', ['windowfocus', '--sync', window, 'key', '--delay', '40', ...keys]);
    // On the help page, which reads every key and leaves on ESC.
    press('F1');
    await waitForGiven(page, 'ext:59');
    press(...ROW.map(String));
    press(...ROW.map((k) => `${SHIFT}+${k}`));
    press(...PAD.map(String));
    press(String(NUM_LOCK));
    press(...PAD.map(String));
    press(String(NUM_LOCK));
    press(...SIGNS[layout].map(String));
    press('space', 'Return', 'Escape');
    const digits = '1 2 3 4 5 6 7';
    await waitForGiven(page, `ext:59 ${digits} ${digits} ${digits} ${digits} - + SPACE ENTER ESC`);
    await context.close();
  });
}

test('keys with Ctrl are the browser\'s', async () => {
  xTool(x.display, 'setxkbmap', ['us']);
  const { context, page } = await openMenu();
  await page.evaluate(() => {
    window.keysSeen = [];
    window.addEventListener('keydown', (e) => window.keysSeen.push(e.defaultPrevented));
  });
  for (const key of ['Control+Digit1', 'Control+Digit2', 'Control+Digit3', 'Control+Digit6',
    'Control+Minus', 'Control+Equal', 'Control+NumpadAdd'])
    await page.keyboard.press(key);
  await page.keyboard.press('Digit6');  // and the game still reads its keys
  await waitForGiven(page, '6');
  const seen = await page.evaluate(() => window.keysSeen);
  // Control itself and each combination: none kept from the browser.
  assert.ok(seen.slice(0, -1).every((prevented) => !prevented), JSON.stringify(seen));
  assert.equal(await page.evaluate(() => document.body.dataset.state), 'running');
  await context.close();
});

// A pad the test holds: navigator.getGamepads gives it, gamepadconnected
// announces it, and window.setPad changes what it holds.
function fakePad() {
  const pads = [];
  const make = (index) => ({ index, id: 'Test pad', connected: true, mapping: 'standard',
    timestamp: 0, axes: [0, 0, 0, 0],
    buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })) });
  navigator.getGamepads = () => pads.slice();
  window.plugPad = (index) => {
    pads[index] = make(index);
    const event = new Event('gamepadconnected');
    event.gamepad = pads[index];
    window.dispatchEvent(event);
  };
  window.unplugPad = (index) => {
    const pad = pads[index];
    delete pads[index];
    const event = new Event('gamepaddisconnected');
    event.gamepad = pad;
    window.dispatchEvent(event);
  };
  window.setPad = (index, held, axes = [0, 0]) => {
    const pad = pads[index];
    pad.buttons.forEach((b, i) => {
      b.pressed = held.includes(i);
      b.value = b.pressed ? 1 : 0;
    });
    pad.axes = [...axes, 0, 0];
    pad.timestamp += 1;
  };
}

// Standard mapping buttons.
const A = 0, B = 1, X = 2, Y = 3, LB = 4, RB = 5, LT = 6, RT = 7, UP = 12, DOWN = 13, LEFT = 14,
  RIGHT = 15;

test('a pad plays the menu, a whole game, Play again, a cancel and the quit', async () => {
  const { context, page } = await openMenu(fakePad);
  // The legend shows the program's mapping.
  const legend = await page.textContent('#pad-legend');
  for (const part of ['D-pad', '1, 2, 3, 4', 'shoulder', '5, 6, 7', 'Enter', 'ESC', 'Space', 'F1'])
    assert.ok(legend.includes(part), `the legend "${legend}" lacks ${part}`);
  let expected = '';
  // Presses buttons together, lets go, and waits until the game has the key.
  const tap = async (buttons, key, pad = 0) => {
    await page.evaluate(([p, b]) => window.setPad(p, b), [pad, buttons]);
    if (key) {
      expected += (expected ? ' ' : '') + key;
      await waitForGiven(page, expected);
    } else {
      await page.waitForTimeout(150);
    }
    await page.evaluate((p) => window.setPad(p, []), pad);
    await page.waitForTimeout(150);
  };
  await page.evaluate(() => window.plugPad(0));
  // The menu: help and back; every option; slower and faster.
  await tap([Y], 'ext:59');
  await tap([B], 'ESC');
  await tap([DOWN], '3');
  await tap([LEFT], '4');
  await tap([LEFT], '4');
  await tap([LB, UP], '5');
  await tap([RB, RIGHT], '6');
  await tap([LB, DOWN], '7');
  await tap([LB, DOWN], '7');
  await tap([LT], '-');
  await tap([RT], '+');
  // Held, a button repeats as a held key does: after half a second, then
  // ten times a second.
  await page.evaluate(() => window.setPad(0, [13]));
  await page.waitForTimeout(1100);
  await page.evaluate(() => window.setPad(0, []));
  await page.waitForTimeout(300);
  const afterHold = await given(page);
  const repeats = afterHold.slice(expected.length).trim().split(' ');
  assert.ok(repeats.length >= 4 && repeats.every((k) => k === '3'), `held down gave: ${repeats}`);
  expected = afterHold;
  // A second pad plays as well; the stick works as the D-pad. Player 1
  // takes row 1 after choosing the row again, Player 2 row 2, and Player 1
  // the last row and wins.
  await page.evaluate(() => window.plugPad(1));
  await tap([A], 'ENTER');
  await tap([UP], '1');
  await tap([X], 'SPACE');
  await tap([UP], '1');
  await tap([LB, DOWN], '7');
  await tap([RIGHT], '2', 1);
  await tap([LB, UP], '5', 1);
  await page.evaluate(() => window.unplugPad(1));
  await page.evaluate(() => window.setPad(0, [], [0, 0.9]));  // the stick down: 3
  expected += ' 3';
  await waitForGiven(page, expected);
  await page.evaluate(() => window.setPad(0, [], [0, 0]));
  await page.waitForTimeout(150);
  await tap([DOWN], '3');
  await page.waitForFunction(() => Array.from(document.querySelectorAll('#said p'))
    .some((p) => p.textContent.includes('Press Any Key')), null, { timeout: 60000 });
  // Any button leaves the end screen; B quits; A is Play again.
  await tap([A], 'ENTER');
  await tap([B], 'ESC');
  await page.waitForFunction(() => document.body.dataset.state === 'ended', null, { timeout: 20000 });
  await tap([A], null);
  await page.waitForFunction(() => document.body.dataset.state === 'running', null, { timeout: 20000 });
  // The new run: a game cancelled with B, the end screen left, the quit.
  await page.waitForFunction(() => Array.from(document.querySelectorAll('#said p'))
    .some((p) => p.textContent.includes('Play Botling Nim')), null, { timeout: 30000 });
  expected = '';
  await page.evaluate(() => { document.getElementById('said').textContent = ''; });
  await tap([A], 'ENTER');
  await tap([B], 'ESC');
  await page.waitForFunction(() => Array.from(document.querySelectorAll('#said p'))
    .some((p) => p.textContent.includes('Press Any Key')), null, { timeout: 60000 });
  await tap([B], 'ESC');
  await tap([B], 'ESC');
  await page.waitForFunction(() => document.body.dataset.state === 'ended', null, { timeout: 20000 });
  await context.close();
});
