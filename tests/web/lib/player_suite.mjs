// The player's cases, the same in every engine (lib/engines.mjs): each
// player_ENGINE_test.mjs runs them in one engine, so the three engines run
// side by side and each reports its own time. A case the engine cannot do
// is skipped with the reason printed.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { cpSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { createServer } from 'node:http';
import { missingEngine, openWorld, readAloud, siteWithScript, waitFor, waitForLine, waitForState }
  from './engines.mjs';
import { decodePng, native, site, startServer } from './harness.mjs';
import { assertSameSounds, playThreeShots, replaySamples } from './sound_compare.mjs';

const oneFile = join(site, '../botling-nim.html');

// The runner's end screen for `keys` and `seed`, from a fresh copy of the
// shipped game files.
function replayPng(scratch, keys, seed) {
  const dir = mkdtempSync(join(scratch, 'replay-'));
  cpSync(join(site, '../game-files'), dir, { recursive: true });
  const png = join(dir, 'end.png');
  const result = spawnSync(join(native, 'botnim-replay'),
    ['--dir', dir, '--keys', keys, '--seed', String(seed), '--png', png], { encoding: 'utf8' });
  assert.equal(result.status, 0, result.stderr);
  return readFileSync(png);
}

// How many pixels of the canvas differ from the PNG, both read in the page.
export const pixelsDifferingFrom = (page, png) => page.evaluate(async (base64) => {
  const image = new Image();
  image.src = 'data:image/png;base64,' + base64;
  await image.decode();
  const canvas = document.getElementById('screen');
  const expected = document.createElement('canvas');
  expected.width = image.width;
  expected.height = image.height;
  expected.getContext('2d').drawImage(image, 0, 0);
  if (image.width !== canvas.width || image.height !== canvas.height) return -1;
  const a = expected.getContext('2d').getImageData(0, 0, image.width, image.height).data;
  const b = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
  let differing = 0;
  for (let i = 0; i < a.length; i += 4)
    if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2]) ++differing;
  return differing;
}, png.toString('base64'));

const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));
const soundReport = (page) => page.evaluate(() => botnimPage.soundReport());

// A whole game, Player 1 taking every row.
export async function playGame(page) {
  await page.press('Enter');
  for (const [row, count] of [['1', '7'], ['2', '5'], ['3', '3']]) {
    await waitForLine(page, 'Which Row:  1, 2, or 3?');
    await page.press(row);
    await waitForLine(page, `Take how many from row ${row}?`);
    await page.press(count);
  }
  await waitForLine(page, 'Player 1 Wins!', 60000);
}

// What an engine cannot do, by case: the reason is printed as the skip.
const CANNOT = {
  webkit: {
    'two tabs keep each other\'s settings':
      'WebKitWebDriver gives each page a session of its own, with storage of its own',
    'shown again after it was hidden, the page plays its sound':
      'the MiniBrowser shows one page a window and WebKitWebDriver cannot hide it',
  },
};

