// The page's sound settings in Debian's headed Chromium on an X server of
// the test's own, with trusted input: the volume slider, moved by its keys,
// and the speaker setting (PC case or raw) are kept in localStorage for the
// next visit, and with raw chosen the page plays botnim-replay
// --speaker=raw's samples of the same keys (lib/sound_compare.mjs). That
// every sample of normal play is heard, in each engine, is a player's case
// (lib/player_suite.mjs).
//   node --test sound_test.mjs   (settings: see lib/harness.mjs)
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchHeadedChromium, startServer, startX } from './lib/harness.mjs';
import { waitForLine, waitForState } from './lib/page.mjs';
import { assertSameSounds, playThreeShots, replaySamples } from './lib/sound_compare.mjs';

let x;
let server;
let browser;
const scratch = mkdtempSync(join(tmpdir(), 'botnim-sound-'));

before(async () => {
  x = await startX();
  server = await startServer();
  browser = await launchHeadedChromium(x);
});

after(async () => {
  if (browser) await browser.close();
  if (server) await server.stop();
  if (x) await x.stop();
  rmSync(scratch, { recursive: true, force: true });
});

async function openPage(context, errors) {
  const page = await context.newPage();
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(`${server.origin}/index.html`);
  await waitForState(page, 'running');
  await waitForLine(page, 'Play Botling Nim');
  return page;
}

test('the volume slider and the speaker setting are kept, and the raw sound is played', async () => {
  const errors = [];
  let context = await browser.newContext({ viewport: { width: 1024, height: 800 } });
  let page = await openPage(context, errors);
  // The slider by its keys, which the page leaves to it (the game would take
  // them and keep them from the slider): End, Page Down, then steps down.
  await page.focus('#volume');
  await page.keyboard.press('End');
  await page.keyboard.press('PageDown');
  for (let i = 0; i < 25; ++i) await page.keyboard.press('ArrowLeft');
  const value = await page.$eval('#volume', (v) => Number(v.value));
  assert.ok(value < 90 && value > 0, `the slider stands at ${value}`);
  assert.equal(await page.evaluate(() => localStorage.getItem('botling-nim/volume')), String(value));
  await page.click('#speaker');
  assert.equal(await page.textContent('#speaker'), 'Speaker: raw');
  const storage = await context.storageState();
  await context.close();

  // The next visit of the same browser profile.
  context = await browser.newContext({ viewport: { width: 1024, height: 800 }, storageState: storage });
  page = await openPage(context, errors);
  assert.equal(await page.$eval('#volume', (v) => Number(v.value)), value);
  assert.equal(await page.textContent('#speaker'), 'Speaker: raw');
  assert.equal(await page.evaluate(() => botnimPage.soundReport().gain), (value / 100) ** 2);
  await page.evaluate(() => document.activeElement.blur());
  const played = await playThreeShots(page, (key) => page.keyboard.press(key),
    (fn) => page.waitForFunction(fn, null, { timeout: 20000, polling: 50 }),
    (text) => waitForLine(page, text, 60000));
  // The raw sound (the modelled one has about four times its energy).
  assertSameSounds(played, replaySamples(scratch, 'raw'), { energyWithin: 0.05, shapeAtLeast: 0.95 });
  assert.deepEqual(errors, []);
  await context.close();
});
