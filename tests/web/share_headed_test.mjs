// "Share this game" as a player meets it: Debian's chromium with a real
// window on an X server of the test's own, driven by trusted input. A game
// played with the keyboard and quit, Share pressed: the link is on the
// clipboard and in the page; opened in a fresh browser context it replays
// the game to the same last screen (0 pixels different); stepping back and
// forward stands at the keys; "Play from here" hands the game over, and the
// keyboard plays on. No page may see an uncaught error or a policy violation.
//   node --test share_headed_test.mjs (BOTNIM_SITE, BOTNIM_CHROMIUM: see lib/harness.mjs)
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchHeadedChromium, startServer, startX } from './lib/harness.mjs';
import { waitForLine, waitForState } from './lib/page.mjs';

let x;
let server;
let browser;

before(async () => {
  x = await startX();
  server = await startServer();
  browser = await launchHeadedChromium(x);
});

after(async () => {
  if (browser) await browser.close();
  if (server) await server.stop();
  if (x) await x.stop();
});

async function openPage(context, address) {
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (error) => problems.push(`error: ${error.message}`));
  await page.addInitScript(() => document.addEventListener('securitypolicyviolation',
    (event) => console.error(`policy violation: ${event.violatedDirective}`)));
  page.on('console', (m) => { if (m.text().startsWith('policy violation')) problems.push(m.text()); });
  await page.goto(address);
  return { page, problems };
}

const screenOf = (page) => page.evaluate(() => {
  const c = document.getElementById('screen');
  return Array.from(c.getContext('2d').getImageData(0, 0, c.width, c.height).data);
});
function differing(a, b) {
  let count = 0;
  for (let i = 0; i < a.length; i += 4)
    if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2]) ++count;
  return count;
}
async function standsAfterClick(page, selector) {
  const serial = await page.evaluate(() => botnimReplay.stood.serial);
  await page.click(selector);
  await page.waitForFunction((s) => botnimReplay.stood.serial > s && botnimReplay.stood.paused, serial);
  return page.evaluate(() => botnimReplay.stood.ms);
}

test('a game played with keys, shared, replays in a fresh context, steps, and is taken over', async () => {
  const origin = server.origin;
  const player = await browser.newContext({ viewport: { width: 1024, height: 800 } });
  await player.grantPermissions(['clipboard-read', 'clipboard-write'], { origin });
  const { page, problems } = await openPage(player, `${origin}/index.html`);
  await waitForState(page, 'running');
  await waitForLine(page, 'Play Botling Nim');
  await page.keyboard.press('Enter');
  for (const [row, count] of [['1', '7'], ['2', '5'], ['3', '3']]) {
    await waitForLine(page, 'Which Row:  1, 2, or 3?');
    await page.keyboard.press(row);
    await waitForLine(page, `Take how many from row ${row}?`);
    await page.keyboard.press(count);
  }
  await waitForLine(page, 'Player 1 Wins!');
  await page.waitForTimeout(700);
  await page.keyboard.press('Space');
  await waitForLine(page, 'Play Botling Nim');
  await page.keyboard.press('2');
  await waitForState(page, 'ended');
  const lastScreen = await screenOf(page);

  await page.click('#share');
  await page.waitForFunction(() => document.getElementById('shared-link').value !== '');
  const address = await page.inputValue('#shared-link');
  assert.match(address, new RegExp(`^${origin}/index.html#game=1\\.[A-Za-z0-9_-]+$`));
  assert.ok(address.length < 2000, `${address.length} characters`);
  assert.equal(await page.evaluate(() => navigator.clipboard.readText()), address);
  assert.deepEqual(problems, []);

  // Someone else's browser: a fresh context, nothing of the player's.
  const friend = await browser.newContext({ viewport: { width: 1024, height: 800 } });
  const watched = await openPage(friend, address);
  const replay = watched.page;
  await waitForState(replay, 'ended', 60000);
  assert.equal(differing(await screenOf(replay), lastScreen), 0, 'the replay ends on the game\'s last screen');

  // Back and forward through the keys.
  const keys = await replay.evaluate(() => botnimReplay.keys);
  assert.equal(keys.length, 9, 'Enter, three moves of two keys, Space and 2');
  await replay.evaluate(() => { botnimReplay.setPlaying(false); botnimReplay.seek(botnimReplay.keys[5]); });
  await replay.waitForFunction(() => botnimReplay.stood.serial > 0 && botnimReplay.stood.paused &&
    botnimReplay.stood.ms === botnimReplay.keys[5]);
  assert.equal(await standsAfterClick(replay, '#replay-back'), keys[4]);
  const atKey5 = await screenOf(replay);
  assert.equal(await standsAfterClick(replay, '#replay-back'), keys[3]);
  assert.equal(await standsAfterClick(replay, '#replay-next'), keys[4]);
  assert.equal(differing(await screenOf(replay), atKey5), 0, 'key 5 again, the same screen');
  // Key 5 is the 5 of "row 2, take 5": play from here and take 4 instead.
  await replay.click('#replay-take');
  await replay.waitForFunction(() => botnimReplay.takenOver);
  await replay.keyboard.press('4');
  await waitForLine(replay, 'Row 1: 0, Row 2: 1, Row 3: 3');
  assert.deepEqual(watched.problems, []);
  await friend.close();
  await player.close();
});
