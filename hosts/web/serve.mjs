// A static server for the site folder, for playing and testing on this
// machine:
//   node hosts/web/serve.mjs SITE_DIR [PORT] [--host ADDR] [--name NAME]...
//                            [--frame-ancestors SOURCES]
// Port 0 (the default) takes a free one; ADDR is the address to listen on
// (127.0.0.1 unless told: a LAN address, or 0.0.0.0 for all of this
// machine's, serves phones). Requests must name the server as it is
// reached: ADDR:PORT (each of the machine's addresses for 0.0.0.0),
// localhost:PORT beside 127.0.0.1, or NAME:PORT for each name given (one a
// resolver maps to ADDR). SOURCES are the pages that may show the site in a
// frame, as the policy's frame-ancestors names them ('self' unless told:
// e.g. "'self' https://games.example"). The
// address is printed on the first line of the output. Any static host
// serves the folder as well; this one also sends the page's security
// headers.
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { networkInterfaces } from 'node:os';
import { extname, relative, resolve, sep, isAbsolute } from 'node:path';

const positional = [];
let host = '127.0.0.1';
const names = [];
let frameAncestors = "'self'";
for (let i = 2; i < process.argv.length; ++i) {
  const arg = process.argv[i];
  if (arg === '--host') host = process.argv[++i];
  else if (arg === '--name') names.push(process.argv[++i]);
  else if (arg === '--frame-ancestors') frameAncestors = process.argv[++i];
  else positional.push(arg);
}
const root = resolve(positional[0] || '.');
const port = Number(positional[1] || 0);
const LARGEST_FILE = 64 * 1024 * 1024;
// The page refuses addresses whose query is longer than this, with a message
// of its own (page.js's LONGEST_ADDRESS); the server lets every such
// address through to the page, and says the same for one too long even to
// read (beyond LARGEST_HEADERS).
export const LONGEST_ADDRESS = 10000;
const LARGEST_HEADERS = 64 * 1024;
export const TOO_LONG = `The address is too long (at most ${LONGEST_ADDRESS} characters after the "?").`;
// A client that sends its headers slowly, or not at all, holds a
// connection: each address may hold this many at once, and headers must be
// whole within HEADERS_SECONDS, so no one client can take the server's
// descriptors from the others.
export const CONNECTIONS_PER_ADDRESS = 64;
export const HEADERS_SECONDS = 10;
const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.png': 'image/png', '.svg': 'image/svg+xml',
  '.ico': 'image/x-icon', '.json': 'application/json', '.webmanifest': 'application/manifest+json',
  '.txt': 'text/plain; charset=utf-8',
};
// The page's policy, also in index.html for static hosts, with the pages
// that may frame it (which a <meta> cannot say).
export const contentSecurityPolicy = (ancestors) =>
  "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; " +
  "worker-src 'self'; manifest-src 'self'; img-src 'self' data: blob:; object-src 'none'; " +
  `base-uri 'none'; frame-ancestors ${ancestors}`;
// A source list of the policy's own words: no separator, quote or control
// character that would end the directive or the header.
if (!/^[\x21-\x7e]+( [\x21-\x7e]+)*$/.test(frameAncestors) || /[;,]/.test(frameAncestors)) {
  console.error(`serve.mjs: --frame-ancestors takes sources separated by spaces, not ${JSON.stringify(frameAncestors)}`);
  process.exit(2);
}
const SECURITY_HEADERS = {
  'Content-Security-Policy': contentSecurityPolicy(frameAncestors),
  'X-Content-Type-Options': 'nosniff',
};

