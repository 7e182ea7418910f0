// What the browser tests share: where the site, the native build and the
// browsers are, the test server, an X server of the tests' own, and reading
// back a PNG screenshot.
import { spawn, spawnSync } from 'node:child_process';
import { accessSync, constants, readFileSync } from 'node:fs';
import { delimiter, dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { inflateSync } from 'node:zlib';
import { chromium } from 'playwright-core';

export const here = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const root = resolve(here, '../..');

// A setting from the command line (--site DIR) or the environment
// (BOTNIM_SITE), else the fallback.
export function setting(name, fallback) {
  const at = process.argv.indexOf(`--${name}`);
  if (at > 0) return process.argv[at + 1];
  const fromEnvironment = process.env[`BOTNIM_${name.toUpperCase().replace(/-/g, '_')}`];
  return fromEnvironment || fallback;
}

export const site = resolve(setting('site', join(root, 'build-web/site')));
export const native = resolve(setting('native', join(root, 'build')));

// A program on PATH, as the shell would find it.
export function onPath(name) {
  for (const dir of (process.env.PATH || '').split(delimiter)) {
    const candidate = join(dir, name);
    try {
      accessSync(candidate, constants.X_OK);
      return candidate;
    } catch { /* not here */ }
  }
  return null;
}

function browser(settingName, program) {
  const found = setting(settingName, null) || onPath(program);
  if (!found) throw new Error(`${program} is not on PATH (or set --${settingName})`);
  return found;
}
export const headlessShell = () => browser('browser', 'chromium-headless-shell');
export const headedChromium = () => browser('chromium', 'chromium');

// Flags for a browser that should do nothing of its own accord.
export const quietFlags = ['--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync'];
// Playwright passes --no-sandbox itself; a browser started by another tool
// needs it only as root.
export const sandboxFlags = process.getuid?.() === 0 ? ['--no-sandbox'] : [];

// Debian's Chromium with a window on the X server `x` (from startX), sound
// allowed without a gesture: what the headed tests drive with real keys.
export function launchHeadedChromium(x) {
  return chromium.launch({
    executablePath: headedChromium(),
    headless: false,
    args: ['--disable-gpu', ...quietFlags, '--autoplay-policy=no-user-gesture-required'],
    env: { ...process.env, DISPLAY: x.display },
  });
}

// The site's server on a free port: { origin, process, stop() }.
export async function startServer(dir = site, extra = []) {
  const server = spawn(process.execPath, [join(root, 'hosts/web/serve.mjs'), dir, '0', ...extra],
    { stdio: ['ignore', 'pipe', 'inherit'] });
  const origin = await new Promise((ok, fail) => {
    let text = '';
    server.stdout.on('data', (data) => {
      text += data;
      const address = /http:\/\/[^\s]+/.exec(text);
      if (address) ok(address[0].replace(/\/$/, ''));
    });
    server.once('exit', () => fail(new Error('the server ended')));
  });
  const stop = () => new Promise((ok) => {
    if (server.exitCode !== null || server.signalCode !== null) { ok(); return; }
    server.once('exit', ok);
    server.kill();
  });
  return { origin, process: server, stop };
}

// An X server of our own (Xvfb picks a free display and says which):
// { display, stop() }.
export async function startX(size = '1280x1024x24', extraArgs = []) {
  // Its complaints about displays in use, while it looks for a free one,
  // are no news; an Xvfb that fails says so by ending.
  const x = spawn('Xvfb', ['-displayfd', '3', ...extraArgs, '-screen', '0', size, '-nolisten', 'tcp'],
    { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
  const display = await new Promise((ok, fail) => {
    let text = '';
    x.stdio[3].on('data', (data) => {
      text += data;
      if (text.includes('\n')) ok(':' + text.trim());
    });
    x.once('exit', (code) => fail(new Error(`Xvfb ended (${code})`)));
  });
  const stop = () => new Promise((ok) => {
    if (x.exitCode !== null || x.signalCode !== null) { ok(); return; }
    x.once('exit', ok);
    x.kill();
  });
  return { display, stop };
}

// Runs an X tool on `display`; gives its output.
export function xTool(display, program, args) {
  const result = spawnSync(program, args, { env: { ...process.env, DISPLAY: display }, encoding: 'utf8' });
  if (result.status !== 0) throw new Error(`${program} ${args.join(' ')}: ${result.stderr}`);
  return result.stdout;
}

// A PNG (8-bit RGB or RGBA, not interlaced, as browsers write screenshots)
// as { width, height, channels, pixels }.
export function decodePng(png) {
  let at = 8;
  let width = 0, height = 0, channels = 0;
  const data = [];
  while (at < png.length) {
    const length = png.readUInt32BE(at);
    const type = png.toString('latin1', at + 4, at + 8);
    const body = png.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[12] !== 0) throw new Error('not an 8-bit non-interlaced PNG');
      channels = { 2: 3, 6: 4 }[body[9]];
      if (!channels) throw new Error(`PNG colour type ${body[9]}`);
    } else if (type === 'IDAT') {
      data.push(body);
    }
    at += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const pixels = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? pixels[y * stride + i - channels] : 0;
      const b = y > 0 ? pixels[(y - 1) * stride + i] : 0;
      const c = y > 0 && i >= channels ? pixels[(y - 1) * stride + i - channels] : 0;
      let predicted = 0;
      if (filter === 1) predicted = a;
      else if (filter === 2) predicted = b;
      else if (filter === 3) predicted = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c;
        const pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      pixels[y * stride + i] = (line[i] + predicted) & 255;
    }
  }
  return { width, height, channels, pixels };
}

// How many pixels of a decoded PNG are not (nearly) black.
export function litPixels({ pixels, channels }) {
  let count = 0;
  for (let i = 0; i < pixels.length; i += channels)
    if (pixels[i] + pixels[i + 1] + pixels[i + 2] > 60) ++count;
  return count;
}

export const readText = (path) => readFileSync(path, 'utf8');
export const sourcePath = (...parts) => join(root, ...parts);
