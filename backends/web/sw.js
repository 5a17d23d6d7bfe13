// The page's service worker: keeps the page's files so that it starts
// without a network after its first visit. Each build writes its own
// version below. A new build's worker fetches its files and then waits: it
// takes over when no tab of the old one is open any more (the next start),
// or when a tab asks it to (the page offers that as soon as the new version
// is ready). Each copy of the page on the site (its scope) has caches of its
// own, and a new version drops only its own copy's old ones.
'use strict';

const VERSION = '@VERSION@';
const SCOPE = self.registration.scope;
const PREFIX = 'rokuro-';
const CACHE = PREFIX + VERSION + '@' + SCOPE;
// The program the page takes in this browser (index.html): with
// WebAssembly SIMD where it validates a vector instruction.
const PROGRAM = (function () {
  try {
    return WebAssembly.validate(new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0, 10,
      10, 1, 8, 0, 65, 0, 253, 15, 253, 98, 11])) ? 'rokuro-simd' : 'rokuro';
  } catch (e) {
    return 'rokuro';
  }
})();
const FILES = ['./', 'index.html', PROGRAM + '.js', PROGRAM + '.wasm', 'rokuro.font',
  'manifest.webmanifest', 'favicon.ico', 'icon-32.png', 'icon-180.png', 'icon-192.png', 'icon-512.png'];

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) {
    return cache.addAll(FILES.map(function (f) { return new Request(f, { cache: 'no-cache' }); }));
  }));
});

self.addEventListener('message', function (event) {
  if (event.data === 'take-over') self.skipWaiting();
});

// This copy's older caches go, and those of builds that named theirs
// without a scope; other copies' caches stay.
self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (n) {
      if (!n.startsWith(PREFIX) || n === CACHE) return false;
      const at = n.indexOf('@');
      return at < 0 || n.slice(at + 1) === SCOPE;
    }).map(function (n) { return caches.delete(n); }));
  }).then(function () { return self.clients.claim(); }));
});

// The page's own files from this copy's cache (the page with any #fig= link
// is the same file), everything else from the network.
self.addEventListener('fetch', function (event) {
  if (event.request.method !== 'GET') return;
  const url = new URL(event.request.url);
  if (url.origin !== location.origin || !event.request.url.startsWith(SCOPE)) return;
  event.respondWith(caches.open(CACHE).then(function (cache) {
    return cache.match(event.request, { ignoreSearch: true }).then(function (hit) {
      return hit || fetch(event.request);
    });
  }));
});
