// The page's service worker: it keeps a copy of the page's files, so that the
// page loads and plays offline after its first load. The network comes first
// while there is one, so that a new build is played as soon as it is served
// and the files of two builds are never mixed; each file it brings renews the
// copy. Without the network the copy answers.
'use strict';

const CACHE = 'velmoria';
const FILES = ['./', 'velmoria.js', 'velmoria.wasm', 'velmoria.data', 'velmoria.webmanifest',
               'velmoria-32.png', 'velmoria-256.png'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE)
    .then((cache) => cache.addAll(FILES.map((file) => new Request(file, { cache: 'reload' }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => event.waitUntil(self.clients.claim()));

// The copy is kept under the address without its query (?seed=7 is the
// same page); the page itself under './'.
function keyOf(request) {
  const url = new URL(request.url);
  url.search = '';
  url.hash = '';
  if (request.mode === 'navigate' || url.pathname.endsWith('/index.html')) {
    url.pathname = url.pathname.replace(/index\.html$/, '');
  }
  return url.href;
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  const key = keyOf(request);
  event.respondWith(fetch(request).then((response) => {
    if (response.ok && response.type === 'basic') {
      const copy = response.clone();
      event.waitUntil(caches.open(CACHE).then((cache) => cache.put(key, copy)));
    }
    return response;
  }, () => caches.match(key).then((kept) => kept || Response.error())));
});
