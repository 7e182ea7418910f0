// The program's side of the page in a real browser (Debian's
// chromium-headless-shell, driven by playwright-core): runs that end (a
// quit and Play again, a finished script, refused and failed runs), the
// read-aloud region, the one-file build opened from disk, and the test
// server's refusals. No test may see a security-policy violation.
//   node --test program_test.mjs (BOTNIM_SITE, BOTNIM_NATIVE: see lib/harness.mjs)
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, mkdirSync, writeFileSync, readFileSync, cpSync, rmSync } from 'node:fs';
import { request } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { chromium } from 'playwright-core';
import { site, native, headlessShell, startServer } from './lib/harness.mjs';
import { canvasPixels, pngPixels, differingPixels, readAloud, waitForLine, waitForState } from './lib/page.mjs';

const oneFile = join(site, '../botling-nim.html');
const scratch = mkdtempSync(join(tmpdir(), 'botnim-program-'));

const servers = [];
let origin;
let browser;

before(async () => {
  const server = await startServer();
  servers.push(server);
  origin = server.origin;
  browser = await chromium.launch({ executablePath: headlessShell(),
    args: ['--autoplay-policy=no-user-gesture-required'] });
});

after(async () => {
  if (browser) await browser.close();
  for (const server of servers) await server.stop();
  rmSync(scratch, { recursive: true, force: true });
});

// Every page counts the policy's violations; each test ends by checking.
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
  await page.goto(address.startsWith('file:') ? address : `${origin}/index.html${address}`);
  return { context, page, errors };
}
async function closePage({ context, page }) {
  assert.deepEqual(await page.evaluate(() => window.policyViolations), []);
  await context.close();
}

const messageText = (page) => page.textContent('#message');


async function playGame(page) {
  await page.keyboard.press('Enter');
  for (const [row, count] of [['1', '7'], ['2', '5'], ['3', '3']]) {
    await waitForLine(page, 'Which Row:  1, 2, or 3?');
    await page.keyboard.press(row);
    await waitForLine(page, `Take how many from row ${row}?`);
    await page.keyboard.press(count);
  }
  await waitForLine(page, 'Player 1 Wins!');
}


test('untrusted scripts are refused or stopped with a message naming why', async (t) => {
  const cases = [
    { name: 'a day of waits', query: '?keys=wait:86400000%202&fast=1', message: 'at most 30 minutes' },
    // Waits within the bound, but the program's own time takes the run past it.
    { name: 'a run that passes its 30 minutes', query: '?keys=wait:1799700%20ENTER%20wait:300&fast=1',
      message: 'the scripted run stopped after 30 minutes of play' },
    { name: 'a NUL in the script', query: '?keys=ENTER%00%202&fast=1', message: 'control character (code 0, character 6)' },
    { name: 'a line break in the seed', query: '?keys=ENTER&seed=1%0A2', message: 'seed= holds a control character' },
  ];
  for (const c of cases) {
    await t.test(c.name, async () => {
      const opened = await openPage(c.query);
      await waitForState(opened.page, 'error', 20000);
      assert.ok((await messageText(opened.page)).includes(c.message), await messageText(opened.page));
      await closePage(opened);
    });
  }
});

test('an error that escapes ends the run in the error state with a message', async () => {
  const opened = await openPage('');
  await waitForState(opened.page, 'running');
  await opened.page.evaluate(() => setTimeout(() => { throw new Error('a fault in the page'); }, 0));
  await waitForState(opened.page, 'error', 5000);
  assert.equal(await messageText(opened.page), 'Botling Nim stopped: Uncaught Error: a fault in the page');
  await closePage(opened);
});

