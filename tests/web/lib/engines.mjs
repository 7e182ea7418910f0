// The page in each browser engine a player may have: Chromium and Firefox
// (Debian's chromium and firefox-esr, through puppeteer-core: CDP and
// WebDriver BiDi) and WebKitGTK (its MiniBrowser, through WebKitWebDriver),
// each with a real window on an X server of the test's own and its sound
// going to a PulseAudio server of the test's own, driven by trusted input.
//
// One interface for all three, so a test is written once:
//   const world = await openWorld('firefox');        // X, sound, site server, browser
//   const page = await world.engine.newPage({ width: 1024, height: 800 });
//   await page.goto(`${world.origin}/index.html`);
//   await page.waitFor(() => document.body.dataset.state === 'running');
//   await page.press('Alt+Enter');
//   ...
//   await world.stop();
// `missingEngine(name)` says why an engine cannot run here (null when it
// can); a test skips with that reason, so no engine is left out silently.
import { spawn } from 'node:child_process';
import { cpSync, existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import puppeteer from 'puppeteer-core';
import { onPath, quietFlags, sandboxFlags, setting, site, startServer, startX } from './harness.mjs';
import { WEB_ELEMENT, WebDriverSession } from './webdriver.mjs';

export const ENGINES = ['chromium', 'firefox', 'webkit'];

// The MiniBrowser WebKitWebDriver starts (Debian puts it beside the
// library's helper processes).
function miniBrowser() {
  const given = setting('minibrowser', null);
  if (given) return existsSync(given) ? given : null;
  for (const version of ['4.1', '4.0', '6.0']) {
    const candidate = `/usr/lib/x86_64-linux-gnu/webkit2gtk-${version}/MiniBrowser`;
    if (existsSync(candidate)) return candidate;
    const gtk4 = `/usr/lib/x86_64-linux-gnu/webkitgtk-${version}/MiniBrowser`;
    if (existsSync(gtk4)) return gtk4;
  }
  return null;
}

// A program given by a setting (which must then exist), else found on PATH.
function program(settingName, ...names) {
  const given = setting(settingName, null);
  if (given) return existsSync(given) ? given : null;
  for (const name of names) {
    const found = onPath(name);
    if (found) return found;
  }
  return null;
}
const programs = {
  chromium: () => program('chromium', 'chromium'),
  firefox: () => program('firefox', 'firefox-esr', 'firefox'),
  webkit: () => program('webkit-driver', 'WebKitWebDriver'),
};

// Why `name` cannot run on this machine, or null.
export function missingEngine(name) {
  if (!ENGINES.includes(name)) return `no engine called ${name}`;
  if (!onPath('Xvfb')) return 'Xvfb is not installed (scripts/install-deps.sh --web-test)';
  if (!programs[name]()) {
    const packageName = { chromium: 'chromium', firefox: 'firefox-esr', webkit: 'webkit2gtk-driver' }[name];
    return `${packageName} is not installed (scripts/install-deps.sh --web-test)`;
  }
  if (name === 'webkit' && !miniBrowser()) return 'WebKitGTK\'s MiniBrowser is not installed (webkit2gtk-driver)';
  return null;
}

// A PulseAudio server of our own with one null sink, so that every engine
// has an audio device to play to (without one Firefox and WebKit never
// start a page's audio) and what is played can be captured:
// { env, sink, stop() }.
export async function startPulse() {
  const home = mkdtempSync(join(tmpdir(), 'botnim-pulse-'));
  const socket = join(home, 'native');
  const daemon = spawn('pulseaudio', ['--daemonize=no', '-n', '--exit-idle-time=-1', '--disallow-exit',
    '--use-pid-file=no', '--load=module-null-sink sink_name=botnim rate=48000 channels=1',
    `--load=module-native-protocol-unix socket=${socket} auth-anonymous=1`,
    '--load=module-always-sink'],
  { env: { ...process.env, HOME: home, XDG_RUNTIME_DIR: home, XDG_CONFIG_HOME: home }, stdio: ['ignore', 'ignore', 'pipe'] });
  let log = '';
  daemon.stderr.on('data', (data) => { log = (log + data).slice(-4000); });
  const until = Date.now() + 10000;
  while (!existsSync(socket)) {
    if (daemon.exitCode !== null) throw new Error(`pulseaudio ended: ${log}`);
    if (Date.now() > until) throw new Error(`pulseaudio made no socket: ${log}`);
    await new Promise((ok) => setTimeout(ok, 50));
  }
  const stop = () => new Promise((ok) => {
    const done = () => { rmSync(home, { recursive: true, force: true }); ok(); };
    if (daemon.exitCode !== null || daemon.signalCode !== null) { done(); return; }
    daemon.once('exit', done);
    daemon.kill();
  });
  return { env: { PULSE_SERVER: `unix:${socket}` }, sink: 'botnim', stop };
}

// The key names of a combination: "Alt+Enter", "Control++", "+".
export function comboKeys(combo) {
  if (combo.length > 1 && combo.endsWith('++')) return [...combo.slice(0, -2).split('+'), '+'];
  if (combo === '+') return ['+'];
  return combo.split('+');
}

// ---- Chromium and Firefox: puppeteer-core ----
class PuppeteerPage {
  constructor(engine, context, page, ownsContext = true) {
    this.engine = engine;
    this.context = context;
    this.page = page;
    this.ownsContext = ownsContext;
    this.seen = [];
    page.on('pageerror', (error) => this.seen.push(`error: ${error.message}` +
      ` (${String(error.stack || '').split('\n').find((line) => line.includes(':')) || 'no stack'})`));
    page.on('console', (message) => {
      if (/Content.Security.Policy|policy violation/i.test(message.text())) this.seen.push(message.text());
    });
    page.on('response', (response) => {
      if (response.status() >= 400) this.seen.push(`${response.status()} ${response.url()}`);
    });
  }

  async goto(url) { await this.page.goto(url); }
  async reload() { await this.page.reload(); }
  evaluate(fn, arg) { return this.page.evaluate(fn, arg); }
  async press(combo) {
    const keys = comboKeys(combo).map((key) => (key === 'Space' ? ' ' : key));
    for (const key of keys.slice(0, -1)) await this.page.keyboard.down(key);
    await this.page.keyboard.press(keys[keys.length - 1]);
    for (const key of keys.slice(0, -1).reverse()) await this.page.keyboard.up(key);
  }
  click(selector) { return this.page.click(selector); }
  tap(selector) { return this.page.tap(selector); }
  screenshot() { return this.page.screenshot({ type: 'png' }); }
  async bringToFront() { await this.page.bringToFront(); }
  // The browser's tabs and windows, every context's.
  async openPages() { return (await this.engine.browser.pages(true)).length; }
  // The document in the frame `selector` names: { evaluate(fn, arg),
  // press(combo) } (keys go where the focus is, as a player's do).
  async frame(selector) {
    const frame = await (await this.page.waitForSelector(selector)).contentFrame();
    return { evaluate: (fn, arg) => frame.evaluate(fn, arg), press: (combo) => this.press(combo) };
  }
  // Another tab in front of this one, so that this one is hidden: gives a
  // function that closes it and brings this one back.
  async coverWithTab() {
    const other = await this.context.newPage();
    await other.bringToFront();
    return async () => {
      await other.close();
      await this.page.bringToFront();
    };
  }
  problems() { return this.seen.slice(); }
  // Another tab of the same browser context (the same storage), in front.
  async newTab() {
    const page = await this.context.newPage();
    await page.setViewport(this.page.viewport());
    await page.bringToFront();
    return new PuppeteerPage(this.engine, this.context, page, false);
  }
  async close() {
    if (this.ownsContext) await this.context.close();
    else await this.page.close();
  }
}

class PuppeteerEngine {
  static async start(name, env) {
    const common = { headless: false, env, executablePath: programs[name](), protocolTimeout: 60000 };
    const browser = name === 'chromium'
      ? await puppeteer.launch({ ...common, browser: 'chrome',
        args: ['--disable-gpu', ...quietFlags, ...sandboxFlags, '--window-size=1100,900'] })
      : await puppeteer.launch({ ...common, browser: 'firefox',
        extraPrefsFirefox: {
          'browser.shell.checkDefaultBrowser': false,
          // A player's Firefox asks them whether the site may keep its
          // storage; no driver can answer the browser's own question, so
          // it is answered yes here.
          'dom.storageManager.prompt.testing': true,
          'dom.storageManager.prompt.testing.allow': true,
        } });
    return new PuppeteerEngine(name, browser);
  }

  constructor(name, browser) {
    this.name = name;
    this.browser = browser;
  }

  // A page in a context of its own (its own storage); `touch` makes a
  // touch screen of it where the engine can (Chromium).
  async newPage({ width = 1024, height = 800, touch = false } = {}) {
    const context = await this.browser.createBrowserContext();
    const page = await context.newPage();
    const viewport = { width, height };
    if (touch && this.name === 'chromium') Object.assign(viewport, { hasTouch: true, isMobile: true });
    await page.setViewport(viewport);
    return new PuppeteerPage(this, context, page);
  }

  async close() { await this.browser.close(); }
}

// ---- WebKitGTK: WebKitWebDriver and its MiniBrowser ----
class WebKitPage {
  constructor(engine, session) {
    this.engine = engine;
    this.session = session;
  }

  async goto(url) { await this.session.command('POST', '/url', { url }); }
  async reload() { await this.session.command('POST', '/refresh', {}); }
  evaluate(fn, arg) { return this.session.execute(fn.toString(), arg); }
  press(combo) { return this.session.press(comboKeys(combo)); }
  click(selector) { return this.session.pointer(selector, 'mouse'); }
  tap(selector) { return this.session.pointer(selector, 'touch'); }
  async screenshot() { return Buffer.from(await this.session.command('GET', '/screenshot'), 'base64'); }
  async bringToFront() { /* one window per session: always in front */ }
  async openPages() { return (await this.session.command('GET', '/window/handles')).length; }
  // WebDriver sends keys to the frame it is switched to, whatever has the
  // focus: a frame's keys are sent from inside it.
  async frame(selector) {
    const inside = async (action) => {
      const element = await this.session.element(selector);
      await this.session.command('POST', '/frame', { id: { [WEB_ELEMENT]: element } });
      try {
        return await action();
      } finally {
        await this.session.command('POST', '/frame/parent', {});
      }
    };
    return {
      evaluate: (fn, arg) => inside(() => this.session.execute(fn.toString(), arg)),
      press: (combo) => inside(() => this.session.press(comboKeys(combo))),
    };
  }
  // The MiniBrowser has one page a window, always shown, and each session
  // its own storage.
  async coverWithTab() { return null; }
  async newTab() { return null; }
  // Classic WebDriver reports no page events; an uncaught error still ends
  // the page in its `error` state, which the tests look at.
  problems() { return []; }
  async close() { await this.session.close(); }
}

class WebKitEngine {
  constructor(env) {
    this.name = 'webkit';
    this.env = env;
    this.pages = new Set();
  }

  async newPage({ width = 1024, height = 800 } = {}) {
    const session = await WebDriverSession.start({ driver: programs.webkit(), browser: miniBrowser(), env: this.env });
    const page = new WebKitPage(this, session);
    this.pages.add(page);
    // The window's rectangle is the outer one: grow it by what the window
    // keeps for itself until the page has the size asked for.
    await session.command('POST', '/window/rect', { width, height });
    const inner = await page.evaluate(() => [innerWidth, innerHeight]);
    if (inner[0] !== width || inner[1] !== height)
      await session.command('POST', '/window/rect', { width: 2 * width - inner[0], height: 2 * height - inner[1] });
    const closeSession = page.close.bind(page);
    page.close = async () => { this.pages.delete(page); await closeSession(); };
    return page;
  }

  async close() { for (const page of [...this.pages]) await page.close(); }
}

// Starts engine `name` on X display `display`, its sound to `pulse`.
export async function startEngine(name, { display, pulse }) {
  const env = { ...process.env, DISPLAY: display, ...(pulse ? pulse.env : {}) };
  delete env.WAYLAND_DISPLAY;
  if (name === 'webkit') return new WebKitEngine(env);
  return PuppeteerEngine.start(name, env);
}

// A copy of the site in `dir` whose page first runs `source` (a script put
// before the page's own, as a browser's own quirk would be there from the
// start): gives the copy's folder.
export function siteWithScript(dir, source, name = 'test-first.js') {
  const copy = mkdtempSync(join(dir, 'site-'));
  cpSync(site, copy, { recursive: true });
  writeFileSync(join(copy, name), source);
  const index = join(copy, 'index.html');
  const page = readFileSync(index, 'utf8');
  const first = '<script src="key-table.js"></script>';
  if (!page.includes(first)) throw new Error('index.html no longer loads key-table.js first');
  writeFileSync(index, page.replace(first, `<script src="${name}"></script>\n${first}`));
  return copy;
}

// Polls `fn` in the page until it gives a truthy value, and gives that.
export async function waitFor(page, fn, arg, timeout = 30000, what = fn.toString()) {
  const until = Date.now() + timeout;
  for (;;) {
    const value = await page.evaluate(fn, arg);
    if (value) return value;
    if (Date.now() > until) throw new Error(`timed out after ${timeout} ms waiting for ${what}`);
    await new Promise((ok) => setTimeout(ok, 50));
  }
}

export const waitForState = (page, state, timeout = 60000) =>
  waitFor(page, (s) => document.body.dataset.state === s, state, timeout, `state ${state}`);

// Waits for a read-aloud line holding `text` not waited for before (lines
// once waited for are marked, so the same prompt can be awaited again).
export const waitForLine = (page, text, timeout = 30000) => waitFor(page, (t) => {
  const line = Array.from(document.querySelectorAll('#said p')).find((p) => p.textContent.includes(t) && !p.dataset.used);
  if (!line) return false;
  line.dataset.used = '1';
  return true;
}, text, timeout, `the line "${text}"`);

export const readAloud = (page) => page.evaluate(() =>
  Array.from(document.querySelectorAll('#said p'), (p) => p.textContent));

// Everything a test of one engine needs: an X server, a sound server, the
// site's server and the browser: { engine, display, pulse, server, origin,
// stop() }.
export async function openWorld(name, { siteDir } = {}) {
  const x = await startX();
  const stops = [() => x.stop()];
  const stop = async () => { for (const s of stops.reverse()) await s(); };
  try {
    const pulse = await startPulse();
    stops.push(() => pulse.stop());
    const server = await startServer(siteDir);
    stops.push(() => server.stop());
    const engine = await startEngine(name, { display: x.display, pulse });
    stops.push(() => engine.close());
    return { engine, display: x.display, pulse, server, origin: server.origin, stop };
  } catch (error) {
    await stop();
    throw error;
  }
}
