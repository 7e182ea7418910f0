// A game played in the window is passed on as a link: `botnim --record`
// under an X server of the test's own, typed with real X key events
// (xdotool) at irregular gaps and ended by SIGTERM on its end screen; then
// `botnim-replay --link` makes the page's address of the recording, and the
// page's replay ends on the screen the window ended on (the game.png the
// window wrote beside its recording), 0 pixels different.
//   node --test replay_window_test.mjs (BOTNIM_SITE, BOTNIM_NATIVE: see lib/harness.mjs)
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync }
  from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';
import { native, headlessShell, onPath, startServer, startX, xTool } from './lib/harness.mjs';
import { waitForState } from './lib/page.mjs';

const scratch = mkdtempSync(join(tmpdir(), 'botnim-window-link-'));
const botnim = join(native, 'botnim');
const missing = !existsSync(botnim) ? `${botnim} was not built (a tree without the window)`
  : !onPath('Xvfb') || !onPath('xdotool') ? 'Xvfb and xdotool are needed' : null;

let server;
let browser;
let x;

before(async () => {
  if (missing) return;
  x = await startX();
  server = await startServer();
  browser = await chromium.launch({ executablePath: headlessShell() });
});

after(async () => {
  if (browser) await browser.close();
  if (server) await server.stop();
  if (x) await x.stop();
  rmSync(scratch, { recursive: true, force: true });
});

const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));

test('a window recording, as a link, ends in the page on the window\'s end screen', { skip: missing || false }, async () => {
  // The game's files, at the fastest speed so the game is soon over.
  const game = join(scratch, 'game');
  mkdirSync(game);
  for (const name of readdirSync(join(native, 'play')))
    if (name.endsWith('.BIN')) copyFileSync(join(native, 'play', name), join(game, name));
  writeFileSync(join(game, 'CONFIG.BOT'), Buffer.from([0x01, 0x00, 0x02, 0x00, 0x3b, 0x00]));
  const recording = join(scratch, 'game.keys');
  const window = spawn(botnim, ['--dir', game, '--record', recording],
    { env: { ...process.env, DISPLAY: x.display, SDL_AUDIODRIVER: 'dummy' }, stdio: 'ignore' });
  const ended = new Promise((ok) => window.once('exit', (code, signal) => ok({ code, signal })));
  try {
    const id = xTool(x.display, 'timeout', ['20', 'xdotool', 'search', '--sync', '--pid', String(window.pid),
      '--name', '^Botling Nim$']).trim().split('\n')[0];
    xTool(x.display, 'xdotool', ['windowfocus', '--sync', id]);
    await sleep(1500);  // the menu is up
    // Irregular gaps, so keys arrive at odd moments; "6" changes the palette.
    for (const [key, gap] of [['6', 370], ['Return', 610], ['1', 450], ['7', 900], ['2', 1300], ['5', 520],
      ['3', 1100], ['3', 300]]) {
      xTool(x.display, 'xdotool', ['key', '--window', id, key]);
      await sleep(gap);
    }
    await sleep(4000);  // the last shots, the blow-ups, the end screen
  } finally {
    window.kill('SIGTERM');
  }
  assert.deepEqual(await ended, { code: 0, signal: null });
  const text = readFileSync(recording, 'utf8');
  assert.equal(text.match(/^wait:\d+ \S/gm)?.length, 8, `the recording:\n${text}`);

  const made = spawnSync(join(native, 'botnim-replay'), ['--link', `${server.origin}/index.html?fast=1`,
    '--keys-file', recording], { encoding: 'utf8' });
  assert.equal(made.status, 0, made.stderr);
  const address = made.stdout.trim();
  const context = await browser.newContext({ viewport: { width: 1024, height: 800 } });
  const page = await context.newPage();
  await page.goto(address);
  await waitForState(page, 'ended', 60000);
  const windowEnd = readFileSync(join(scratch, 'game.png')).toString('base64');
  const differing = await page.evaluate(async (base64) => {
    const image = new Image();
    image.src = 'data:image/png;base64,' + base64;
    await image.decode();
    const c = document.createElement('canvas');
    c.width = image.width;
    c.height = image.height;
    const g = c.getContext('2d');
    g.drawImage(image, 0, 0);
    const want = g.getImageData(0, 0, c.width, c.height).data;
    const screen = document.getElementById('screen');
    const got = screen.getContext('2d').getImageData(0, 0, screen.width, screen.height).data;
    if (got.length !== want.length) return `sizes ${got.length} and ${want.length}`;
    let count = 0;
    for (let i = 0; i < got.length; i += 4)
      if (got[i] !== want[i] || got[i + 1] !== want[i + 1] || got[i + 2] !== want[i + 2]) ++count;
    return count;
  }, windowEnd);
  assert.equal(differing, 0, `the page's end screen differs from the window's in ${differing} pixels`);
  await context.close();
});
