// The page in a real browser (Debian's chromium-headless-shell, driven by
// playwright-core): scripted runs against botnim-replay, games typed and
// tapped, the help page, palettes, settings across a reload, screenshots,
// sound and refused addresses.
//   node web_test.mjs --site build-web/site --native build  (or lib/harness.mjs's settings)
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, cpSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { headlessShell, native, site } from './lib/harness.mjs';
import { canvasPixels, pngPixels, differingPixels, readAloud, waitForLine, waitForState } from './lib/page.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const browserPath = headlessShell();
const replay = join(native, 'botnim-replay');
// The shipped game files, as the page preloads them.
const shippedGame = join(site, '../game-files');

let server;
let origin;
let browser;
const scratch = mkdtempSync(join(tmpdir(), 'botnim-web-'));

before(async () => {
  server = spawn(process.execPath, [join(here, '../../hosts/web/serve.mjs'), site, '0'],
    { stdio: ['ignore', 'pipe', 'inherit'] });
  origin = await new Promise((resolveOrigin, reject) => {
    server.stdout.once('data', (data) => resolveOrigin(String(data).trim().replace(/\/$/, '')));
    server.once('exit', () => reject(new Error('the server ended')));
  });
  browser = await chromium.launch({
    executablePath: browserPath,
    args: ['--autoplay-policy=no-user-gesture-required'],
  });
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.kill();
  rmSync(scratch, { recursive: true, force: true });
});

// A fresh copy of the shipped game files for each replay, so that a quit's
// CONFIG.BOT never leaks into the next run.
let runCount = 0;
function runReplay(keys, seed) {
  const dir = join(scratch, `run-${++runCount}`);
  cpSync(shippedGame, dir, { recursive: true });
  const result = spawnSync(replay, ['--dir', dir, '--keys', keys, '--seed', String(seed),
    '--trace', join(dir, 'trace.txt'), '--wav', join(dir, 'run.wav'), '--png', join(dir, 'end.png')],
  { encoding: 'utf8' });
  assert.equal(result.status, 0, result.stderr);
  return {
    trace: readFileSync(join(dir, 'trace.txt'), 'utf8'),
    wav: readFileSync(join(dir, 'run.wav')),
    png: readFileSync(join(dir, 'end.png')),
  };
}

async function openPage(query = '', contextOptions = {}) {
  const context = await browser.newContext({ viewport: { width: 1024, height: 800 }, ...contextOptions });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  // The browser reports every breach of the page's security policy here.
  page.on('console', (message) => {
    if (message.text().includes('Content Security Policy')) policyBreaches.push(message.text());
  });
  await page.goto(`${origin}/index.html${query}`);
  return { context, page, errors };
}
const policyBreaches = [];


const colourSet = (pixels) => {
  const set = new Set();
  for (let i = 0; i < pixels.length; i += 4) set.add((pixels[i] << 16) | (pixels[i + 1] << 8) | pixels[i + 2]);
  return [...set].sort((x, y) => x - y);
};



// Player 1 against Player 2 from the menu: Player 1 empties row 1, Player 2
// row 2, Player 1 takes the last three and wins.
const GAME_MOVES = [['1', '7'], ['2', '5'], ['3', '3']];

test('a scripted run gives the trace, sound and end screen of botnim-replay', async (t) => {
  const cases = [
    { name: 'a whole game and the quit', keys: 'ENTER 1 7 2 5 3 3 SPACE 2', seed: 1234 },
    { name: 'against the computer', keys: '4 ENTER 2 3 wait:20000', seed: 77 },
    { name: 'menu options and the help page', keys: '6 + + - 7 3 F1 wait:500', seed: 5 },
    { name: 'a cancelled game', keys: 'ENTER 1 ESC wait:3000', seed: 9 },
  ];
  for (const c of cases) {
    await t.test(c.name, async () => {
      const expected = runReplay(c.keys, c.seed);
      const query = `?keys=${encodeURIComponent(c.keys)}&seed=${c.seed}&fast=1`;
      const { context, page, errors } = await openPage(query);
      await waitForState(page, 'ended', 120000);
      const got = await page.evaluate(() => ({
        trace: FS.readFile('/run/trace.txt', { encoding: 'utf8' }),
        wav: Array.from(FS.readFile('/run/run.wav')),
      }));
      assert.equal(got.trace, expected.trace);
      assert.ok(Buffer.from(got.wav).equals(expected.wav), 'the sound differs from the replay\'s');
      assert.equal(differingPixels(await canvasPixels(page), await pngPixels(page, expected.png)), 0);
      assert.deepEqual(errors, []);
      await context.close();
    });
  }
});

test('a scripted run without fast=1 plays at the game\'s pace', async () => {
  // Loading Program, the menu drawn, and one second of menu.
  const keys = 'wait:1000';
  const expected = runReplay(keys, 3);
  const { context, page } = await openPage(`?keys=${keys}&seed=3`);
  await waitForState(page, 'running');
  const started = Date.now();
  await waitForState(page, 'ended');
  const seconds = (Date.now() - started) / 1000;
  const virtualSeconds = Number(expected.trace.trim().split('\n').pop().split(' ')[0]) / 1e6;
  assert.ok(seconds >= virtualSeconds * 0.8, `${seconds} s for ${virtualSeconds} virtual seconds`);
  assert.equal(differingPixels(await canvasPixels(page), await pngPixels(page, expected.png)), 0);
  await context.close();
});

