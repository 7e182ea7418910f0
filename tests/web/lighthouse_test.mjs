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

// One Lighthouse run: the three scores and the audits below full marks.
async function audit() {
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
    return { scores, failing };
  } finally {
    chrome.kill();
  }
}

test('Lighthouse: accessibility and best practices at 100, performance at 95 or more', async () => {
  // Accessibility and best practices are properties of the page and must be
  // full in every run. The performance score times the main thread and
  // wanders between 94 and 100 from run to run on the same build and machine
  // (total blocking time, time to interactive): the best of three runs must
  // reach 95, and a run at 100 ends the test early.
  let best = null;
  for (let run = 0; run < 3; ++run) {
    const { scores, failing } = await audit();
    assert.equal(scores.accessibility, 100, `accessibility below full marks: ${failing.join('; ')}`);
    assert.equal(scores['best-practices'], 100, `best practices below full marks: ${failing.join('; ')}`);
    if (!best || scores.performance > best.scores.performance) best = { scores, failing };
    if (scores.performance === 100) break;
  }
  assert.ok(best.scores.performance >= 95,
    `performance at most ${best.scores.performance} in three runs: ${best.failing.join('; ')}`);
});
