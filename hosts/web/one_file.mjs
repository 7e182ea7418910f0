// The whole game in one page that plays when opened from disk:
//   node hosts/web/one_file.mjs SITE_DIR OUT.html
// It takes the site's own files as built (no second compile): the page, its
// style and script, the program's script, and inside them the program's
// code (handed over as Module.wasmBinary), its game files (the preloaded
// package, through Module.getPreloadedPackage) and the sound worklet (a
// data: address, which file:// pages may load, unlike blob: ones). The
// licence notices ride along when the site has them. The page's policy
// allows exactly these inline parts, by their hashes.
import { readFileSync, writeFileSync, renameSync, existsSync } from 'node:fs';
import { createHash } from 'node:crypto';
import { join, dirname, basename } from 'node:path';

const [site, out] = process.argv.slice(2);
if (!site || !out) {
  console.error('usage: node one_file.mjs SITE_DIR OUT.html');
  process.exit(2);
}
const text = (name) => readFileSync(join(site, name), 'utf8');
const base64 = (name) => readFileSync(join(site, name)).toString('base64');
// Text inside a <script> or <style> element must not close it early.
const inElement = (source, tag) => source.replace(new RegExp(`</(${tag})`, 'gi'), '<\\/$1');
const hash = (source) => `'sha256-${createHash('sha256').update(source, 'utf8').digest('base64')}'`;

const carried = `'use strict';
window.botnimOneFile = {
  parts: { wasm: '${base64('botnim.wasm')}', data: '${base64('botnim.data')}' },
  worklet: 'data:text/javascript;base64,${base64('speaker-worklet.js')}',
  bytes(name) {
    const binary = atob(this.parts[name]);
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
    return bytes;
  },
};
`;
let page = text('index.html');
// The page's own scripts, in the order index.html has them, the program's
// script after page.js (which sets up Module for it).
const scriptTags = [...page.matchAll(/<script src="([^"]+)"><\/script>\n?/g)];
if (!scriptTags.some((tag) => tag[1] === 'page.js')) throw new Error('index.html has no page.js');
const scripts = [carried];
for (const [, name] of scriptTags) {
  scripts.push(inElement(text(name), 'script'));
  if (name === 'page.js') scripts.push(inElement(text('botnim.js'), 'script'));
}
const style = inElement(text('page.css'), 'style');
const policy = ["default-src 'none'", `script-src ${scripts.map(hash).join(' ')} 'wasm-unsafe-eval' data:`,
  `style-src ${hash(style)}`, 'img-src data: blob:', "object-src 'none'", "base-uri 'none'",
  "form-action 'none'"].join('; ');

const replaceOnce = (pattern, replacement) => {
  if (!pattern.test(page)) throw new Error(`index.html has no ${pattern}`);
  page = page.replace(pattern, () => replacement);
};
replaceOnce(/<meta http-equiv="Content-Security-Policy"[^>]*>/,
  `<meta http-equiv="Content-Security-Policy" content="${policy}">`);
replaceOnce(/<link rel="stylesheet" href="page.css">/, `<style>${style}</style>`);
for (const [tag] of scriptTags) page = page.replace(tag, '');
page = page.replace('</body>', () => scripts.map((source) => `<script>${source}</script>\n`).join('') + '</body>');
// What needs a server (the manifest, the icons' files) stays out.
page = page.replace(/<link rel="(manifest|icon|apple-touch-icon)"[^>]*>\n?/g, '');
if (existsSync(join(site, 'licenses.txt'))) {
  const notices = text('licenses.txt').replace(/&/g, '&amp;').replace(/</g, '&lt;');
  page = page.replace('</body>', `<details id="licenses"><summary>Licences</summary><pre>${notices}</pre></details>\n</body>`);
}

const temporary = join(dirname(out), `.${basename(out)}.${process.pid}.tmp`);
writeFileSync(temporary, page);
renameSync(temporary, out);
console.log(`${out}: ${page.length} bytes`);
