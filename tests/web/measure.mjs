// Figures of the web page (docs/performance.md): the site's sizes, page
// load to the first menu frame, CPU of all the browser's processes in the
// menu and in a game at several speeds, and key press to canvas change.
//   node measure.mjs --site build-web/site [--seconds 5] [--speeds 32000,5000,1]
import { spawn } from 'node:child_process';
import { readFileSync, readdirSync } from 'node:fs';
import { gzipSync } from 'node:zlib';
import { join, resolve, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { headlessShell } from './lib/harness.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const option = (name, fallback) => {
  const at = process.argv.indexOf(name);
  return at > 0 ? process.argv[at + 1] : fallback;
};
const site = resolve(option('--site', join(here, '../../build-web/site')));
const seconds = Number(option('--seconds', '5'));
const speeds = option('--speeds', '32000,5000,1').split(',').map(Number);
const browserPath = headlessShell();
const ticksPerSecond = 100;  // USER_HZ of /proc/PID/stat

for (const name of readdirSync(site).sort()) {
  const data = readFileSync(join(site, name));
  console.log(`size ${name}: ${data.length} bytes, gzip -9 ${gzipSync(data, { level: 9 }).length}`);
}

const server = spawn(process.execPath, [join(here, '../../hosts/web/serve.mjs'), site, '0'],
  { stdio: ['ignore', 'pipe', 'inherit'] });
const origin = await new Promise((ok) => server.stdout.once('data', (d) => ok(String(d).trim().replace(/\/$/, ''))));
const browser = await chromium.launch({ executablePath: browserPath,
  args: ['--autoplay-policy=no-user-gesture-required'] });

// The browser's processes: every descendant of this one but the server.
function descendants(pid) {
  const children = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      const parent = Number(fields[1]);
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push(Number(entry));
    } catch { /* ended meanwhile */ }
  }
  const out = [];
  const walk = (p) => { for (const c of children.get(p) || []) { out.push(c); walk(c); } };
  walk(pid);
  return out.filter((p) => p !== server.pid);
}
function cpuTicks(pids) {
  let total = 0;
  for (const pid of pids) {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      total += Number(fields[11]) + Number(fields[12]);
    } catch { /* ended meanwhile */ }
  }
  return total;
}
function processKind(pid) {
  try {
    const line = readFileSync(`/proc/${pid}/cmdline`, 'utf8');
    const type = /--type=([a-z-]+)/.exec(line);
    const service = /--utility-sub-type=([a-zA-Z.]+)/.exec(line);
    return type ? type[1] + (service ? ':' + service[1].split('.').pop() : '') : 'browser';
  } catch { return '?'; }
}
// The CPU share of the browser's processes over the sample, in % of one
// core, in all and by kind of process.
async function cpuShare() {
  const pids = descendants(process.pid);
  const before = new Map(pids.map((p) => [p, cpuTicks([p])]));
  const started = Date.now();
  await new Promise((ok) => setTimeout(ok, seconds * 1000));
  const elapsed = (Date.now() - started) / 1000;
  const share = (ticks) => (100 * ticks / ticksPerSecond / elapsed);
  const kinds = new Map();
  let total = 0;
  for (const p of pids) {
    const used = cpuTicks([p]) - before.get(p);
    total += used;
    const kind = processKind(p);
    kinds.set(kind, (kinds.get(kind) || 0) + used);
  }
  const parts = [...kinds].filter(([, t]) => t > 0).map(([k, t]) => `${k} ${share(t).toFixed(1)}`);
  return `${share(total).toFixed(2)}% (${parts.join(', ')})`;
}

// The marker under the menu's speed ruler that goes with a delay_count on
// its ladder: mark 1 at 32000, one more for each rung faster (1000 apart
// down to 1000, then 100, 10 and 1 apart), 59 at 1.
function speedMark(delay) {
  let rung = 32000;
  let mark = 1;
  while (rung > delay) {
    rung -= rung > 1000 ? 1000 : rung > 100 ? 100 : rung > 10 ? 10 : 1;
    ++mark;
  }
  if (rung !== delay) throw new Error(`${delay} is not on the speed ladder`);
  return mark;
}

// CONFIG.BOT's six bytes: delay_count, palette, speed mark.
function settingsHex(speed) {
  const b = Buffer.alloc(6);
  b.writeInt16LE(speed, 0);
  b.writeInt16LE(2, 2);
  b.writeInt16LE(speedMark(speed), 4);
  return b.toString('hex');
}

for (const speed of speeds) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 900 } });
  await context.addInitScript((hex) => localStorage.setItem('botling-nim/CONFIG.BOT', hex), settingsHex(speed));
  const page = await context.newPage();
  // The first menu frame: the frame in which the menu's first line shows.
  await page.addInitScript(() => {
    const watch = setInterval(() => {
      if (!window.botnimPage) return;
      clearInterval(watch);
      const say = botnimPage.say;
      botnimPage.say = (row, line) => {
        if (line.includes('Play Botling Nim') && !window.menuAt) window.menuAt = performance.now();
        say(row, line);
      };
    }, 0);
  });
  await page.goto(`${origin}/index.html`);
  await page.waitForFunction(() => window.menuAt, null, { timeout: 30000 });
  const firstMenu = await page.evaluate(() => window.menuAt);
  await page.waitForTimeout(1000);
  const menuCpu = await cpuShare();

  // Key press to canvas change: the palette key, watched at a pixel of colour 3.
  const latencies = [];
  for (let i = 0; i < 4; ++i) {
    await page.evaluate(() => {
      const c = document.getElementById('screen').getContext('2d').getImageData(0, 0, 320, 200).data;
      // A bright pixel of the frame around the screen, which never moves.
      let at = -1;
      for (let p = 0; p < 320 * 8 && at < 0; ++p) if (c[p * 4] + c[p * 4 + 1] + c[p * 4 + 2] > 200) at = p;
      window.probe = { at, rgb: [c[at * 4], c[at * 4 + 1], c[at * 4 + 2]], changedAt: 0 };
      const draw = botnimPage.draw;
      botnimPage.draw = (ptr, ...rect) => {
        draw(ptr, ...rect);
        const q = ptr + window.probe.at * 4;
        const [r, g, b] = window.probe.rgb;
        if (!window.probe.changedAt && (HEAPU8[q] !== r || HEAPU8[q + 1] !== g || HEAPU8[q + 2] !== b))
          window.probe.changedAt = performance.now();
      };
      window.addEventListener('keydown', () => { window.probe.pressedAt = performance.now(); }, { capture: true, once: true });
    });
    await page.keyboard.press('6');
    await page.waitForFunction(() => window.probe.changedAt, null, { timeout: 10000 });
    latencies.push(await page.evaluate(() => window.probe.changedAt - window.probe.pressedAt));
    await page.waitForTimeout(300);
  }
  // A game, waiting for Player 1's move while the figures animate.
  await page.keyboard.press('Enter');
  await page.waitForTimeout(3000);
  const gameCpu = await cpuShare();
  const sound = await page.evaluate(() => botnimPage.soundReport());
  console.log(`speed ${speed}: first menu frame ${firstMenu.toFixed(0)} ms after navigation, ` +
    `CPU menu ${menuCpu}, game ${gameCpu}, key to canvas ${latencies.map((l) => l.toFixed(0)).join('/')} ms, ` +
    `sound underruns ${sound.underruns}`);
  await context.close();
}

// The browser alone, an empty page, for comparison.
{
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.goto('about:blank');
  await page.waitForTimeout(1000);
  console.log(`an empty page: CPU ${await cpuShare()}`);
  await context.close();
}
await browser.close();
server.kill();
