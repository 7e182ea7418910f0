// What the page plays, against botnim-replay --wav of the same keys: a game
// played at the game's pace with trusted key presses (not a key script) in
// Debian's headed Chromium on an X server of the test's own. The page's
// sound player hands the browser's audio graph every sample it plays; the
// test keeps them (botnimPage.captureSound) and compares each sound of the
// three shots with the replay's: its length, its energy within 1 %, and its
// shape (correlation at the best alignment at least 0.99). Typed keys are
// read at other virtual times than a script's, so each sound stands at
// another fraction of a sample; the shots themselves are the same. Also the
// volume slider and the speaker setting, kept in localStorage.
//   node --test sound_test.mjs   (settings: see lib/harness.mjs)
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';
import { headedChromium, native, quietFlags, startServer, startX } from './lib/harness.mjs';
import { waitForLine, waitForState } from './lib/page.mjs';

const KEYS = 'ENTER wait:1500 1 3 wait:9000';  // three shots of Player 1
let x;
let server;
let browser;
const scratch = mkdtempSync(join(tmpdir(), 'botnim-sound-'));

before(async () => {
  x = await startX();
  server = await startServer();
  browser = await chromium.launch({
    executablePath: headedChromium(),
    headless: false,
    args: ['--disable-gpu', ...quietFlags, '--autoplay-policy=no-user-gesture-required'],
    env: { ...process.env, DISPLAY: x.display },
  });
});

after(async () => {
  if (browser) await browser.close();
  if (server) await server.stop();
  if (x) await x.stop();
  rmSync(scratch, { recursive: true, force: true });
});

// The replay's samples of the same keys.
function replaySamples(speaker = 'model') {
  const wav = join(scratch, 'replay.wav');
  execFileSync(join(native, 'botnim-replay'), ['--dir', join(native, 'play'), '--seed', '1',
    '--keys', KEYS, '--wav', wav, `--speaker=${speaker}`]);
  const bytes = readFileSync(wav);
  const samples = new Float64Array((bytes.length - 44) >> 1);
  for (let i = 0; i < samples.length; ++i) samples[i] = bytes.readInt16LE(44 + 2 * i);
  return samples;
}

// The stretches of sound, split where at least 10 ms stay near silence.
function sounds(samples) {
  const quiet = 64;
  const gap = 480;
  const found = [];
  let start = -1;
  let last = -1;
  for (let i = 0; i < samples.length; ++i) {
    if (Math.abs(samples[i]) <= quiet) continue;
    if (start >= 0 && i - last > gap) {
      found.push(samples.subarray(start, last + 1));
      start = -1;
    }
    if (start < 0) start = i;
    last = i;
  }
  if (start >= 0) found.push(samples.subarray(start, last + 1));
  return found;
}

const energy = (s) => s.reduce((sum, v) => sum + v * v, 0);

// The highest normalised correlation of a and b over shifts of b by -8..8
// samples, between whole samples by a parabola through the best three.
function bestCorrelation(a, b) {
  const norm = Math.sqrt(energy(a) * energy(b));
  const at = (shift) => {
    let sum = 0;
    for (let i = 0; i < a.length; ++i) {
      const j = i + shift;
      if (j >= 0 && j < b.length) sum += a[i] * b[j];
    }
    return sum / norm;
  };
  let best = -8;
  const values = new Map();
  for (let shift = -8; shift <= 8; ++shift) {
    values.set(shift, at(shift));
    if (values.get(shift) > values.get(best)) best = shift;
  }
  const left = values.get(best - 1) ?? at(best - 1);
  const right = values.get(best + 1) ?? at(best + 1);
  const middle = values.get(best);
  const bend = left - 2 * middle + right;
  return bend < 0 ? middle - (right - left) * (right - left) / (8 * bend) : middle;
}

async function openPage(init = null) {
  const context = await browser.newContext({ viewport: { width: 1024, height: 800 } });
  if (init) await context.addInitScript(init);
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(`${server.origin}/index.html`);
  await waitForState(page, 'running');
  await waitForLine(page, 'Play Botling Nim');
  return { context, page, errors };
}

// Plays the three shots with real key presses, capturing what is played
// from the first key on; gives the samples (as 16-bit values).
async function playThreeShots(page) {
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => botnimPage.captureSound(true),
    null, { timeout: 10000, polling: 50 });
  await waitForLine(page, 'Which Row:  1, 2, or 3?');
  await page.keyboard.press('1');
  await waitForLine(page, 'Take how many from row 1?');
  await page.keyboard.press('3');
  await waitForLine(page, 'Which Row:  1, 2, or 3?', 60000);  // Player 2's turn
  // The last sweep has been made; wait until the player has played it out.
  await page.waitForFunction(() => {
    const r = botnimPage.soundReport();
    return r.paused || (r.queued === 0 && !r.playing);
  }, null, { timeout: 20000, polling: 100 });
  const played = await page.evaluate(async () => Array.from(await botnimPage.captureSound(false)));
  return Float64Array.from(played, (v) => Math.round(v * 32768));
}

// Each sound the page played is the replay's: as long, as loud (energy
// within 1 %) and of the same shape.
function assertSameSounds(played, replayed) {
  const heard = sounds(played);
  const expected = sounds(replayed);
  assert.ok(expected.length >= 3, `the replay has ${expected.length} sounds`);
  assert.equal(heard.length, expected.length, 'the page played another number of sounds');
  for (let k = 0; k < expected.length; ++k) {
    const a = expected[k];
    const b = heard[k];
    assert.ok(Math.abs(a.length - b.length) <= 2, `sound ${k}: ${b.length} samples, the replay's ${a.length}`);
    const ratio = energy(b) / energy(a);
    assert.ok(Math.abs(ratio - 1) <= 0.01, `sound ${k}: energy ${ratio.toFixed(4)} of the replay's`);
    const similar = bestCorrelation(a, b);
    assert.ok(similar >= 0.99, `sound ${k}: correlation ${similar.toFixed(4)} with the replay's`);
  }
}

test('a game typed at the game\'s pace plays every sample of its shots', async () => {
  const { context, page, errors } = await openPage();
  assertSameSounds(await playThreeShots(page), replaySamples());
  assert.deepEqual(errors, []);
  await context.close();
});

test('the volume slider and the speaker setting are kept, and the raw sound is played', async () => {
  let { context, page, errors } = await openPage();
  // The slider by its keys: End, then nine steps down and half way.
  await page.focus('#volume');
  await page.keyboard.press('End');
  await page.keyboard.press('PageDown');
  for (let i = 0; i < 40; ++i) await page.keyboard.press('ArrowLeft');
  const value = await page.$eval('#volume', (v) => Number(v.value));
  assert.ok(value < 100 && value >= 0, `the slider stands at ${value}`);
  assert.equal(await page.evaluate(() => localStorage.getItem('botling-nim/volume')), String(value));
  await page.click('#speaker');
  assert.equal(await page.textContent('#speaker'), 'Speaker: raw');
  const storage = await context.storageState();
  await context.close();

  // A new visit of the same browser profile.
  context = await browser.newContext({ viewport: { width: 1024, height: 800 }, storageState: storage });
  page = await context.newPage();
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(`${server.origin}/index.html`);
  await waitForState(page, 'running');
  await waitForLine(page, 'Play Botling Nim');
  assert.equal(await page.$eval('#volume', (v) => Number(v.value)), value);
  assert.equal(await page.textContent('#speaker'), 'Speaker: raw');
  // The page now plays the bare square wave: the replay's raw sound.
  assertSameSounds(await playThreeShots(page), replaySamples('raw'));
  assert.deepEqual(errors, []);
  await context.close();
});