test('bad addresses are refused and nothing runs', async (t) => {
  const cases = [
    { name: 'a bad key token', query: '?keys=ENTER%20ENTR', message: 'key script: bad key token "ENTR" (token 2, character 7)' },
    { name: 'a bad seed', query: '?keys=ENTER&seed=12x', message: 'bad seed "12x"' },
    { name: 'an overlong script', query: '?keys=' + '1%20'.repeat(3000), message: 'too long' },
    { name: 'a seed without keys', query: '?seed=4', message: 'keys=' },
  ];
  for (const c of cases) {
    await t.test(c.name, async () => {
      const { context, page } = await openPage(c.query);
      await waitForState(page, 'error');
      assert.ok((await page.textContent('#message')).includes(c.message), await page.textContent('#message'));
      // The program never drew: the canvas is as the page made it.
      assert.ok((await canvasPixels(page)).every((v) => v === 0), 'something was drawn');
      await context.close();
    });
  }
});

async function playGame(page, press) {
  await waitForLine(page, 'Play Botling Nim');
  await press('Enter');
  for (const [row, count] of GAME_MOVES) {
    await waitForLine(page, 'Which Row:  1, 2, or 3?');
    await press(row);
    await waitForLine(page, `Take how many from row ${row}?`);
    await press(count);
  }
  await waitForLine(page, 'Player 1 Wins!');
}

test('a game typed on the keyboard ends with Player 1 winning, heard without gaps', async () => {
  const { context, page, errors } = await openPage();
  await waitForState(page, 'running');
  await playGame(page, (key) => page.keyboard.press(key));
  const lines = await readAloud(page);
  assert.ok(lines.includes('Which Row:  1, 2, or 3?'), lines.join('|'));
  assert.ok(lines.includes('Player 1 Wins!'), lines.join('|'));
  const sound = await page.evaluate(() => botnimPage.soundReport());
  // Silence is not sent; the shots are.
  assert.ok(sound.received >= sound.loud, `only ${sound.received} samples`);
  assert.ok(sound.loud > 1000, 'the shots were silent');
  assert.equal(sound.underruns, 0);
  assert.deepEqual(errors, []);
  await context.close();
});

test('on-screen keys, tapped on a touch screen, play the same game', async () => {
  const { context, page } = await openPage('', { hasTouch: true, isMobile: true, viewport: { width: 412, height: 860 } });
  await waitForState(page, 'running');
  const label = { Enter: 'Enter' };
  await playGame(page, (key) => page.tap(`#keys button[data-key="${label[key] || key}"]`));
  await context.close();
});

test('the help page (F1) is the runner\'s picture', async () => {
  const expected = runReplay('F1', 1);
  const { context, page } = await openPage();
  await waitForLine(page, 'Play Botling Nim');
  await page.keyboard.press('F1');
  await page.waitForTimeout(1500);
  assert.equal(differingPixels(await canvasPixels(page), await pngPixels(page, expected.png)), 0);
  await context.close();
});

test('a palette change shows at once and survives a reload', async () => {
  const { context, page } = await openPage();
  await waitForLine(page, 'Set palette:  Number 2');
  const before = colourSet(await canvasPixels(page));
  await page.keyboard.press('6');
  // By the time the menu's line is read out the canvas shows the palette.
  await waitForLine(page, 'Set palette:  Number 3');
  const after = colourSet(await canvasPixels(page));
  assert.notDeepEqual(after, before);
  // The palette the runner shows for the same key.
  assert.deepEqual(after, colourSet(await pngPixels(page, runReplay('6', 1).png)));
  await page.keyboard.press('-');
  await page.waitForTimeout(600);
  // No quit: the page is left (pagehide) and comes back.
  await page.reload();
  await waitForLine(page, 'Set palette:  Number 3');
  const stored = await page.evaluate(() => localStorage.getItem('botling-nim/CONFIG.BOT'));
  assert.match(stored, /^[0-9a-f]{12}$/);
  assert.equal(stored.slice(4, 8), '0300', 'palette 3 kept');
  assert.notEqual(stored.slice(0, 4), '8813', 'the slower speed kept');
  // A quit saves them too, and ends the page's run.
  await page.keyboard.press('2');
  await waitForState(page, 'ended');
  assert.equal(await page.evaluate(() => localStorage.getItem('botling-nim/CONFIG.BOT')), stored);
  await context.close();
});

test('Print Screen, F12 and the button download the screen as a PNG', async (t) => {
  const { context, page } = await openPage('', { acceptDownloads: true });
  await waitForLine(page, 'Play Botling Nim');
  const screen = await canvasPixels(page);
  const ways = {
    'Print Screen': () => page.keyboard.press('PrintScreen'),
    F12: () => page.keyboard.press('F12'),
    'the button': () => page.click('#shot'),
  };
  let number = 0;
  for (const [name, act] of Object.entries(ways)) {
    await t.test(name, async () => {
      const [download] = await Promise.all([page.waitForEvent('download'), act()]);
      // Numbered as the window's are, one after the other.
      number += 1;
      assert.equal(download.suggestedFilename(), `botnim-${String(number).padStart(4, '0')}.png`);
      const file = join(scratch, `shot-${name.replace(/\W/g, '')}.png`);
      await download.saveAs(file);
      const png = readFileSync(file);
      assert.equal(png.readUInt32BE(16), 320);
      assert.equal(png.readUInt32BE(20), 200);
      // The menu animates, so the shot matches the screen but for the figure.
      assert.ok(differingPixels(screen, await pngPixels(page, png)) < 320 * 200 / 10);
    });
  }
  await context.close();
});

test('no page of this suite broke the security policy', () => {
  assert.deepEqual(policyBreaches, []);
});
