// The page's sound against botnim-replay --wav of the same keys. The page's
// sound player hands the browser's audio graph every sample it plays;
// botnimPage.captureSound keeps them. Keys typed at the game's pace are read
// at other virtual times than a script's, so each sound stands at another
// fraction of a sample than the replay's; the shots themselves are the
// same. So each sound is compared on its own: its length, its energy within
// 1 %, and its shape (correlation at the best alignment at least 0.99).
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { native } from './harness.mjs';

export const THREE_SHOTS = 'ENTER wait:1500 1 3 wait:9000';  // Player 1 takes three from row 1

// The replay's samples of THREE_SHOTS (16-bit values), written in `scratch`.
export function replaySamples(scratch, speaker = 'model') {
  const wav = join(scratch, `replay-${speaker}.wav`);
  execFileSync(join(native, 'botnim-replay'), ['--dir', join(native, 'play'), '--seed', '1',
    '--keys', THREE_SHOTS, '--wav', wav, `--speaker=${speaker}`]);
  const bytes = readFileSync(wav);
  const samples = new Float64Array((bytes.length - 44) >> 1);
  for (let i = 0; i < samples.length; ++i) samples[i] = bytes.readInt16LE(44 + 2 * i);
  return samples;
}

// The stretches of sound, split where at least 10 ms stay near silence.
export function sounds(samples) {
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
  const values = new Map();
  let best = -8;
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

// Each sound the page played is the replay's: as long, as loud (energy
// within `energyWithin`, 1 %) and of the same shape (correlation at least
// `shapeAtLeast`, 0.99). The modelled sound is band-limited, so where it
// falls between samples changes neither; the raw signal's box-averaged
// edges are not, and their energy moves by a few per cent with it.
export function assertSameSounds(played, replayed, { energyWithin = 0.01, shapeAtLeast = 0.99 } = {}) {
  const heard = sounds(played);
  const expected = sounds(replayed);
  assert.ok(expected.length >= 3, `the replay has ${expected.length} sounds`);
  assert.equal(heard.length, expected.length, 'the page played another number of sounds');
  for (let k = 0; k < expected.length; ++k) {
    const a = expected[k];
    const b = heard[k];
    // Where a sound's tail falls below the threshold moves with its place
    // between samples.
    assert.ok(Math.abs(a.length - b.length) <= Math.max(8, a.length / 100),
      `sound ${k}: ${b.length} samples, the replay's ${a.length}`);
    const ratio = energy(b) / energy(a);
    assert.ok(Math.abs(ratio - 1) <= energyWithin, `sound ${k}: energy ${ratio.toFixed(4)} of the replay's`);
    const similar = bestCorrelation(a, b);
    assert.ok(similar >= shapeAtLeast, `sound ${k}: correlation ${similar.toFixed(4)} with the replay's`);
  }
}

// Plays THREE_SHOTS' keys at the game's pace in a page at its menu, with
// `press(key)` (trusted key presses), capturing what is played from the
// first key on; gives the samples as 16-bit values. `waitFor(fn)` and
// `waitForLine(text)` wait on the page.
export async function playThreeShots(page, press, waitFor, waitForLine) {
  await press('Enter');
  await waitFor(() => botnimPage.captureSound(true));
  await waitForLine('Which Row:  1, 2, or 3?');
  await press('1');
  await waitForLine('Take how many from row 1?');
  await press('3');
  await waitForLine('Which Row:  1, 2, or 3?');  // Player 2's turn: the shots are made
  // Played out: nothing queued, or the sound paused after its silence.
  await waitFor(() => {
    const r = botnimPage.soundReport();
    return r.paused || (r.queued === 0 && !r.playing);
  });
  const played = await page.evaluate(async () => Array.from(await botnimPage.captureSound(false)));
  return Float64Array.from(played, (v) => Math.round(v * 32768));
}