test('after a quit the keys are off and Play again runs a new game in the page', async () => {
  const opened = await openPage('');
  const { page } = opened;
  await waitForLine(page, 'Play Botling Nim');
  await page.keyboard.press('2');
  await waitForState(page, 'ended');
  assert.ok((await messageText(page)).includes('Botling Nim has ended.'));
  assert.ok(await page.$$eval('#keys button', (keys) => keys.every((k) => k.disabled)), 'a game key is live');
  await page.keyboard.press('1');  // reaches nothing
  await page.waitForTimeout(300);
  assert.equal(await page.evaluate(() => document.body.dataset.state), 'ended');
  const loads = await page.evaluate(() => performance.getEntriesByType('navigation').length);
  await page.click('#again');
  await waitForState(page, 'running');
  await waitForLine(page, 'Play Botling Nim');
  assert.ok(await page.$$eval('#keys button', (keys) => keys.every((k) => !k.disabled)), 'a game key is off');
  const before = await page.evaluate(() => botnimPage.soundReport());
  await playGame(page);
  // The new run's shots are heard: once all the page sent is through the
  // player (the worklet reports as it plays, behind the picture), its
  // samples have reached the audio graph, the shots among them. Waited for
  // on the player's counts, not for a time: a loaded machine plays them
  // later.
  const after = await page.waitForFunction((sentBefore) => {
    const report = botnimPage.soundReport();
    return report.sent > sentBefore && report.played >= report.sent && !report.playing && report;
  }, before.sent, { timeout: 15000 }).then((handle) => handle.jsonValue());
  assert.ok(after.received > before.received, 'the second game sent no sound');
  assert.ok(after.loud > before.loud, 'the second game was silent');
  assert.equal(await page.evaluate(() => performance.getEntriesByType('navigation').length), loads, 'the page was reloaded');
  assert.deepEqual(opened.errors, []);
  await closePage(opened);
});

test('a finished scripted run says so', async () => {
  const opened = await openPage('?keys=wait:300&fast=1');
  await waitForState(opened.page, 'ended');
  assert.ok((await messageText(opened.page)).includes('The scripted run has finished.'));
  assert.ok(await opened.page.isVisible('#again'));
  await closePage(opened);
});

test('the read-aloud tells each change once, in order, from the game\'s values', async (t) => {
  await t.test('the computer\'s turn, then its move, then the board', async () => {
    const opened = await openPage('');
    const { page } = opened;
    await waitForLine(page, 'Play Botling Nim');
    await page.keyboard.press('4');  // Player Two: the computer
    await waitForLine(page, 'Player Two?:  Computer');
    await page.keyboard.press('Enter');
    await waitForLine(page, 'Which Row:  1, 2, or 3?');
    await page.keyboard.press('1');
    await waitForLine(page, 'Take how many from row 1?');
    await page.keyboard.press('7');
    await waitForLine(page, 'Row 1: 0, Row 2: 5, Row 3: 3');
    await waitForLine(page, 'Which Row:  1, 2, or 3?', 60000);  // the computer has moved
    const lines = await readAloud(page);
    const turn = lines.lastIndexOf('Computer\'s Turn');
    assert.ok(turn > 0, lines.join(' | '));
    assert.match(lines[turn + 1], /^Row [23], Take \d$/, lines.join(' | '));
    assert.match(lines[turn + 2], /^Row 1: 0, Row 2: \d, Row 3: \d$/, lines.join(' | '));
    assert.ok(!lines.some((l) => /^(Take \d|Row \d)$/.test(l)), lines.join(' | '));
    await closePage(opened);
  });
  await t.test('a refused move, why, and who is asked again', async () => {
    const opened = await openPage('');
    const { page } = opened;
    await waitForLine(page, 'Play Botling Nim');
    await page.keyboard.press('Enter');
    await waitForLine(page, 'Which Row:  1, 2, or 3?');
    await page.keyboard.press('3');
    await waitForLine(page, 'Take how many from row 3?');
    await page.keyboard.press('7');
    await waitForLine(page, 'Refused: row 3 holds 3, not 7. Player 1 again.');
    await waitForLine(page, 'Which Row:  1, 2, or 3?');
    const lines = await readAloud(page);
    const echo = lines.indexOf('Row 3, Take 7');
    assert.deepEqual(lines.slice(echo, echo + 4), ['Row 3, Take 7',
      'Refused: row 3 holds 3, not 7. Player 1 again.', 'Player 1', 'Which Row:  1, 2, or 3?'], lines.join(' | '));
    // The page's board key: read, and never passed to the game.
    await page.keyboard.press('b');
    await waitForLine(page, 'Row 1: 7, Row 2: 5, Row 3: 3');
    await closePage(opened);
  });
  await t.test('the board key on the end screen does not end it; the menu returns with one line', async () => {
    const opened = await openPage('');
    const { page } = opened;
    await waitForLine(page, 'Play Botling Nim');
    await page.keyboard.press('+');
    await waitForLine(page, 'Faster: speed ');
    await page.keyboard.press('F1');
    await waitForLine(page, 'You win if you remove the last botling');
    await page.keyboard.press('Escape');
    await waitForLine(page, 'Play Botling Nim');
    await playGame(page);
    await page.keyboard.press('b');
    await waitForLine(page, 'The board is empty.');
    await page.waitForTimeout(1000);
    let lines = await readAloud(page);
    assert.equal(lines[lines.length - 1], 'The board is empty.', 'the end screen took the board key: ' + lines.join(' | '));
    await page.keyboard.press('Enter');
    await waitForLine(page, 'Play Botling Nim');
    await page.waitForTimeout(500);
    lines = await readAloud(page);
    assert.equal(lines[lines.length - 1], '<1> Play Botling Nim', lines.join(' | '));
    assert.equal(lines.filter((l) => l === '<2> Quit Botling Nim').length, 0, 'the menu was read whole again');
    await closePage(opened);
  });
});

