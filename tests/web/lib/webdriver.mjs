// A small WebDriver (classic, W3C) client for WebKitGTK's WebKitWebDriver,
// which drives the MiniBrowser: one driver process and one session per
// page, trusted input through the Actions endpoint. Node's own fetch talks
// to it; nothing to install beyond Debian's webkit2gtk-driver.
import { spawn } from 'node:child_process';
import { createServer } from 'node:net';

// The W3C key values of the keys the tests press (the rest are themselves).
const KEY_VALUES = {
  Enter: '\uE007', Escape: '\uE00C', Space: ' ', Tab: '\uE004', Backspace: '\uE003',
  Shift: '\uE008', Control: '\uE009', Alt: '\uE00A', Meta: '\uE03D',
  ArrowLeft: '\uE012', ArrowUp: '\uE013', ArrowRight: '\uE014', ArrowDown: '\uE015',
  PageUp: '\uE00E', PageDown: '\uE00F', End: '\uE010', Home: '\uE011', Delete: '\uE017',
  F1: '\uE031', F2: '\uE032', F3: '\uE033', F4: '\uE034', F5: '\uE035', F6: '\uE036',
  F7: '\uE037', F8: '\uE038', F9: '\uE039', F10: '\uE03A', F11: '\uE03B', F12: '\uE03C',
};
export const keyValue = (name) => KEY_VALUES[name] ?? name;

// The W3C's name for a web element reference in JSON.
export const WEB_ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';

function freePort() {
  return new Promise((ok, fail) => {
    const probe = createServer();
    probe.once('error', fail);
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => ok(port));
    });
  });
}

export class WebDriverSession {
  static async start({ driver, browser, args = [], env }) {
    const port = await freePort();
    const child = spawn(driver, [`--port=${port}`], { env, stdio: ['ignore', 'ignore', 'pipe'] });
    let log = '';
    child.stderr.on('data', (data) => { log = (log + data).slice(-4000); });
    const base = `http://127.0.0.1:${port}`;
    // The driver listens a moment after it starts.
    const until = Date.now() + 10000;
    for (;;) {
      if (child.exitCode !== null) throw new Error(`${driver} ended: ${log}`);
      try {
        await fetch(`${base}/status`);
        break;
      } catch (error) {
        if (Date.now() > until) throw new Error(`${driver} never listened: ${log}`);
        await new Promise((ok) => setTimeout(ok, 50));
      }
    }
    const session = new WebDriverSession(base, child);
    const created = await session.command('POST', '/session', {
      capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary: browser, args: ['--automation', ...args] } } },
    });
    session.id = created.sessionId;
    session.capabilities = created.capabilities;
    return session;
  }

  constructor(base, child) {
    this.base = base;
    this.child = child;
    this.id = null;
  }

  async command(method, path, body) {
    const url = this.base + (this.id && !path.startsWith('/session') ? `/session/${this.id}${path}` : path);
    const response = await fetch(url, {
      method,
      headers: { 'content-type': 'application/json; charset=utf-8' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const answer = await response.json();
    if (answer.value && answer.value.error) {
      const error = new Error(`WebDriver ${method} ${path}: ${answer.value.error}: ${answer.value.message}`);
      error.code = answer.value.error;
      throw error;
    }
    return answer.value;
  }

  // Runs `script` (a function body; `arguments[0]` is `arg`) in the page and
  // gives its value, awaiting a promise it returns.
  async execute(source, arg) {
    // The answer comes back as JSON text: the driver's own serialising of
    // an object now and then fails ("Could not parse script result").
    const script = `const done = arguments[arguments.length - 1];
      const arg = arguments[0];
      Promise.resolve().then(() => (${source})(arg)).then(
        (value) => done(JSON.stringify({ value: value === undefined ? null : value })),
        (error) => done(JSON.stringify({ error: String(error && error.stack || error) })));`;
    const answer = await this.command('POST', '/execute/async', { script, args: [arg ?? null] });
    const result = typeof answer === 'string' ? JSON.parse(answer) : null;
    if (result && 'error' in result) throw new Error(`in the page: ${result.error}`);
    return result ? result.value : null;
  }

  async element(selector) {
    const found = await this.command('POST', '/element', { using: 'css selector', value: selector });
    return found[WEB_ELEMENT];
  }

  async actions(actions) {
    await this.command('POST', '/actions', { actions });
    await this.command('DELETE', '/actions');
  }

  // A key, or a combination such as Alt+Enter, pressed and released.
  async press(keys) {
    const values = keys.map(keyValue);
    const down = values.map((value) => ({ type: 'keyDown', value }));
    const up = values.slice().reverse().map((value) => ({ type: 'keyUp', value }));
    await this.actions([{ type: 'key', id: 'keyboard', actions: [...down, ...up] }]);
  }

  async pointer(selector, pointerType) {
    const element = await this.element(selector);
    await this.actions([{
      type: 'pointer', id: pointerType, parameters: { pointerType },
      actions: [
        { type: 'pointerMove', duration: 0, origin: { [WEB_ELEMENT]: element }, x: 0, y: 0 },
        { type: 'pointerDown', button: 0 },
        { type: 'pause', duration: 50 },
        { type: 'pointerUp', button: 0 },
      ],
    }]);
  }

  async close() {
    try {
      if (this.id) await this.command('DELETE', `/session/${this.id}`);
    } catch { /* the browser is gone already */ }
    this.id = null;
    if (this.child.exitCode === null && this.child.signalCode === null) {
      const gone = new Promise((ok) => this.child.once('exit', ok));
      this.child.kill();
      await gone;
    }
  }
}
