// axe-core's accessibility rules on the page at desktop and phone sizes.
//   node --test axe_test.mjs   (settings: see lib/harness.mjs)
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { chromium } from 'playwright-core';
import { headlessShell, startServer } from './lib/harness.mjs';

const require = createRequire(import.meta.url);
const axeSource = readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');

let server;
before(async () => { server = await startServer(); });
after(async () => { if (server) await server.stop(); });

test('axe-core finds no violation', async (t) => {
  const browser = await chromium.launch({ executablePath: headlessShell() });
  const sizes = [
    { name: 'desktop 1024x800', viewport: { width: 1024, height: 800 } },
    { name: 'phone 390x844', viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true },
    { name: 'phone sideways 844x390', viewport: { width: 844, height: 390 }, hasTouch: true, isMobile: true },
  ];
  try {
    for (const { name, ...options } of sizes) {
      await t.test(name, async () => {
        const context = await browser.newContext(options);
        const page = await context.newPage();
        await page.goto(`${server.origin}/index.html`);
        await page.waitForFunction(() => document.body.dataset.state === 'running');
        await page.waitForTimeout(500);
        // Evaluated as the browser's own tool would: no script tag, which
        // the page's policy would refuse.
        await page.evaluate(axeSource);
        // With the rule that a control's name holds its visible text, which
        // axe still counts as experimental.
        const violations = await page.evaluate(async () =>
          (await window.axe.run(document, { rules: { 'label-content-name-mismatch': { enabled: true } } }))
            .violations.map((v) =>
            `${v.id} (${v.impact}): ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`));
        assert.deepEqual(violations, []);
        await context.close();
      });
    }
  } finally {
    await browser.close();
  }
});