test('the Sound button is pressed while the sound is on, and is remembered', async () => {
  const opened = await openPage('');
  const { page } = opened;
  await waitForState(page, 'running');
  const state = () => page.$eval('#mute', (b) => [b.textContent, b.getAttribute('aria-pressed')]);
  assert.deepEqual(await state(), ['Sound: on', 'true']);
  await page.click('#mute');
  assert.deepEqual(await state(), ['Sound: off', 'false']);
  await page.reload();
  await waitForState(page, 'running');
  assert.deepEqual(await state(), ['Sound: off', 'false']);
  await closePage(opened);
});

test('storage that cannot be written is told once', async () => {
  const opened = await openPage('');
  const { page } = opened;
  await waitForState(page, 'running');
  // Fill the origin's storage to its last byte, as a full browser profile
  // has it: ever smaller pieces until not even one character fits.
  const refusal = await page.evaluate(() => {
    let last = 'never full';
    let i = 0;
    for (let size = 1 << 20; size >= 1; size >>= 1) {
      for (;;) {
        try {
          localStorage.setItem(`f${i++}`, 'x'.repeat(size));
        } catch (error) {
          last = error.name;
          break;
        }
      }
    }
    return last;
  });
  assert.equal(refusal, 'QuotaExceededError');
  await page.click('#mute');
  await page.waitForSelector('#message:not([hidden])');
  const note = await messageText(page);
  assert.match(note, /^Settings are not kept: the browser refused to store them/);
  await page.click('#mute');
  await page.evaluate(() => { document.getElementById('message').hidden = true; });
  await page.click('#mute');
  assert.equal(await page.isHidden('#message'), true, 'the note came again');
  await page.evaluate(() => localStorage.clear());
  await closePage(opened);
});

function runReplay(keys, seed) {
  const dir = join(scratch, `replay-${seed}`);
  cpSync(join(site, '../game-files'), dir, { recursive: true });
  const png = join(dir, 'end.png');
  const result = spawnSync(join(native, 'botnim-replay'),
    ['--dir', dir, '--keys', keys, '--seed', String(seed), '--png', png], { encoding: 'utf8' });
  assert.equal(result.status, 0, result.stderr);
  return readFileSync(png);
}

test('botling-nim.html opened from disk plays a scripted game to the runner\'s end screen', async () => {
  const keys = 'ENTER 1 7 2 5 3 3 wait:1000';
  const expected = runReplay(keys, 42);
  const opened = await openPage(`${pathToFileURL(oneFile)}?keys=${encodeURIComponent(keys)}&seed=42&fast=1`);
  await waitForState(opened.page, 'ended', 60000);
  assert.equal(differingPixels(await canvasPixels(opened.page), await pngPixels(opened.page, expected)), 0);
  assert.deepEqual(opened.errors, []);
  await closePage(opened);

  // And the game itself, played by keys, from the same file.
  const played = await openPage(pathToFileURL(oneFile).href);
  await waitForState(played.page, 'running');
  await waitForLine(played.page, 'Play Botling Nim');
  await playGame(played.page);
  await closePage(played);
});

test('index.html opened from disk says in one line what to open instead', async () => {
  const opened = await openPage(pathToFileURL(join(site, 'index.html')).href);
  await waitForState(opened.page, 'error', 10000);
  const text = await messageText(opened.page);
  assert.ok(text.includes('botling-nim.html') && text.includes('web server'), text);
  assert.ok(!text.includes('\n'));
  await closePage(opened);
});