export function playerSuite(engineName) {
  const missing = missingEngine(engineName);
  let world = null;
  const scratch = mkdtempSync(join(tmpdir(), `botnim-${engineName}-`));
  const pages = [];

  before(async () => { if (!missing) world = await openWorld(engineName); });
  after(async () => {
    for (const page of pages.splice(0)) await page.close().catch(() => {});
    if (world) await world.stop();
    rmSync(scratch, { recursive: true, force: true });
  });

  const skipOf = (name) => missing || CANNOT[engineName]?.[name] || false;
  // A case in a page of its own, closed after it; the page must not have
  // failed (an uncaught error ends it in `error`) nor reported a problem.
  const playerCase = (name, body, { viewport, allowError = false } = {}) =>
    test(`${engineName}: ${name}`, { skip: skipOf(name) }, async (t) => {
      const page = await world.engine.newPage(viewport);
      pages.push(page);
      try {
        await body(page, t);
        if (!allowError) assert.notEqual(await page.evaluate(() => document.body.dataset.state), 'error');
        assert.deepEqual(page.problems(), []);
      } finally {
        pages.splice(pages.indexOf(page), 1);
        await page.close();
      }
    });
  const openGame = async (page, query = '') => {
    await page.goto(`${world.origin}/index.html${query}`);
    await waitForState(page, 'running');
    await waitForLine(page, 'Play Botling Nim');
  };

  playerCase('loads to running and shows the menu', async (page) => {
    await openGame(page);
    const lit = await page.evaluate(() => {
      const c = document.getElementById('screen');
      const data = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
      let count = 0;
      for (let i = 0; i < data.length; i += 4) if (data[i] + data[i + 1] + data[i + 2] > 60) ++count;
      return count;
    });
    assert.ok(lit > 1000, `only ${lit} pixels lit`);
  });

  playerCase('a scripted game ends on the runner\'s end screen, 0 pixels different', async (page) => {
    const keys = 'ENTER 1 7 2 5 3 3 wait:1000';
    const expected = replayPng(scratch, keys, 1);
    await page.goto(`${world.origin}/index.html?keys=${encodeURIComponent(keys)}&seed=1&fast=1`);
    await waitForState(page, 'ended', 90000);
    assert.equal(await pixelsDifferingFrom(page, expected), 0);
  });

  playerCase('keys the game takes do no browser default, and nothing scrolls at 844x390', async (page) => {
    await openGame(page);
    const pagesBefore = await page.openPages();
    await page.evaluate(() => {
      window.blurred = false;
      window.addEventListener('blur', () => { window.blurred = true; });
      window.keysSeen = [];
      window.addEventListener('keydown', (event) =>
        window.keysSeen.push({ code: event.code, prevented: event.defaultPrevented, trusted: event.isTrusted }));
    });
    // F1 opens the game's help, Space goes back to the menu; the arrow and
    // Page Down are keys the program reads too.
    for (const key of ['F1', 'Space', 'ArrowDown', 'PageDown']) {
      await page.press(key);
      await sleep(300);
    }
    await waitFor(page, () => window.keysSeen.length >= 4, null, 5000);
    assert.deepEqual(await page.evaluate(() => window.keysSeen), [
      { code: 'F1', prevented: true, trusted: true }, { code: 'Space', prevented: true, trusted: true },
      { code: 'ArrowDown', prevented: true, trusted: true }, { code: 'PageDown', prevented: true, trusted: true }]);
    assert.equal(await page.evaluate(() => window.scrollY), 0);
    await sleep(700);  // time for a help page to open
    assert.equal(await page.openPages(), pagesBefore, 'the browser opened a page of its own');
    assert.equal(await page.evaluate(() => window.blurred), false, 'the page lost the focus');
  }, { viewport: { width: 844, height: 390 } });

  playerCase('Alt+Enter puts the game area in full screen and takes it out again', async (page) => {
    await openGame(page);
    await page.press('Alt+Enter');
    await waitFor(page, () => document.fullscreenElement?.id === 'game', null, 5000, 'full screen');
    await page.press('Alt+Enter');
    await waitFor(page, () => document.fullscreenElement === null, null, 5000, 'the end of full screen');
  });

  playerCase('the first trusted key starts the sound: the audio graph plays the game\'s samples', async (page) => {
    await openGame(page);
    assert.equal(await page.evaluate(() => botnimPage.audioRunning()), false, 'the sound ran before any gesture');
    await page.press('Enter');
    await waitForLine(page, 'Which Row:  1, 2, or 3?');
    await page.press('1');
    await waitForLine(page, 'Take how many from row 1?');
    await page.press('7');
    await waitForLine(page, 'Row 1: 0, Row 2: 5, Row 3: 3', 60000);
    // What the worklet pulled through the browser's audio graph: it plays
    // only while the browser renders the page's audio.
    await waitFor(page, () => {
      const r = botnimPage.soundReport();
      return r.played > 0 && r.played >= r.received - r.queued;
    }, null, 10000, 'samples played');
    assert.equal(await page.evaluate(() => document.getElementById('message').hidden), true,
      'a note about the sound is showing');
  });

  playerCase('three shots typed at the game\'s pace: every sample of them is played', async (page) => {
    await openGame(page);
    const played = await playThreeShots(page, (key) => page.press(key),
      (fn) => waitFor(page, fn, null, 20000), (text) => waitForLine(page, text, 60000));
    assertSameSounds(played, replaySamples(scratch));
  });

  playerCase('a quit, then Play again: a whole game in the same page', async (page) => {
    await openGame(page);
    await page.press('2');
    await waitForState(page, 'ended');
    assert.match(await page.evaluate(() => document.getElementById('message').textContent), /Botling Nim has ended\./);
    const loads = await page.evaluate(() => performance.getEntriesByType('navigation').length);
    await page.click('#again');
    await waitForState(page, 'running');
    await waitForLine(page, 'Play Botling Nim');
    await playGame(page);
    assert.equal(await page.evaluate(() => performance.getEntriesByType('navigation').length), loads,
      'the page was reloaded');
  });

  playerCase('the read-aloud tells the computer\'s turn, its move, then the board', async (page) => {
    await openGame(page);
    await page.press('4');  // Player Two: the computer
    await waitForLine(page, 'Player Two?:  Computer');
    await page.press('Enter');
    await waitForLine(page, 'Which Row:  1, 2, or 3?');
    await page.press('1');
    await waitForLine(page, 'Take how many from row 1?');
    await page.press('7');
    await waitForLine(page, 'Row 1: 0, Row 2: 5, Row 3: 3');
    await waitForLine(page, 'Which Row:  1, 2, or 3?', 60000);  // the computer has moved
    const lines = await readAloud(page);
    const turn = lines.lastIndexOf('Computer\'s Turn');
    assert.ok(turn > 0, lines.join(' | '));
    assert.match(lines[turn + 1], /^Row [23], Take \d$/, lines.join(' | '));
    assert.match(lines[turn + 2], /^Row 1: 0, Row 2: \d, Row 3: \d$/, lines.join(' | '));
  });

  playerCase('the settings survive a reload', async (page) => {
    await openGame(page);
    await page.press('6');
    await waitForLine(page, 'Set palette:  Number 3');
    await page.reload();
    await waitForState(page, 'running');
    await waitForLine(page, 'Set palette:  Number 3');
  });

  playerCase('botling-nim.html from file:// plays a scripted game to the runner\'s end screen', async (page) => {
    const keys = 'ENTER 1 7 2 5 3 3 wait:1000';
    const expected = replayPng(scratch, keys, 42);
    await page.goto(`${pathToFileURL(oneFile)}?keys=${encodeURIComponent(keys)}&seed=42&fast=1`);
    await waitForState(page, 'ended', 90000);
    assert.equal(await pixelsDifferingFrom(page, expected), 0);
  });

  playerCase('after one visit the page plays with the server gone', async (page) => {
    const copy = mkdtempSync(join(scratch, 'site-'));
    cpSync(site, copy, { recursive: true });
    const own = await startServer(copy);
    try {
      await page.goto(`${own.origin}/index.html`);
      await waitForState(page, 'running');
      await waitFor(page, () => navigator.serviceWorker?.controller !== null && navigator.serviceWorker?.controller !== undefined,
        null, 15000, 'the service worker');
    } finally {
      await own.stop();
    }
    await page.reload();
    await waitForState(page, 'running');
    await waitForLine(page, 'Play Botling Nim');
  });
  playerCase('without element full screen, Full screen fills the window: keys kept, Esc leaves', async (page) => {
    // As on an iPhone: no requestFullscreen on elements.
    const copy = siteWithScript(scratch,
      'delete Element.prototype.requestFullscreen; delete Element.prototype.webkitRequestFullscreen;\n');
    const own = await startServer(copy);
    try {
      await page.goto(`${own.origin}/index.html`);
      await waitForState(page, 'running');
      await waitForLine(page, 'Play Botling Nim');
      const screenWidth = () => page.evaluate(() => document.getElementById('screen').getBoundingClientRect().width);
      const before = await screenWidth();
      await page.click('#full');
      const area = await waitFor(page, () => {
        const r = document.getElementById('game').getBoundingClientRect();
        return document.getElementById('game').classList.contains('filling') &&
          { x: r.x, y: r.y, width: r.width, height: r.height, viewport: [innerWidth, innerHeight] };
      }, null, 5000, 'the game area filling the window');
      assert.deepEqual([area.x, area.y, Math.round(area.width), Math.round(area.height)],
        [0, 0, ...area.viewport], JSON.stringify(area));
      assert.ok(await screenWidth() > before, `the screen is no larger (${before} px)`);
      // The keys still reach the game, and the page behind does not scroll.
      await page.press('6');
      await waitForLine(page, 'Set palette:  Number 3');
      await page.press('PageDown');
      assert.equal(await page.evaluate(() => scrollY), 0);
      // Esc leaves it and is not the game's (in the menu it would quit).
      await page.press('Escape');
      await waitFor(page, () => !document.getElementById('game').classList.contains('filling'), null, 5000,
        'the end of filling the window');
      await sleep(300);
      assert.equal(await page.evaluate(() => document.body.dataset.state), 'running');
      // Alt+Enter and the control do the same.
      await page.press('Alt+Enter');
      await waitFor(page, () => document.getElementById('game').classList.contains('filling'), null, 5000);
      await page.click('#full');
      await waitFor(page, () => !document.getElementById('game').classList.contains('filling'), null, 5000);
    } finally {
      await own.stop();
    }
  });

  playerCase('after the first game the page asks once to keep its storage, and keeps the answer', async (page, t) => {
    await openGame(page);
    if (!await page.evaluate(() => typeof navigator.storage?.persist === 'function')) {
      // The page then plays on without asking.
      await playGame(page);
      t.skip('this engine has no navigator.storage.persist()');
      return;
    }
    const count = () => page.evaluate(() => {
      // Counts the page's calls of persist(), the browser's own answering.
      if (!window.persistCalls) {
        window.persistCalls = { count: 0 };
        const persist = navigator.storage.persist.bind(navigator.storage);
        navigator.storage.persist = () => { ++window.persistCalls.count; return persist(); };
      }
      return window.persistCalls.count;
    });
    assert.equal(await count(), 0, 'asked at load');
    await page.press('6');  // the menu: still no game
    await waitForLine(page, 'Set palette:  Number 3');
    assert.equal(await count(), 0, 'asked before a game');
    await playGame(page);
    const answer = await waitFor(page, () => localStorage.getItem('botling-nim/persist'), null, 10000,
      'the answer kept');
    assert.match(answer, /^(granted|refused)$/);
    assert.equal(await count(), 1);
    // Once answered, the page asks no more, however many games follow.
    await page.press('Enter');
    await waitForLine(page, 'Play Botling Nim');
    await playGame(page);
    await sleep(500);
    assert.equal(await count(), 1, 'asked again');
  });

  playerCase('embedded in a page of another origin: the first click gives it the keys and the sound', async (page) => {
    // The embedding page, served from another origin (localhost, where the
    // game is on 127.0.0.1), taller than the window so that it could scroll.
    let gameOrigin = null;
    const host = createServer((request, response) => {
      response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
      response.end(`<!doctype html><title>A page with the game</title><body style="margin:0;height:4000px">
<iframe src="${gameOrigin}/index.html" allow="autoplay; fullscreen" width="900" height="700"
  style="border:0;display:block"></iframe></body>`);
    });
    await new Promise((ok) => host.listen(0, '127.0.0.1', ok));
    const hostOrigin = `http://localhost:${host.address().port}`;
    const game = await startServer(site, ['--frame-ancestors', `'self' ${hostOrigin}`]);
    gameOrigin = game.origin;
    try {
      await page.goto(`${hostOrigin}/`);
      const frame = await page.frame('iframe');
      await waitFor(frame, () => document.body.dataset.state === 'running', null, 30000, 'the game running in the frame');
      await waitForLine(frame, 'Play Botling Nim');
      assert.equal(await frame.evaluate(() => botnimPage.audioRunning()), false, 'the sound ran before a gesture');
      await page.click('iframe');
      await waitFor(frame, () => botnimPage.audioRunning(), null, 10000, 'the sound started by the click');
      await frame.press('6');
      await waitForLine(frame, 'Set palette:  Number 3');
      for (const key of ['Space', 'ArrowDown', 'PageDown']) await frame.press(key);
      await sleep(300);
      assert.equal(await page.evaluate(() => scrollY), 0, 'the host page scrolled');
    } finally {
      await game.stop();
      await new Promise((ok) => host.close(ok));
    }
  });

  playerCase('shown again after it was hidden, the page plays its sound', async (page) => {
    await openGame(page);
    await page.press('Enter');  // the gesture, and the game's first screen
    await waitForLine(page, 'Which Row:  1, 2, or 3?');
    const uncover = await page.coverWithTab();
    await waitFor(page, () => document.visibilityState === 'hidden', null, 5000, 'the page hidden');
    await sleep(1500);  // long enough for the page to have paused its silent audio
    await uncover();
    await waitFor(page, () => document.visibilityState === 'visible', null, 5000, 'the page shown');
    const before = (await soundReport(page)).played;
    await page.press('1');
    await waitForLine(page, 'Take how many from row 1?');
    await page.press('7');  // seven shots
    await waitForLine(page, 'Row 1: 0, Row 2: 5, Row 3: 3', 60000);
    await waitFor(page, (start) => {
      const r = botnimPage.soundReport();
      return r.played > start && r.played >= r.received - r.queued ? r : null;
    }, before, 10000, 'the shots played');
    assert.equal(await page.evaluate(() => document.getElementById('message').hidden), true,
      'a note about the sound is showing');
  });
  playerCase('with site data blocked, the note that settings are not kept stays beside the end message', async (page) => {
    // As a browser that blocks the site's storage: localStorage throws.
    const copy = siteWithScript(scratch, `Object.defineProperty(window, 'localStorage', { configurable: true,
  get() { throw new DOMException('The operation is insecure.', 'SecurityError'); } });
`);
    const own = await startServer(copy);
    try {
      await page.goto(`${own.origin}/index.html`);
      await waitForState(page, 'running');
      await waitForLine(page, 'Play Botling Nim');
      const note = 'Settings are not kept: the browser refused to store them (SecurityError).';
      assert.equal(await page.evaluate(() => document.getElementById('message').textContent), note);
      await page.press('6');
      await waitForLine(page, 'Set palette:  Number 3');
      await page.press('2');  // quit: the program stores its settings
      await waitForState(page, 'ended');
      const shown = await page.evaluate(() => {
        const m = document.getElementById('message');
        return { text: m.textContent, hidden: m.hidden };
      });
      assert.deepEqual(shown, { text: `Botling Nim has ended.\n${note}`, hidden: false });
    } finally {
      await own.stop();
    }
  });

  playerCase('two tabs keep each other\'s settings', async (page) => {
    const stored = (p) => p.evaluate(() => localStorage.getItem('botling-nim/CONFIG.BOT'));
    // Each 16-bit word of CONFIG.BOT as hex: speed, palette, speed marker.
    const words = (hex) => hex.match(/..../g);
    await openGame(page);
    const other = await page.newTab();
    try {
      await openGame(other);
      await page.bringToFront();
      // This tab changes the palette; hidden, it stores that.
      await page.press('6');
      await waitForLine(page, 'Set palette:  Number 3');
      await other.bringToFront();
      await waitFor(page, () => document.visibilityState === 'hidden', null, 5000, 'the first tab hidden');
      const first = await waitFor(page, () => localStorage.getItem('botling-nim/CONFIG.BOT'), null, 5000);
      // The other, started before that, changes the speed; hidden, it
      // stores its change and leaves the palette as the first tab made it.
      await other.press('+');
      await waitForLine(other, 'Faster');
      await page.bringToFront();
      await waitFor(other, () => document.visibilityState === 'hidden', null, 5000, 'the second tab hidden');
      const second = await waitFor(page, (before) => {
        const now = localStorage.getItem('botling-nim/CONFIG.BOT');
        return now !== before && now;
      }, first, 5000, 'the second tab\'s settings stored');
      assert.equal(words(second)[1], words(first)[1], `the palette was undone (${first} then ${second})`);
      assert.notEqual(words(second)[0], words(first)[0], `the speed was not stored (${first} then ${second})`);
      assert.equal(await stored(other), second);
    } finally {
      await other.close();
    }
    // A new visit has both.
    await page.reload();
    await waitForState(page, 'running');
    await waitForLine(page, 'Set palette:  Number 3');
  });
  playerCase('at 1280x1024 each game pixel is 3x4 screen pixels; where no whole size fits, 4:3', async (page) => {
    await openGame(page);
    const placed = () => page.evaluate(() => {
      const r = document.getElementById('screen').getBoundingClientRect();
      return { x: r.x, y: r.y, width: r.width, height: r.height, ratio: devicePixelRatio };
    });
    const rect = await placed();
    assert.deepEqual([rect.width, rect.height, rect.ratio], [960, 800, 1], JSON.stringify(rect));
    assert.ok(Number.isInteger(rect.x) && Number.isInteger(rect.y), JSON.stringify(rect));
    // What the browser shows: every 3x4 block of the screen is one colour.
    const shot = decodePng(await page.screenshot());
    let mixed = 0;
    for (let gy = 0; gy < 200; ++gy) {
      for (let gx = 0; gx < 320; ++gx) {
        const at = (x, y) => ((rect.y + gy * 4 + y) * shot.width + rect.x + gx * 3 + x) * shot.channels;
        const first = at(0, 0);
        for (let y = 0; y < 4; ++y) {
          for (let x = 0; x < 3; ++x) {
            const i = at(x, y);
            if (shot.pixels[i] !== shot.pixels[first] || shot.pixels[i + 1] !== shot.pixels[first + 1] ||
                shot.pixels[i + 2] !== shot.pixels[first + 2]) ++mixed;
          }
        }
      }
    }
    assert.equal(mixed, 0, `${mixed} screen pixels differ from their game pixel's block`);
    // Smaller, no whole size comes near the room there is: 4:3 as before.
    await page.evaluate(() => { document.getElementById('stage').style.maxWidth = '700px'; window.dispatchEvent(new Event('resize')); });
    const small = await waitFor(page, () => {
      const r = document.getElementById('screen').getBoundingClientRect();
      return r.width <= 700 && { width: r.width, height: r.height };
    }, null, 5000, 'the screen in a smaller box');
    assert.ok(Math.abs(small.width / small.height - 4 / 3) < 0.01, JSON.stringify(small));
  }, { viewport: { width: 1280, height: 1024 } });
  playerCase('a touch on the screen starts the sound', async (page) => {
    await openGame(page);
    assert.equal(await page.evaluate(() => botnimPage.audioRunning()), false, 'the sound ran before a gesture');
    await page.tap('#screen');
    await waitFor(page, () => botnimPage.audioRunning(), null, 10000, 'the sound started by the touch');
  }, { viewport: { width: 390, height: 844, touch: true } });
}
