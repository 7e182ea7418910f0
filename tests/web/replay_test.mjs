// Game links in the page's replay player (Debian's chromium-headless-shell,
// driven by playwright-core): a link that botnim-replay --link makes plays
// to the runner's end screen and trace; a seek anywhere shows the runner's
// screen at that moment; the slowest and the fastest speed end on the same
// screen; stepping through the keys and taking over; and damaged or foreign
// links each end in a clear error. No page may see a security-policy
// violation or an uncaught error.
//   node --test replay_test.mjs (BOTNIM_SITE, BOTNIM_NATIVE: see lib/harness.mjs)
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, writeFileSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createRequire } from 'node:module';
import { chromium } from 'playwright-core';
import { native, headlessShell, startServer } from './lib/harness.mjs';
import { canvasPixels, pngPixels, differingPixels, waitForLine, waitForState } from './lib/page.mjs';

const scratch = mkdtempSync(join(tmpdir(), 'botnim-replay-'));
const replay = join(native, 'botnim-replay');
const gameDir = join(native, 'play');
// The shipped settings, as a recording names them: every run here reads
// these, whatever the game directory holds.
const SETTINGS = 'settings:881302001c00';

let server;
let browser;

before(async () => {
  server = await startServer();
  browser = await chromium.launch({ executablePath: headlessShell(),
    args: ['--autoplay-policy=no-user-gesture-required'] });
});

after(async () => {
  if (browser) await browser.close();
  if (server) await server.stop();
  rmSync(scratch, { recursive: true, force: true });
});

let files = 0;
// Runs botnim-replay with a key script in a file; gives its stdout.
function runner(script, args) {
  const keys = join(scratch, `game-${++files}.keys`);
  writeFileSync(keys, script);
  const result = spawnSync(replay, ['--dir', gameDir, '--keys-file', keys, ...args], { encoding: 'utf8' });
  assert.equal(result.status, 0, `botnim-replay ${args.join(' ')}: ${result.stderr}`);
  return result.stdout;
}
// The page's address of a game, as botnim-replay --link makes it.
const linkOf = (script) => runner(script, ['--link', `${server.origin}/index.html`]).trim();

async function openPage(address) {
  const context = await browser.newContext({ viewport: { width: 1024, height: 800 } });
  await context.addInitScript(() => {
    window.policyViolations = [];
    document.addEventListener('securitypolicyviolation',
      (event) => window.policyViolations.push(`${event.violatedDirective} ${event.blockedURI}`));
  });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(address);
  return { context, page, errors };
}
async function closePage({ context, page, errors }) {
  assert.deepEqual(await page.evaluate(() => window.policyViolations), []);
  assert.deepEqual(errors, []);
  await context.close();
}

const timelineKnown = (page) => page.waitForFunction(() => window.botnimReplay &&
  document.getElementById('replay-timeline') !== null, null, { timeout: 30000 });
// Where the replay stands, once it has come to stand after `serial`.
async function standsAfter(page, serial) {
  await page.waitForFunction((s) => botnimReplay.stood.serial > s && botnimReplay.stood.paused,
    serial, { timeout: 30000 });
  return page.evaluate(() => botnimReplay.stood);
}
// Seeks to `ms` paused; gives where it came to stand.
async function seekPaused(page, ms) {
  if (!(await page.evaluate(() => botnimReplay.stood.paused))) {
    const serial = await page.evaluate(() => { botnimReplay.setPlaying(false); return botnimReplay.stood.serial; });
    await standsAfter(page, serial);
  }
  const serial = await page.evaluate((at) => { botnimReplay.seek(at); return botnimReplay.stood.serial; }, ms);
  return standsAfter(page, serial);
}
// Pixels of the canvas that differ from a PNG's, counted in the page.
const differingFromPng = (page, png) => page.evaluate(async (base64) => {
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
  if (got.length !== want.length) return -1;
  let count = 0;
  for (let i = 0; i < got.length; i += 4)
    if (got[i] !== want[i] || got[i + 1] !== want[i + 1] || got[i + 2] !== want[i + 2]) ++count;
  return count;
}, png.toString('base64'));

