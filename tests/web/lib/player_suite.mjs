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
import { missingEngine, openWorld, readAloud, waitFor, waitForLine, waitForState } from './engines.mjs';
import { native, site, startServer } from './harness.mjs';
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
const CANNOT = {};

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
    test(`${engineName}: ${name}`, { skip: skipOf(name) }, async () => {
      const page = await world.engine.newPage(viewport);
      pages.push(page);
      try {
        await body(page);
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
    const report = await waitFor(page, () => {
      const r = botnimPage.soundReport();
      return r.played > 0 && r.played >= r.received - r.queued ? r : null;
    }, null, 10000, 'samples played');
    assert.ok(report.played >= 4800, `only ${report.played} samples played`);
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
}
