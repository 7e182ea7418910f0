// The built site's own files: what the page and the service worker name is
// there, and the icons are the program's robot on a transparent square.
//   node --test site_test.mjs   (settings: see lib/harness.mjs)
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { runInNewContext } from 'node:vm';
import { decodePng, site } from './lib/harness.mjs';

const index = readFileSync(join(site, 'index.html'), 'utf8');
const named = [...index.matchAll(/\b(?:src|href)="([^"#?:]+)"/g)].map((m) => m[1]);
const manifest = JSON.parse(readFileSync(join(site, 'manifest.webmanifest'), 'utf8'));

test('the service worker stores every file the page names, and each exists', () => {
  const source = readFileSync(join(site, 'service-worker.js'), 'utf8');
  const list = /const SITE = (\[[^\]]*\]);/.exec(source);
  assert.ok(list, 'no SITE list in service-worker.js');
  const stored = runInNewContext(list[1]);
  for (const file of stored) if (file !== './') assert.ok(existsSync(join(site, file)), `${file} is not in the site`);
  const needed = [...named, 'botnim.js', 'botnim.wasm', 'botnim.data', ...manifest.icons.map((i) => i.src)];
  for (const file of needed) assert.ok(stored.includes(file), `${file} is not stored for offline play`);
});

test('the favicon and the manifest\'s icons: the robot on a transparent square', () => {
  const icons = [{ src: /rel="icon" href="([^"]+)"[^>]*sizes="(\d+)x/.exec(index).slice(1, 3) },
    ...manifest.icons.map((i) => ({ src: [i.src, i.sizes.split('x')[0]] }))];
  assert.ok(manifest.icons.some((i) => Number(i.sizes.split('x')[0]) >= 512), 'no 512 px icon');
  for (const { src: [file, size] } of icons) {
    const png = decodePng(readFileSync(join(site, file)));
    assert.equal(png.width, Number(size), file);
    assert.equal(png.height, Number(size), file);
    assert.equal(png.channels, 4, `${file} has no alpha channel`);
    const alpha = (x, y) => png.pixels[(y * png.width + x) * 4 + 3];
    const last = png.width - 1;
    assert.deepEqual([alpha(0, 0), alpha(last, 0), alpha(0, last), alpha(last, last)], [0, 0, 0, 0],
      `${file}: the corners are not transparent`);
    const middle = Math.floor(png.width / 2);
    let opaque = 0;
    for (let x = 0; x < png.width; ++x) if (alpha(x, middle) === 255) ++opaque;
    assert.ok(opaque > png.width / 4, `${file}: too little of the robot (${opaque} px across its middle)`);
  }
});

test('an installed page asks to start full screen, standalone where it cannot', () => {
  assert.equal(manifest.display, 'fullscreen');
  assert.deepEqual(manifest.display_override, ['fullscreen', 'standalone']);
});

test('the server and the page refuse addresses at the same length', async () => {
  const { LONGEST_ADDRESS } = await import('../../hosts/web/serve.mjs');
  const page = readFileSync(join(site, 'page.js'), 'utf8');
  assert.equal(Number(/const LONGEST_ADDRESS = (\d+);/.exec(page)?.[1]), LONGEST_ADDRESS);
});