const games = [
  // A whole game, won, and the quit.
  `# seed 1\n${SETTINGS}\nwait:300 ENTER wait:400 1 wait:300 7 wait:500 2 wait:300 5 wait:400 3 ` +
    'wait:300 3 wait:1500 SPACE wait:300 2',
  // Against the computer, who starts.
  `# seed 77\n${SETTINGS}\n4 wait:200 3 wait:200 ENTER wait:4000 2 wait:300 3 wait:3000`,
  // Palette and speed, then a game cancelled.
  `# seed 4242\n${SETTINGS}\n6 + + wait:500 ENTER wait:600 1 wait:300 2 wait:800 ESC wait:1000 SPACE wait:500`,
  // The help page, then a refused move.
  `# seed 9\n${SETTINGS}\nF1 wait:1500 SPACE wait:300 ENTER wait:500 3 wait:300 7 wait:900 3 wait:300 3 wait:2000`,
  // A game of the real clock's kind: a seed beyond 16 bits, no settings file.
  '# seed 4000000000\nsettings:none\nwait:200 ENTER 2 5 wait:1000 1 1 wait:2500',
];

test('a link of the runner\'s plays to the runner\'s end screen and trace', async () => {
  const script = games[0];
  const address = linkOf(script);
  assert.match(address, /\/index\.html#game=1\.[A-Za-z0-9_-]+$/);
  assert.ok(address.length < 300, `a whole game is a short link (${address.length} characters)`);
  const endPng = join(scratch, 'end-0.png');
  const trace = join(scratch, 'trace-0.txt');
  runner(script, ['--png', endPng, '--trace', trace]);
  const opened = await openPage(address);
  const { page } = opened;
  await timelineKnown(page);
  await waitForState(page, 'ended', 60000);
  assert.match(await page.textContent('#message'), /The replay has reached the end of the game/);
  assert.equal(differingPixels(await canvasPixels(page), await pngPixels(page, readFileSync(endPng))), 0);
  const pageTrace = await page.evaluate(() => FS.readFile('/run/trace.txt', { encoding: 'utf8' }));
  assert.equal(pageTrace, readFileSync(trace, 'utf8'));
  await closePage(opened);
});

test('a seek to any moment shows the runner\'s screen there', async () => {
  let random = 20270103;
  const next = (n) => { random = (random * 1103515245 + 12345) % 2147483648; return random % n; };
  const seekTimes = [];
  for (const [g, script] of games.entries()) {
    const opened = await openPage(linkOf(script));
    const { page } = opened;
    await timelineKnown(page);
    const end = await page.evaluate(() => botnimReplay.end);
    const moments = Array.from({ length: 20 }, () => next(Math.floor(end)));
    const snaps = moments.map((ms, i) => [ms, join(scratch, `snap-${g}-${i}.png`)]);
    runner(script, snaps.flatMap(([ms, file]) => ['--snap', `${ms}:${file}`]));
    for (const [ms, file] of snaps) {
      const stood = await seekPaused(page, ms);
      assert.ok(stood.ms >= ms && stood.ms < ms + 300, `game ${g}: sought ${ms}, stands at ${stood.ms}`);
      seekTimes.push(stood.seekMs);
      const differing = await differingFromPng(page, readFileSync(file));
      assert.equal(differing, 0, `game ${g} at ${ms} ms: ${differing} pixels differ`);
    }
    await closePage(opened);
  }
  seekTimes.sort((a, b) => a - b);
  console.log(`seeks: median ${seekTimes[seekTimes.length >> 1].toFixed(1)} ms, ` +
    `longest ${seekTimes[seekTimes.length - 1].toFixed(1)} ms (${seekTimes.length} seeks)`);
});

test('at a quarter of the pace and at eight times it the replay ends on the same screen', async () => {
  // A short stretch of a game, so that a quarter of its pace is soon over.
  const script = `# seed 5\n${SETTINGS}\nwait:200 ENTER wait:300 1 wait:200 3 wait:1200`;
  const endPng = join(scratch, 'end-speeds.png');
  runner(script, ['--png', endPng]);
  const want = readFileSync(endPng);
  const took = {};
  for (const rate of [0.25, 8]) {
    const opened = await openPage(linkOf(script));
    const { page } = opened;
    await timelineKnown(page);
    const started = Date.now();
    await page.evaluate((r) => { botnimReplay.setSpeed(r); botnimReplay.seek(0); }, rate);
    await waitForState(page, 'ended', 60000);
    took[rate] = Date.now() - started;
    const end = await page.evaluate(() => botnimReplay.end);
    assert.equal(differingPixels(await canvasPixels(page), await pngPixels(page, want)), 0, `at ${rate}x`);
    if (rate === 0.25) assert.ok(took[rate] > 3 * end, `a quarter of the pace: ${took[rate]} ms for ${end} ms of play`);
    await closePage(opened);
  }
  assert.ok(took[8] * 8 < took[0.25], `eight times the pace took ${took[8]} ms, a quarter ${took[0.25]} ms`);
});

test('the keys are stepped through with the buttons, and the player takes over with keys', async () => {
  const opened = await openPage(linkOf(games[0]));
  const { page } = opened;
  await timelineKnown(page);
  const keys = await page.evaluate(() => botnimReplay.keys);
  assert.equal(keys.length, 9);
  await page.click('#replay-play');  // pause
  await page.waitForFunction(() => botnimReplay.stood.paused);
  await page.evaluate(() => botnimReplay.seek(0));
  await page.waitForFunction(() => botnimReplay.stood.ms < 100 && botnimReplay.stood.paused);
  const step = async (button) => {
    const serial = await page.evaluate(() => botnimReplay.stood.serial);
    await page.click(button);
    return standsAfter(page, serial);
  };
  // Forward key by key (the run goes on), then back one (the run starts
  // again): each time the screen as the key arrived, the same both ways.
  const screens = [];
  for (let i = 0; i < 4; ++i) {
    const stood = await step('#replay-next');
    assert.equal(stood.ms, keys[i], `next: key ${i + 1}`);
    screens.push(await canvasPixels(page));
  }
  const back = await step('#replay-back');
  assert.equal(back.ms, keys[2], 'back: key 3');
  assert.equal(differingPixels(await canvasPixels(page), screens[2]), 0, 'key 3 after stepping back');
  // The timeline names where it stands, for screen readers too.
  const valueText = await page.getAttribute('#replay-timeline', 'aria-valuetext');
  assert.match(valueText, /key 3 of 9/);
  assert.ok((await page.textContent('#replay-where')).startsWith(valueText));
  // The slider goes to a key with the arrow keys.
  await page.focus('#replay-timeline');
  const serial = await page.evaluate(() => botnimReplay.stood.serial);
  await page.keyboard.press('ArrowRight');
  assert.equal((await standsAfter(page, serial)).ms, keys[3], 'the slider: key 4');
  assert.equal(differingPixels(await canvasPixels(page), screens[3]), 0, 'key 4 by the slider');
  await step('#replay-back');
  // Key 3 is the 7 of "row 1, take 7": the player takes over before it
  // and takes 5 from row 1 instead.
  await page.click('#replay-take');
  await page.waitForFunction(() => botnimReplay.takenOver);
  assert.match(await page.textContent('#replay-where'), /You took over at/);
  await page.keyboard.press('5');
  await waitForLine(page, 'Row 1: 2, Row 2: 5, Row 3: 3');
  await closePage(opened);
});

test('damaged and foreign links each end in a clear error', async () => {
  const good = new URLSearchParams(new URL(linkOf(games[0])).hash.slice(1)).get('game');
  const cases = [
    { name: 'truncated', game: good.slice(0, -3), message: 'damaged or cut short' },
    { name: 'one character changed', game: good.slice(0, 8) + (good[8] === 'A' ? 'B' : 'A') + good.slice(9),
      message: 'its check does not match' },
    { name: 'overlong', game: '1.' + 'A'.repeat(8500), message: 'too long (8502 characters, at most 8000)' },
    { name: 'a newer version', game: '2' + good.slice(1), message: 'of version 2; this page reads version 1' },
    { name: 'not a link', game: 'hello', message: 'not a game link' },
    { name: 'non-ASCII', game: good.slice(0, 6) + 'é' + good.slice(6), message: 'a byte of code 195 at character 7' },
    { name: 'a megabyte', game: '1.' + 'A'.repeat(1 << 20), message: 'The address is too long' },
    { name: 'with keys', query: '?keys=ESC', game: good, message: 'give game= alone' },
    // A whole link, but its waits pass the page's 30 minutes of play.
    { name: 'an hour of waits', game: new URLSearchParams(new URL(linkOf('wait:3600000 ESC')).hash.slice(1)).get('game'),
      message: 'at most 30 minutes' },
  ];
  for (const c of cases) {
    const opened = await openPage(`${server.origin}/index.html${c.query || ''}#game=${encodeURIComponent(c.game)}`);
    const { page } = opened;
    await waitForState(page, 'error', 20000);
    const text = await page.textContent('#message');
    assert.ok(text.includes(c.message), `${c.name}: "${text}" lacks "${c.message}"`);
    assert.equal(await page.$('#replay-timeline'), null, `${c.name}: no player`);
    await closePage(opened);
  }
});

test('the player\'s controls pass axe-core at desktop and phone sizes', async () => {
  const axeSource = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
  const address = linkOf(games[1]);
  for (const options of [{ viewport: { width: 1024, height: 800 } },
    { viewport: { width: 844, height: 390 }, hasTouch: true, isMobile: true }]) {
    const context = await browser.newContext(options);
    const page = await context.newPage();
    await page.goto(address);
    await timelineKnown(page);
    await page.evaluate(axeSource);
    const violations = await page.evaluate(async () =>
      (await window.axe.run(document, { rules: { 'label-content-name-mismatch': { enabled: true } } }))
        .violations.map((v) => `${v.id} (${v.impact}): ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`));
    assert.deepEqual(violations, [], JSON.stringify(options.viewport));
    await context.close();
  }
});

test('Share hands a phone\'s share sheet the link, and shows it where the clipboard is refused', async () => {
  const address = linkOf(games[1]);
  // A phone: a coarse pointer and the Web Share API (here a stand-in that
  // keeps what it was given).
  const phone = await browser.newContext({ viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true });
  await phone.addInitScript(() => {
    window.sharedWith = [];
    navigator.share = (data) => { window.sharedWith.push(data); return Promise.resolve(); };
  });
  const page = await phone.newPage();
  await page.goto(address);
  await timelineKnown(page);
  await page.tap('#share');
  await page.waitForFunction(() => window.sharedWith.length === 1);
  const shared = await page.evaluate(() => window.sharedWith[0]);
  assert.equal(shared.url, address, 'a replay passes on its own game');
  assert.equal(await page.inputValue('#shared-link'), address);
  await phone.close();
  // A desktop whose clipboard refuses: the link is selected in the field.
  const desktop = await browser.newContext({ viewport: { width: 1024, height: 800 } });
  await desktop.addInitScript(() => {
    Object.defineProperty(navigator, 'clipboard', { value: { writeText: () => Promise.reject(new Error('no')) } });
  });
  const other = await desktop.newPage();
  await other.goto(address);
  await timelineKnown(other);
  await other.click('#share');
  await other.waitForFunction(() => document.activeElement && document.activeElement.id === 'shared-link');
  assert.equal(await other.inputValue('#shared-link'), address);
  assert.match(await other.textContent('#shared label'), /Copy this link/);
  await desktop.close();
});
