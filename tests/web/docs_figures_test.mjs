// The sizes docs/performance.md gives for the site are those of the site as
// built, near enough that a reader can plan by them: each program file's
// byte count within half again or half less of the built file's.
//   node --test docs_figures_test.mjs   (settings: see lib/harness.mjs)
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, statSync } from 'node:fs';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { site } from './lib/harness.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const performance = readFileSync(join(here, '../../docs/performance.md'), 'utf8');

test('performance.md\'s sizes of botnim.wasm, botnim.js and botnim.data are the built ones', () => {
  const row = /^\| `botnim\.wasm` \/ `botnim\.js` \/ `botnim\.data` \| ([\d,]+) \/ ([\d,]+) \/ ([\d,]+) bytes/m
    .exec(performance);
  assert.ok(row, 'no row of the three program files\' sizes in docs/performance.md');
  const files = ['botnim.wasm', 'botnim.js', 'botnim.data'];
  files.forEach((file, i) => {
    const documented = Number(row[i + 1].replaceAll(',', ''));
    const built = statSync(join(site, file)).size;
    assert.ok(documented <= built * 1.5 && documented >= built / 1.5,
      `docs/performance.md gives ${file} as ${documented} bytes; it is built at ${built}`);
  });
});