// A raw request with the given Host header; gives status and headers.
function get(address, path, hostHeader) {
  const url = new URL(address);
  return new Promise((resolveResponse, reject) => {
    const req = request({ host: url.hostname, port: url.port, path, headers: { Host: hostHeader || url.host } },
      (response) => {
        response.resume();
        response.on('end', () => resolveResponse({ status: response.statusCode, headers: response.headers }));
      });
    req.on('error', reject);
    req.end();
  });
}

test('the test server keeps to its folder and its host name and sends the policy', async () => {
  // A folder beside the site whose name starts with the site's.
  const folder = join(scratch, 'site');
  mkdirSync(folder);
  writeFileSync(join(folder, 'index.html'), '<!doctype html><title>x</title>');
  mkdirSync(join(scratch, 'site-secret'));
  writeFileSync(join(scratch, 'site-secret', 'x.txt'), 'secret');
  const server = await startServer(folder);
  servers.push(server);
  const address = server.origin;
  const ok = await get(address, '/index.html');
  assert.equal(ok.status, 200);
  assert.equal(ok.headers['x-content-type-options'], 'nosniff');
  assert.match(ok.headers['content-security-policy'], /^default-src 'self'; script-src 'self' 'wasm-unsafe-eval';.*frame-ancestors 'self'$/);
  for (const path of ['/..%2fsite-secret/x.txt', '/../site-secret/x.txt', '/%2e%2e/site-secret/x.txt', '/a%00b'])
    assert.ok([403, 404].includes((await get(address, path)).status), path);
  assert.equal((await get(address, '/index.html', 'evil.example')).status, 421);
  assert.equal((await get(address, '/index.html', `evil.example:${new URL(address).port}`)).status, 421);
  assert.equal((await get(address, '/index.html', `localhost:${new URL(address).port}`)).status, 200);
});

test('an address too long for the page gets the page\'s own message, whatever its length', async (t) => {
  await t.test('20,000 characters: the page says it is too long (no bare 431 from the server)', async () => {
    const opened = await openPage(`?keys=${'1%20'.repeat(5000)}&seed=1`);
    await waitForState(opened.page, 'error', 10000);
    assert.match(await messageText(opened.page), /^The address is too long \(\d+ characters, at most 10000\)\.$/);
    await closePage(opened);
  });
  await t.test('more than the server reads: 431 with the same limit in one line', async () => {
    const url = new URL(origin);
    const answer = await new Promise((resolveAnswer, reject) => {
      const req = request({ host: url.hostname, port: url.port, path: `/index.html?keys=${'1'.repeat(70000)}` },
        (response) => {
          let body = '';
          response.setEncoding('utf8');
          response.on('data', (chunk) => { body += chunk; });
          response.on('end', () => resolveAnswer({ status: response.statusCode, body }));
        });
      req.on('error', reject);
      req.end();
    });
    assert.equal(answer.status, 431);
    assert.equal(answer.body, 'The address is too long (at most 10000 characters after the "?").\n');
  });
});

test('slow clients from one address cannot shut the others out', async () => {
  const { connect } = await import('node:net');
  const url = new URL(origin);
  // 100 connections from 127.0.0.2 that start their headers and never end
  // them (the whole loopback range is this machine's).
  const slow = [];
  const closedAt = [];
  const started = Date.now();
  for (let i = 0; i < 100; ++i) {
    const socket = connect({ host: url.hostname, port: Number(url.port), localAddress: '127.0.0.2' });
    socket.on('error', () => {});
    socket.resume();  // reads what the server says, so its end is seen
    socket.once('close', () => closedAt.push(Date.now() - started));
    socket.once('connect', () => socket.write(`GET /index.html HTTP/1.1\r\nHost: ${url.host}\r\n`));
    slow.push(socket);
  }
  await new Promise((ok) => setTimeout(ok, 1000));
  // Those beyond the address's share are closed at once; everyone else is
  // served meanwhile.
  assert.ok(closedAt.length >= 100 - 64, `only ${closedAt.length} of 100 slow connections were refused`);
  assert.equal((await get(origin, '/index.html')).status, 200);
  // And the rest are closed once their headers are 10 s late.
  const until = Date.now() + 15000;
  while (closedAt.length < 100 && Date.now() < until) await new Promise((ok) => setTimeout(ok, 200));
  for (const socket of slow) socket.destroy();
  assert.equal(closedAt.length, 100, 'slow connections were kept past their headers\' time');
  assert.ok(Math.max(...closedAt) < 13000, `the last slow connection closed after ${Math.max(...closedAt)} ms`);
});
