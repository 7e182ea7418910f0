// The page as a player meets it: Debian's chromium with a real window on an
// X server of the test's own, without a GPU, driven by trusted input
// (Playwright's keyboard and touch, and real X key events from xdotool
// where the browser's own handling of a key is the point).
//   node --test headed_test.mjs   (settings: see lib/harness.mjs)
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { cpSync, mkdtempSync, readFileSync, renameSync, rmSync, writeFileSync } from 'node:fs';
import { execFileSync, spawnSync } from 'node:child_process';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';
import { decodePng, headedChromium, litPixels, native, quietFlags, site, startServer, startX, xTool }
  from './lib/harness.mjs';

const TEST_HOST = 'botnim.test';  // a name that is not localhost: an insecure origin
let x;
let server;
let browser;
const scratch = mkdtempSync(join(tmpdir(), 'botnim-headed-'));

// The browser without its GPU process (this machine has no GPU) or, with
// `asPlayers`, as a player starts it: on a machine without a GPU it then
// composites with its software GL, where a low-latency canvas can stay
// black.
function launch(extraArgs = [], asPlayers = false) {
  return chromium.launch({
    executablePath: headedChromium(),
    headless: false,
    args: [...(asPlayers ? [] : ['--disable-gpu']), ...quietFlags,
      '--autoplay-policy=no-user-gesture-required', ...extraArgs],
    env: { ...process.env, DISPLAY: x.display },
  });
}

before(async () => {
  x = await startX();
  server = await startServer(undefined, ['--name', TEST_HOST]);
  browser = await launch([`--host-resolver-rules=MAP ${TEST_HOST} 127.0.0.1`]);
});

after(async () => {
  if (browser) await browser.close();
  if (server) await server.stop();
  if (x) await x.stop();
  rmSync(scratch, { recursive: true, force: true });
});

// A page of the site in a context of its own. `problems` gathers what no
// page should ever show: uncaught errors, failed requests, policy
// violations.
async function openPage(url, contextOptions = {}, inContext = null) {
  const context = inContext ||
    await browser.newContext({ viewport: { width: 1024, height: 800 }, ...contextOptions });
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (error) => problems.push(`error: ${error.message}`));
  page.on('response', (response) => {
    if (response.status() >= 400) problems.push(`${response.status()} ${response.url()}`);
  });
  await page.addInitScript(() => {
    document.addEventListener('securitypolicyviolation',
      (event) => console.error(`policy violation: ${event.violatedDirective} ${event.blockedURI}`));
  });
  page.on('console', (m) => { if (m.text().startsWith('policy violation')) problems.push(m.text()); });
  await page.goto(url);
  return { context, page, problems };
}

const waitForState = (page, state, timeout = 30000) =>
  page.waitForFunction((s) => document.body.dataset.state === s, state, { timeout });
const waitForLine = (page, text, timeout = 30000) =>
  page.waitForFunction((t) => Array.from(document.querySelectorAll('#said p'))
    .some((p) => p.textContent.includes(t)), text, { timeout });
const waitForMenu = async (page) => {
  await waitForState(page, 'running');
  await waitForLine(page, 'Play Botling Nim');
};

// Records, after the page's own handler, whether each key press was kept
// from the browser.
const recordKeys = (page) => page.evaluate(() => {
  window.keysSeen = [];
  window.addEventListener('keydown', (event) =>
    window.keysSeen.push({ code: event.code, prevented: event.defaultPrevented }));
});

async function pageTargets() {
  const session = await browser.newBrowserCDPSession();
  const { targetInfos } = await session.send('Target.getTargets');
  await session.detach();
  return targetInfos.filter((t) => t.type === 'page').map((t) => t.url);
}

