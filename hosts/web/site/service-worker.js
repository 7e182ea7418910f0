// Keeps the site for visits without a network. Every answer the server gives
// is stored as it passes, and the stored copy answers only when the server
// cannot be reached: so a rebuilt site is served as soon as it is online,
// and the last one seen when it is not. The whole site is stored on the
// first visit, so a second one works offline even for files the first did
// not fetch yet.
'use strict';

const CACHE = 'botling-nim';
const SITE = ['./', 'index.html', 'page.css', 'page.js', 'key-table.js', 'keyboard-layout.js', 'gamepads.js',
  'speaker-worklet.js', 'replay-player.js', 'share.js',
  'botnim.js', 'botnim.wasm', 'botnim.data', 'manifest.webmanifest', 'icon-32.png',
  'icon-192.png', 'icon-512.png'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE)
    .then((cache) => cache.addAll(SITE.map((path) => new Request(path, { cache: 'no-cache' }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => event.waitUntil(self.clients.claim()));

// The stored copy of a page is one for every address: a scripted run's
// ?keys=... is still index.html.
function storedAs(request) {
  const url = new URL(request.url);
  url.search = '';
  url.hash = '';
  return url.href;
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(fetch(request).then((response) => {
    if (response.ok && response.type === 'basic') {
      const copy = response.clone();
      event.waitUntil(caches.open(CACHE).then((cache) => cache.put(storedAs(request), copy)));
    }
    return response;
  }, () => caches.match(storedAs(request)).then((stored) => stored || Response.error())));
});
