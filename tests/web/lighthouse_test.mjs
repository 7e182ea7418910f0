// Lighthouse's performance, accessibility and best-practice scores for the
// page, in Debian's chromium (headless). Its performance score times the
// page's main thread, so it runs on its own, after the other browser tests.
//   node --test lighthouse_test.mjs   (settings: see lib/harness.mjs)
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import lighthouse from 'lighthouse';
import * as chromeLauncher from 'chrome-launcher';
import { headedChromium, quietFlags, sandboxFlags, startServer } from './lib/harness.mjs';

let server;
before(async () => { server = await startServer(); });
after(async () => { if (server) await server.stop(); });

test('Lighthouse: performance, accessibility and best practices at 100', async () => {
  const chrome = await chromeLauncher.launch({
    chromePath: headedChromium(),
    chromeFlags: ['--headless=new', '--disable-gpu', ...quietFlags, ...sandboxFlags],
  });
  try {
    const result = await lighthouse(`${server.origin}/index.html`, {
      port: chrome.port, output: 'json', logLevel: 'error',
      onlyCategories: ['performance', 'accessibility', 'best-practices'],
    });
    const { categories, audits } = result.lhr;
    const scores = Object.fromEntries(Object.values(categories).map((c) => [c.id, Math.round(c.score * 100)]));
    const failing = Object.values(audits)
      .filter((a) => a.score !== null && a.score < 1 && a.scoreDisplayMode !== 'informative' &&
        a.scoreDisplayMode !== 'manual' && a.scoreDisplayMode !== 'notApplicable')
      .map((a) => `${a.id}: ${a.title}`);
    assert.deepEqual(scores, { performance: 100, accessibility: 100, 'best-practices': 100 },
      `audits below full marks: ${failing.join('; ')}`);
  } finally {
    chrome.kill();
  }
});