test('keys the game takes are kept from the browser', async (t) => {
  await t.test('F1 and Space through X: no browser help, no scrolling at 844x390', async () => {
    const { context, page, problems } = await openPage(`${server.origin}/index.html`,
      { viewport: { width: 844, height: 390 } });
    await waitForMenu(page);
    await recordKeys(page);
    const pagesBefore = await pageTargets();
    const window = xTool(x.display, 'xdotool', ['search', '--sync', '--onlyvisible', '--name', 'Botling Nim'])
      .trim().split('\n')[0];
    // F1 shows the game's help page; Space goes back to the menu; the arrow
    // and Page Down are keys the program reads too.
    for (const key of ['F1', 'space', 'Down', 'Next']) {
      xTool(x.display, 'xdotool', ['windowfocus', '--sync', window, 'key', key]);
      await page.waitForTimeout(400);
    }
    await page.waitForFunction(() => window.keysSeen.length >= 4, null, { timeout: 5000 });
    await page.waitForTimeout(1000);  // time for a help tab to open
    assert.deepEqual(await page.evaluate(() => window.keysSeen), [
      { code: 'F1', prevented: true }, { code: 'Space', prevented: true },
      { code: 'ArrowDown', prevented: true }, { code: 'PageDown', prevented: true }]);
    assert.deepEqual(await pageTargets(), pagesBefore, 'the browser opened a page of its own');
    assert.equal(await page.evaluate(() => window.scrollY), 0);
    assert.deepEqual(problems, []);
    await context.close();
  });

  await t.test('Alt+Enter toggles full screen', async () => {
    const { context, page, problems } = await openPage(`${server.origin}/index.html`);
    await waitForMenu(page);
    await page.keyboard.press('Alt+Enter');
    await page.waitForFunction(() => document.fullscreenElement?.id === 'game', null, { timeout: 5000 });
    await page.keyboard.press('Alt+Enter');
    await page.waitForFunction(() => document.fullscreenElement === null, null, { timeout: 5000 });
    assert.deepEqual(problems, []);
    await context.close();
  });

  await t.test('Tab reaches the page\'s buttons and no on-screen game key', async () => {
    const { context, page } = await openPage(`${server.origin}/index.html`);
    await waitForMenu(page);
    const focused = [];
    for (let i = 0; i < 7; ++i) {
      await page.keyboard.press('Tab');
      focused.push(await page.evaluate(() => document.activeElement.id || document.activeElement.tagName));
    }
    assert.deepEqual(focused, ['mute', 'volume', 'speaker', 'shot', 'full', 'share', 'BODY']);
    await context.close();
  });
});

// What a screen reader is given: every line the live region ever holds, in
// order, against what botnim-replay --speech writes for the same keys.
test('the live region says what botnim-replay --speech says, line for line', async (t) => {
  const cases = [
    { name: 'a whole game with a refused move, and the quit',
      keys: 'ENTER 1 7 3 7 2 5 3 3 SPACE 2', seed: 1234 },
    { name: 'against the computer, which repeats the move before it',
      keys: '4 ENTER 2 1 wait:6000', seed: 3 },
    { name: 'the menu, the speed and the help page', keys: '4 5 + + - F1 wait:500 ESC wait:500', seed: 5 },
  ];
  for (const c of cases) {
    await t.test(c.name, async () => {
      const dir = mkdtempSync(join(scratch, 'speech-'));
      cpSync(join(site, '../game-files'), dir, { recursive: true });
      const transcript = join(dir, 'speech.txt');
      const replay = spawnSync(join(native, 'botnim-replay'),
        ['--dir', dir, '--keys', c.keys, '--seed', String(c.seed), '--speech', transcript],
        { encoding: 'utf8' });
      assert.equal(replay.status, 0, replay.stderr);
      const expected = readFileSync(transcript, 'utf8').trim().split('\n')
        .map((line) => line.slice(line.indexOf(' ') + 1));

      const context = await browser.newContext({ viewport: { width: 1024, height: 800 } });
      const page = await context.newPage();
      await page.addInitScript(() => {
        window.allSaid = [];
        new MutationObserver((records) => {
          for (const record of records) {
            if (record.target.id !== 'said') continue;
            for (const node of record.addedNodes) window.allSaid.push(node.textContent);
          }
        }).observe(document, { childList: true, subtree: true });
      });
      await page.goto(`${server.origin}/index.html?keys=${encodeURIComponent(c.keys)}&seed=${c.seed}&fast=1`);
      await waitForState(page, 'ended', 120000);
      const said = await page.evaluate(() => window.allSaid);
      assert.deepEqual(said, expected);
      assert.ok(expected.length > 10, `only ${expected.length} lines`);
      await context.close();
    });
  }
});

test('20 loads, each in a freshly started browser, show the screen within 2 s and still once on the low-latency canvas', async () => {
  const LOADS = 20;
  // Four browsers starting at once on a machine of two cores take longer
  // than the 2 s to start than to show anything: fewer at a time there.
  const AT_ONCE = Number(execFileSync('nproc')) >= 8 ? 4 : 2;
  const results = [];
  const load = async () => {
    const fresh = await launch([], true);
    try {
      const page = await fresh.newPage({ viewport: { width: 800, height: 700 } });
      await page.goto(`${server.origin}/index.html`);
      // The 2 s run from when the program is running (its first frame is
      // drawn at once), so a slow machine's start-up is not taken for a
      // screen that stays black.
      await page.waitForFunction(() => document.body.dataset.state === 'running', null,
        { timeout: 20000 });
      const started = Date.now();
      const clip = await page.evaluate(() => {
        const r = document.getElementById('screen').getBoundingClientRect();
        return { x: r.x, y: r.y, width: r.width, height: r.height };
      });
      // What the browser shows of the canvas, not the canvas's own pixels.
      const showing = async () => {
        // A browser that has shown no frame yet cannot be captured.
        const shot = await page.screenshot({ clip }).catch(() => null);
        const shown = shot && decodePng(shot);
        return Boolean(shown && litPixels(shown) > shown.width * shown.height / 50);
      };
      let ms = null;
      while (ms === null && Date.now() - started <= 2000) {
        if (await showing()) ms = Date.now() - started;
        else await page.waitForTimeout(100);
      }
      if (ms === null) return null;
      // The page moves the screen to a low-latency canvas after its first
      // frame; that one must show too, a while after it took over.
      await page.waitForFunction(() => document.getElementById('screen').getContext('2d')
        .getContextAttributes().desynchronized, null, { timeout: 5000 });
      await page.waitForTimeout(1000);
      return await showing() ? ms : null;
    } finally {
      await fresh.close();
    }
  };
  for (let i = 0; i < LOADS; i += AT_ONCE)
    results.push(...await Promise.all(Array.from({ length: AT_ONCE }, load)));
  const black = results.filter((ms) => ms === null).length;
  assert.equal(black, 0, `${black} of ${LOADS} loads stayed black (ms to the screen: ${results.join(', ')})`);
});

