// Reading a page of the game from a test: its state, its read-aloud lines,
// its screen as the canvas shows it and a PNG as the browser decodes it, and
// how many pixels two such pictures differ in.
import assert from 'node:assert/strict';

// Waits until the page's data-state is `state`.
export const waitForState = (page, state, timeout = 60000) =>
  page.waitForFunction((s) => document.body.dataset.state === s, state, { timeout });

// The read-aloud region's lines, oldest first.
export const readAloud = (page) => page.evaluate(() =>
  Array.from(document.querySelectorAll('#said p'), (p) => p.textContent));

// Waits for a read-aloud line holding `text` that was not waited for
// before; lines once waited for are marked, so the same prompt can be
// awaited again.
export async function waitForLine(page, text, timeout = 30000) {
  await page.waitForFunction((t) =>
    Array.from(document.querySelectorAll('#said p')).some((p) => p.textContent.includes(t) && !p.dataset.used),
  text, { timeout });
  await page.evaluate((t) => {
    for (const p of document.querySelectorAll('#said p')) if (p.textContent.includes(t)) p.dataset.used = '1';
  }, text);
}

// The canvas's RGBA pixels.
export const canvasPixels = (page) => page.evaluate(() => {
  const c = document.getElementById('screen');
  return Array.from(c.getContext('2d').getImageData(0, 0, c.width, c.height).data);
});

// A PNG's RGBA pixels, decoded in the page.
export const pngPixels = (page, png) => page.evaluate(async (base64) => {
  const image = new Image();
  image.src = 'data:image/png;base64,' + base64;
  await image.decode();
  const c = document.createElement('canvas');
  c.width = image.width;
  c.height = image.height;
  const g = c.getContext('2d');
  g.drawImage(image, 0, 0);
  return Array.from(g.getImageData(0, 0, c.width, c.height).data);
}, png.toString('base64'));

// Pixels whose colour differs (alpha aside).
export function differingPixels(a, b) {
  assert.equal(a.length, b.length, 'pictures of different sizes');
  let count = 0;
  for (let i = 0; i < a.length; i += 4)
    if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2]) ++count;
  return count;
}