// The file a request names inside the site folder, or null when it names
// anything outside it (a "..", an encoded separator, a NUL).
export function fileInSite(siteRoot, url) {
  let path;
  try {
    path = decodeURIComponent(url.split(/[?#]/)[0]);
  } catch {
    return null;
  }
  if (!path.startsWith('/') || path.includes('\0')) return null;
  if (path.endsWith('/')) path += 'index.html';
  const file = resolve(siteRoot, '.' + path);
  const inside = relative(siteRoot, file);
  if (inside === '' || inside.startsWith('..' + sep) || inside === '..' || isAbsolute(inside)) return null;
  return siteRoot + sep + inside;
}

function refuse(response, status, text) {
  response.writeHead(status, { 'Content-Type': 'text/plain; charset=utf-8', ...SECURITY_HEADERS });
  response.end(text + '\n');
}

function serve(allowedHosts) {
  return async (request, response) => {
    if (!allowedHosts.has(String(request.headers.host || '').toLowerCase())) {
      refuse(response, 421, 'unknown host');
      return;
    }
    if (request.method !== 'GET' && request.method !== 'HEAD') {
      refuse(response, 405, 'method not allowed');
      return;
    }
    const file = fileInSite(root, request.url);
    if (!file) {
      refuse(response, 403, 'forbidden');
      return;
    }
    try {
      const info = await stat(file);
      if (!info.isFile() || info.size > LARGEST_FILE) throw new Error('not a file');
      const content = await readFile(file);
      response.writeHead(200, {
        'Content-Type': types[extname(file)] || 'application/octet-stream',
        'Cache-Control': 'no-cache',
        ...SECURITY_HEADERS,
      });
      response.end(request.method === 'HEAD' ? undefined : content);
    } catch {
      refuse(response, 404, 'not found');
    }
  };
}

// The addresses a server listening on `address` is reached at: that one,
// or for all of them (0.0.0.0, ::) every address of this machine's.
function reachedAt(address) {
  if (address !== '0.0.0.0' && address !== '::') return [address];
  const all = Object.values(networkInterfaces()).flat()
    .filter((i) => i.family === 'IPv4' || address === '::').map((i) => i.address);
  // A LAN address first: the one to open on a phone.
  return all.sort((a, b) => Number(a.startsWith('127.') || a === '::1') - Number(b.startsWith('127.') || b === '::1'));
}

const bracketed = (address) => (address.includes(':') ? `[${address}]` : address);

if (process.argv[1] && resolve(process.argv[1]) === resolve(new URL(import.meta.url).pathname)) {
  const allowedHosts = new Set();
  const server = createServer({
    maxHeaderSize: LARGEST_HEADERS,
    headersTimeout: HEADERS_SECONDS * 1000,
    requestTimeout: 3 * HEADERS_SECONDS * 1000,
    keepAliveTimeout: 5000,
    connectionsCheckingInterval: 1000,
  }, (request, response) => handler(request, response));
  let handler = null;
  const held = new Map();  // connections open, by client address
  server.on('connection', (socket) => {
    const from = socket.remoteAddress;
    const count = held.get(from) || 0;
    if (count >= CONNECTIONS_PER_ADDRESS) {
      socket.destroy();
      return;
    }
    held.set(from, count + 1);
    socket.once('close', () => {
      const left = held.get(from) - 1;
      if (left > 0) held.set(from, left);
      else held.delete(from);
    });
  });
  server.on('clientError', (error, socket) => {
    if (!socket.writable) {
      socket.destroy();
      return;
    }
    const [status, text] = error.code === 'HPE_HEADER_OVERFLOW' ? [431, TOO_LONG]
      : error.code === 'ERR_HTTP_REQUEST_TIMEOUT' ? [408, 'The request took too long.'] : [400, 'Bad request.'];
    const body = `${text}\n`;
    socket.end(`HTTP/1.1 ${status} ${status === 431 ? 'Request Header Fields Too Large'
      : status === 408 ? 'Request Timeout' : 'Bad Request'}\r\nContent-Type: text/plain; charset=utf-8\r\n` +
      `Content-Length: ${Buffer.byteLength(body)}\r\nConnection: close\r\n\r\n${body}`);
  });
  server.listen(port, host, () => {
    const bound = server.address().port;
    const addresses = reachedAt(host);
    for (const address of addresses) {
      allowedHosts.add(`${bracketed(address)}:${bound}`.toLowerCase());
      // localhost and 127.0.0.1 name the same place.
      if (address === '127.0.0.1') allowedHosts.add(`localhost:${bound}`);
    }
    for (const other of names) allowedHosts.add(`${other}:${bound}`.toLowerCase());
    handler = serve(allowedHosts);
    console.log(`http://${bracketed(addresses[0] || host)}:${bound}/`);
  });
}