test('full screen on a phone shows the screen and every on-screen key', async () => {
  const { context, page, problems } = await openPage(`${server.origin}/index.html`,
    { viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true });
  await waitForMenu(page);
  await page.tap('#full');
  await page.waitForFunction(() => document.fullscreenElement?.id === 'game', null, { timeout: 5000 });
  await page.waitForTimeout(300);  // the new layout
  const hidden = await page.evaluate(() => {
    const missing = [];
    for (const element of document.querySelectorAll('#screen, #keys button, #tools button')) {
      const r = element.getBoundingClientRect();
      const hit = document.elementFromPoint(r.x + r.width / 2, r.y + r.height / 2);
      if (!(hit && element.contains(hit))) missing.push(element.textContent || element.id);
    }
    return missing;
  });
  assert.deepEqual(hidden, []);
  // And they work there: the palette key, tapped.
  await page.tap('#keys button[data-key="6"]');
  await waitForLine(page, 'Set palette:  Number 3');
  assert.deepEqual(problems, []);
  await context.close();
});

test('the first key reaches the game whatever the sound can do', async (t) => {
  const port = new URL(server.origin).port;
  const cases = [
    {
      name: 'an insecure origin (no AudioWorklet): the sound plays on the page\'s thread',
      url: `http://${TEST_HOST}:${port}/index.html`,
      check: async (page) => {
        assert.equal(await page.evaluate(() => window.isSecureContext), false);
        await page.waitForFunction(() => botnimPage.audioRunning(), null, { timeout: 5000 });
      },
    },
    {
      name: 'a browser without Web Audio: silent, with a one-line note',
      url: `${server.origin}/index.html`,
      before: () => { delete window.AudioContext; delete window.webkitAudioContext; },
      check: async (page) => {
        const note = await page.textContent('#message');
        assert.match(note, /^No sound \(.*\): the game plays silently\.$/);
        assert.equal(await page.isVisible('#message'), true);
      },
    },
  ];
  for (const c of cases) {
    await t.test(c.name, async () => {
      const context = await browser.newContext({ viewport: { width: 1024, height: 800 } });
      if (c.before) await context.addInitScript(c.before);
      const { page, problems } = await openPage(c.url, {}, context);
      await waitForMenu(page);
      await page.keyboard.press('6');
      await waitForLine(page, 'Set palette:  Number 3');
      await c.check(page);
      assert.deepEqual(problems, []);
      await context.close();
    });
  }
});

test('the site installs, updates online and plays offline', async () => {
  // A copy of the site, changed and taken offline below.
  const copy = join(scratch, 'site');
  cpSync(site, copy, { recursive: true });
  const own = await startServer(copy);
  try {
    // Installing needs a profile of its own: an incognito context never
    // installs.
    const context = await chromium.launchPersistentContext(join(scratch, 'profile'), {
      executablePath: headedChromium(),
      headless: false,
      viewport: { width: 1024, height: 800 },
      args: ['--disable-gpu', ...quietFlags],
      env: { ...process.env, DISPLAY: x.display },
    });
    const { page, problems } = await openPage(`${own.origin}/index.html`, {}, context);
    await waitForMenu(page);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 10000 });
    const cdp = await context.newCDPSession(page);
    assert.deepEqual((await cdp.send('Page.getInstallabilityErrors')).installabilityErrors, []);

    // A rebuilt page: two online reloads serve it.
    const index = join(copy, 'index.html');
    const changed = readFileSync(index, 'utf8').replace('<head>', '<head>\n<meta name="botnim-build" content="changed">');
    writeFileSync(index + '.new', changed);
    renameSync(index + '.new', index);
    await page.reload();
    await page.reload();
    await waitForMenu(page);
    const build = () => page.evaluate(() => document.querySelector('meta[name="botnim-build"]')?.content);
    assert.equal(await build(), 'changed');

    // The server gone: the page comes back from what was kept.
    await own.stop();
    await page.reload();
    await waitForMenu(page);
    assert.equal(await build(), 'changed');
    assert.deepEqual(problems, []);
    await context.close();
  } finally {
    await own.stop();
  }
});
